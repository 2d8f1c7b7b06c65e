#pragma once

// The Silence Detector, Broadcast, Log Files and Video pages' own controls beside their bound rows: the
// outputs list (editor, check boxes, reorder, delete, status every 500 ms), the HTTP targets list, the file
// and folder pickers, the export group's enabling, the silence action and the video monitor; and what OK
// does beyond writing their rows. The two lists change the settings at once; Cancel keeps those changes.

#include "services/settingsui/settings_windows.h"

#include <QDialog>
#include <QObject>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TBroadcastPages : public QObject
{
    Q_OBJECT
public:
    // Adds the controls to the bound pages that ADialog already holds.
    explicit TBroadcastPages(QDialog *ADialog);

    // When the dialog is shown, after its rows were loaded; starts the status timer.
    void Load();
    // At OK, after the rows were written.
    void Apply(const QStringList &AWritten, TSettingsDialogRun &ARun);

    void AddOrEditOutput(bool AEdit);
    void DeleteOutput();
    // Moves output AFrom to the index ATo (the drop on the list).
    void MoveOutput(int AFrom, int ATo);
    // The status timer's work.
    void RefreshStatus();

    QTreeWidget *lvEncoders = nullptr;
    QListWidget *lvHTTPRequests = nullptr;
    QTimer *tmrStatusChecker = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    template <typename T>
    T *Find(const char *AName) const
    {
        return FDialog->findChild<T *>(QString::fromLatin1(AName));
    }
    // A "..." button beside AEdit opening a file for it.
    void AttachOpenPicker(QLineEdit *AEdit, const char *AButton, const QString &AFilter);
    void BuildSilence();
    void BuildBroadcast();
    void BuildLogFiles();
    void BuildVideo();
    void RebuildOutputs();
    void OutputChanged(QTreeWidgetItem *AItem, int AColumn);
    void RebuildTargets();
    void TargetChanged(QListWidgetItem *AItem);
    void AddOrEditTarget(bool AEdit);
    void DeleteTarget();
    void UpdateExportEnabling();
    void UpdateTitlePeriod();
    void LoadVideo();

    QDialog *FDialog;
    QObject *FEncoderViewport = nullptr; // compared only: it may be going when its events arrive
    bool bInUpdateList = false;
    bool FUpdatingHTTP = false;
    QLabel *Label5 = nullptr;
    QButtonGroup *FAction = nullptr;
    int FLoadedAction = 0;
    QComboBox *cbVideoMonitors = nullptr;
    int FLoadedMonitor = 0;
    QLabel *lbPluginInstalled = nullptr;
    QLabel *lbVideoPackages = nullptr;
};
