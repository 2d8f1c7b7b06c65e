/*
 * Constructors of the settings base classes. TSystemIniBase adds one equaliser band for each of
 * the twelve listed centre frequencies, from 31 Hz to 20000 Hz. It appends the system plug-in
 * folder to VSTFolder only when that folder exists.
 */
#include "core/settings/basetype_settings.h"

#include <QDir>

TBroadcastSettings::TBroadcastSettings(QObject *parent) : TBroadcastSettingsCS(parent) {}

TPlayerSettings::TPlayerSettings(QObject *parent) : TBroadcastSettings(parent) {}

TProfileSettings::TProfileSettings(QObject *parent) : TComponent(parent) {}

TSystemIniBase::TSystemIniBase(QObject *parent) : TComponent(parent)
{
    static const int kCenterFreqs[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000, 18000, 20000};
    for (int f : kCenterFreqs)
        EQBands->Add()->CenterFreq = f;
    // The system's plug-in folder, when it has one.
    const QString lv2 = QStringLiteral("/usr/lib/lv2/");
    if (QDir(lv2).exists())
        VSTFolder.append(lv2);
}
