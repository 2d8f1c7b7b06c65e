/*
 * Implements the settings-windows interface. Most calls are forwarded to a free function of the
 * matching form or to the owned tool windows, and any QObject parent is turned into a widget with
 * qobject_cast. UpdateCheckAvailable answers on its own from the update check address. The
 * open-settings callback is kept so the crossfades dialog can open a settings page. The tool
 * windows live exactly as long as this object, and the instance is the registered settings-windows
 * seam from construction to destruction.
 */
#include "settingsui/ui/settings_sub_dialogs.h"

#include "settingsui/ui/frm_advancedsettings.h"
#include "settingsui/ui/frm_autointro.h"
#include "settingsui/ui/frm_crossfades.h"
#include "settingsui/ui/frm_debug.h"
#include "settingsui/ui/frm_hotkey.h"
#include "settingsui/ui/frm_mixdown.h"
#include "settingsui/ui/frm_playbackqueue.h"
#include "settingsui/ui/frm_reportcolumns.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/ui/tool_windows.h"
#include "settingsui/updates/update_check.h"
#include "settingsui/vis/thrd_visupdate.h"

#include <QWidget>

TSettingsSubDialogs::TSettingsSubDialogs(std::function<void(int, int)> AOpenSettings)
    : FOpenSettings(std::move(AOpenSettings)), FTools(std::make_unique<TToolWindows>())
{
    // Registration is done in the constructor, so the seam answers as soon as this object exists.
    orvanta::SetSettingsWindows(this);
}

TSettingsSubDialogs::~TSettingsSubDialogs()
{
    ::StopVisTimer();
    // Another instance may have registered since, so the global is cleared only while it still
    // points here.
    if (orvanta::SettingsWindows() == this)
        orvanta::SetSettingsWindows(nullptr);
}

bool TSettingsSubDialogs::ShowSettingsDialog(TSettingsDialogRun &ARun, QObject *AParent)
{
    // qobject_cast gives null for a null or non-widget parent, and the form then receives a null
    // parent.
    return ::ShowSettingsDialog(ARun, qobject_cast<QWidget *>(AParent));
}

void TSettingsSubDialogs::ShowCheckForUpdates(QObject *AParent)
{
    FTools->ShowCheckForUpdates(qobject_cast<QWidget *>(AParent));
}

void TSettingsSubDialogs::StartAutoUpdateCheck(std::function<void()> ADone)
{
    FTools->StartAutoUpdateCheck(std::move(ADone));
}

TUpdateCheckResult TSettingsSubDialogs::GetUpdateCheckResult()
{
    return FTools->UpdateCheckResult();
}

bool TSettingsSubDialogs::UpdateCheckAvailable()
{
    // An empty update check address means no update check is offered.
    return !orvanta::UpdateCheckAddress().isEmpty();
}

// Only the crossfades form receives the open-settings callback, so it can open the settings dialog
// at a category and child page.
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

void TSettingsSubDialogs::ToggleNotesWindow()
{
    FTools->ToggleNotesWindow();
}

void TSettingsSubDialogs::SetNotesTrack(const QString &ATrackFile)
{
    FTools->SetNotesTrack(ATrackFile);
}

void TSettingsSubDialogs::ShowPlaybackQueueWindow(QObject *AMainWindow)
{
    ::ShowPlaybackQueueWindow(qobject_cast<QWidget *>(AMainWindow));
}

void TSettingsSubDialogs::ToggleDebugWindow(QObject *AMainWindow, TPlayback *APlayback)
{
    ::ToggleDebugWindow(qobject_cast<QWidget *>(AMainWindow), APlayback);
}

void TSettingsSubDialogs::CloseDebugWindow()
{
    ::CloseDebugWindow();
}

void TSettingsSubDialogs::ShowReportColumns(QTreeView &AList, QObject *AParent)
{
    // The column chooser works directly on the given tree view through the form's static ShowForm.
    TReportColumnsFrm::ShowForm(AList, qobject_cast<QWidget *>(AParent));
}

void TSettingsSubDialogs::StartVisTimer() { ::StartVisTimer(); }

void TSettingsSubDialogs::StopVisTimer() { ::StopVisTimer(); }
