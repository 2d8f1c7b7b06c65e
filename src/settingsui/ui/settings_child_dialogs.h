#pragma once

// The settings subsystem's small dialogs behind the seam the settings dialog and the main window call;
// the program makes one at start-up, which installs itself until it goes.

#include "services/settingsui/settings_subdialogs.h"

class TSettingsChildDialogs : public ISettingsSubDialogs
{
public:
    TSettingsChildDialogs();
    ~TSettingsChildDialogs() override;
    TSettingsChildDialogs(const TSettingsChildDialogs &) = delete;
    TSettingsChildDialogs &operator=(const TSettingsChildDialogs &) = delete;

    bool ApplyUIStyle(QString &AName) override;
    void ShowStartupOptions(QObject *AOwner) override;
    void ShowSidechain(QObject *AOwner) override;
    void StoreOwnedSubDialogs(QObject *AOwner) override;
    bool ShowAutoexecCommands(QObject *AOwner) override;
    bool ShowMicBed(QObject *AOwner) override;
    bool ShowFileTypeBed(TPlFileType &AType, const QString &ALevelCaption, QObject *AOwner) override;
    bool ShowSelectFileTypes(QStringList &AList, QObject *AOwner) override;
    bool ShowMySql(QObject *AOwner) override;
    bool ShowSQLite(QObject *AOwner) override;
    void ShowDefaultArtwork(QObject *AOwner) override;
    void ShowMicDSP() override;
    bool ShowOutputDevice(TOutputDevice &ADevice, bool AAllowNone, bool AAllowLowLatency, QObject *AOwner) override;
    bool ShowInputDevice(TInputDevice &ADevice, QObject *AOwner) override;
    void ShowVirtualCards(QObject *AOwner) override;
};
