#pragma once

// The settings dialog: the category tree, one page per category (controls made from the binding table),
// loading when shown, and OK's writes in their order (start-up commands, autostart, the pages, system.ini,
// player.ini, the changed outputs), then the restart question when a change needs one.

#include "settingsui/dialog/settings_bindings.h"
#include "services/settingsui/settings_windows.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TBroadcastPages;
class TFileTypesPage;
class TStylePage;
class QPushButton;

class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *AParent = nullptr);
    ~TfrmSettings() override;

    // The category to show (set by the opener) and, after OK, the change flags for the opener.
    TSettingsDialogRun Run;
    bool NeedRestart = false;
    // Output slots changed through the device dialog, in order (duplicates kept).
    QList<int> RestartDevicesIdx;

    // The page host's index and the inner page shown (for help and tests).
    int CurrentPage() const;
    int CurrentInnerPage() const;
    // The values the bound controls show.
    TControlValues ControlValues() const;

    // Runs the output device dialog for ASlot; the device choice is written at once (also on Cancel later).
    void OutputDeviceClick(int ASlot);
    void InputDeviceClick(int AInput);
    // The restart question; Yes restarts through the guard program.
    void AskRestart();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildTree();
    // The pages' buttons that open the small dialogs and pickers, next to the rows they serve.
    void WirePageButtons();
    void BuildPages();
    QWidget *BuildBoundPage(int APage, int AInner, QWidget *AExtra = nullptr, QWidget *AFooter = nullptr);
    QWidget *BuildGeneralExtras();
    // Device rows: a label and a "Change..." button each; AClick gets the row's number.
    template <typename TRow>
    QWidget *BuildDeviceRows(const TRow &ARows, QList<QLabel *> &ALabels, void (TfrmSettings::*AClick)(int),
                             QPushButton *AExtra = nullptr);
    void TreeChanged(QTreeWidgetItem *AItem);
    void LoadPages();
    void SetControlValue(const TBinding &ARow, const QVariant &AValue);
    void UpdateEnabling();
    void RefreshDeviceLabels();
    void OkClick();
    void HelpClick();

    QTreeWidget *TreeView1 = nullptr;
    QLabel *GroupBox8 = nullptr;
    QStackedWidget *pcSettings = nullptr;
    QList<QStackedWidget *> FInner; // by page index; nullptr without inner pages
    QCheckBox *cbAutostart = nullptr;
    QCheckBox *cbStartPlay = nullptr;
    QCheckBox *cbResumePlay = nullptr;
    TFileTypesPage *FFileTypes = nullptr;
    TStylePage *FStyle = nullptr;
    TBroadcastPages *FBroadcast = nullptr;
    QList<QLabel *> FOutputLabels;
    QList<QLabel *> FInputLabels;
    bool FStartupOptionsOpened = false;
    bool FSidechainOpened = false;
    bool Prv_NoRealOutDevices = false;
    bool FAutostartLoaded = false;
    std::unique_ptr<TBindingSession> FSession;
};

// The settings-windows seam's entry: shows the dialog at ARun's page; true after OK with the flags set.
bool ShowSettingsDialog(TSettingsDialogRun &ARun, QWidget *AParent);
