#include "audio/device/audio_startup.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_settingsglobals.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    // Pre-start: the language file's name, before the settings units load the shared UI strings.
    LangFileName = QStringLiteral("lang.ini");
    // The settings units' start-up, before any window exists.
    orvanta::InitSettingsUnit(QString(), &SetSoundLibUserAgent);
    QTextStream(stderr) << "Orvanta cannot start yet: its windows are not built.\n";
    orvanta::FinalizeSettingsUnit();
    return 0;
}
