#include "settingsui/ui/settings_sub_dialogs.h"

#include "settingsui/ui/frm_advancedsettings.h"
#include "settingsui/ui/frm_autointro.h"
#include "settingsui/ui/frm_crossfades.h"
#include "settingsui/ui/frm_hotkey.h"
#include "settingsui/ui/frm_mixdown.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/vis/thrd_visupdate.h"

#include <QWidget>

TSettingsSubDialogs::TSettingsSubDialogs(std::function<void(int, int)> AOpenSettings)
    : FOpenSettings(std::move(AOpenSettings))
{
    orvanta::SetSettingsWindows(this);
}

TSettingsSubDialogs::~TSettingsSubDialogs()
{
    ::StopVisTimer();
    if (orvanta::SettingsWindows() == this)
        orvanta::SetSettingsWindows(nullptr);
}

bool TSettingsSubDialogs::ShowSettingsDialog(TSettingsDialogRun &ARun, QObject *AParent)
{
    return ::ShowSettingsDialog(ARun, qobject_cast<QWidget *>(AParent));
}

// The update check and the tool windows below are not built yet: their commands do nothing, as without
// any installed windows.

void TSettingsSubDialogs::ShowCheckForUpdates(QObject *) {}

void TSettingsSubDialogs::StartAutoUpdateCheck(std::function<void()>) {}

TUpdateCheckResult TSettingsSubDialogs::GetUpdateCheckResult()
{
    return {};
}

void TSettingsSubDialogs::ShowCrossfades(QObject *AParent)
{
    ::ShowCrossfades(qobject_cast<QWidget *>(AParent), FOpenSettings);
}

void TSettingsSubDialogs::ShowHotKeys(QObject *APopupParent)
{
    ::ShowHotKeys(qobject_cast<QWidget *>(APopupParent));
}

void TSettingsSubDialogs::ShowAutoIntroRules(QObject *AParent)
{
    ::ShowAutoIntroRules(qobject_cast<QWidget *>(AParent));
}

bool TSettingsSubDialogs::ShowAdvancedSettings(QObject *AOwner)
{
    return ::ShowAdvancedSettings(qobject_cast<QWidget *>(AOwner));
}

void TSettingsSubDialogs::ShowMixdown(QObject *AParent)
{
    ::ShowMixdown(qobject_cast<QWidget *>(AParent));
}

void TSettingsSubDialogs::ToggleNotesWindow() {}

void TSettingsSubDialogs::StartVisTimer() { ::StartVisTimer(); }

void TSettingsSubDialogs::StopVisTimer() { ::StopVisTimer(); }
