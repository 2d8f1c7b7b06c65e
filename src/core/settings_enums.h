#pragma once

// Enumerations stored by name in the settings files.
#include <QObject>

namespace SettingsEnums {
Q_NAMESPACE

enum TCrossfadeCurveShape { csLine, csParabolaDown, csParabolaUp };
Q_ENUM_NS(TCrossfadeCurveShape)

// Route of notification e-mail: the maker's relay service or plain SMTP.
enum TEmailServiceType { esTBY, esSMTP };
Q_ENUM_NS(TEmailServiceType)

enum TNPVisMode { visNone, visWave, visSpectrum };
Q_ENUM_NS(TNPVisMode)

enum TNPVisSource { vsAudioMix, vsInput1, vsInput2, vsInput3 };
Q_ENUM_NS(TNPVisSource)

// Where additional track information is kept.
enum TAddInfoStorageType { aiNotSet, aiAPE, aiSQLite, aiMySQL };
Q_ENUM_NS(TAddInfoStorageType)

} // namespace SettingsEnums

using namespace SettingsEnums;
