/*
 * Gives the player settings their run-time defaults and ties them to player.ini in DataFolder
 * through the TSettingsFile base; Read and Save only forward to it.
 */
#include "core/settings/com_playerini.h"

#include "core/settings/com_datafolder.h"

#include <QRandomGenerator>

namespace {
const orvanta::TSettingsFile::TKind kPlayerIniFile{&TPlayerIni::DefaultFileName, "Error saving file (player.ini): %1.",
                                                  true};
} // namespace

TPlayerIni::TPlayerIni(QObject *parent) : TPlayerSettings(parent), TSettingsFile(*this, kPlayerIniFile)
{
    // bounded(100000) yields 0 to 99999.
    UID = int(QRandomGenerator::global()->bounded(100000));
    // DataFolder is read here once, so it must already hold its final value before a TPlayerIni is
    // built.
    SAPath = DataFolder + QStringLiteral("Stream Archive/%y%m%d_%t");
    DSPList->AddIntegratedItems();
}

QString TPlayerIni::DefaultFileName() { return DataFolder + QStringLiteral("player.ini"); }

void TPlayerIni::Read(const QString &fileName) { ReadFile(fileName); }

bool TPlayerIni::Save(const QString &fileName) const { return SaveFile(fileName); }

void TPlayerIni::SetTrackListSelectTimeout(int Value)
{
    // For example, -1 becomes 750, 0 stays 0 and 45000 becomes 30000.
    if (Value < 0)
        Value = 750;
    else if (Value > 30000)
        Value = 30000;
    FTrackListSelectTimeout = Value;
}
