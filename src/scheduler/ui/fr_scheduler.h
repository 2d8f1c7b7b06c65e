#pragma once

// A scheduler page: the switches of the shared scheduler state, the event tree over the page's rows, the
// filter bar, and the commands (add, edit, duplicate, delete, run now, enable, groups, drag to reorder,
// load, save, import, clear, print, copy the id, find). Host: the main window's scheduler area or a
// scheduler tab of a work zone creates it with the program's TSchedulerPages (which must outlive it),
// calls Init and then State().StatusUpdate(). Main thread only.

#include "scheduler/state/scheduler_state.h"

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class TSchedule;

namespace orvanta::scheduler {

class TEventFrm;
class TEventPageModel;
class TScheduler;
class TSchedulerPages;
class TSchedulerTree;

class TSchedulerFr : public QWidget, public ISchedulerView
{
    Q_OBJECT
public:
    explicit TSchedulerFr(TSchedulerPages &APages, QWidget *AParent = nullptr);
    ~TSchedulerFr() override;

    // Captions, sizes and the file dialogs' folder from the profile; rebuilds the rows.
    void Init();
    TEventPageModel &Model() const { return *FModel; }
    TSchedulerTree *Tree() const { return EventList; }

    // The colour flashing rows are painted in; the main window's timer alternates it between red and the
    // window colour and repaints the pages (State().InvalidateAll()).
    static void SetFlashColor(int AColor);
    static int FlashColor();

    // ISchedulerView.
    void StateChanged() override;
    void RepaintEvents() override;

    // The commands (each asks for its permission first, when it changes something).
    void AddEditEvent(int ATag); // 1 add, 3 duplicate, 0 edit
    void DeleteSelected();
    void RunNow();
    void SetSelectedEnabled(bool AEnable);
    void SetGroupEnabled(bool AEnable);
    void RenameSelectedGroup();
    void CopyEventId();
    void LoadFile(bool AAppend);
    void SaveFile(bool ASelectedOnly);
    void ClearList();
    void PrintSchedule();
    // The column chooser: every column visible exactly when its item is checked (after OK).
    void ChooseColumns();
    std::function<bool(QList<bool> &AVisible)> ExecColumns;
    void ShowFilters(bool AShow);
    void ShowGroups(bool AShow);
    // Finds the next row holding the text and selects it; "No more items found." when none is left.
    bool FindNext(const QString &AText);
    void DropRows(const QModelIndex &ATarget, int AMode);
    // The events of the selected rows in selection order (group rows give none).
    QList<TSchedule *> SelectedEvents() const;

    // Seams for the window side (tests replace them): the editor's modal run, the file dialogs, the group
    // name question and the print window.
    std::function<int(TEventFrm &)> ExecEditor;
    std::function<QString(bool ASave)> AskScheduleFile;
    std::function<bool(QString &)> AskGroupName;
    std::function<QString()> AskFindText;
    std::function<void(const QString &AFileName)> ShowPrint;

    QCheckBox *cbSchedule;
    QCheckBox *chManual;
    QPushButton *btsstart;
    QPushButton *btRunNowOpt;
    QWidget *pnFilter;
    QCheckBox *chFilterEnabled;
    QCheckBox *cb_all;
    QCheckBox *cb_day[7];
    TSchedulerTree *EventList;
    QPushButton *btsadd;
    QPushButton *btsedit;
    QPushButton *btsdel;
    QPushButton *bts_listedit;
    QMenu *SchedulerListMenu;
    QMenu *PopupMenu2;
    QMenu *pmSdlistGroup;
    QMenu *RunNowMenu;
    QAction *mSkipNextRun;
    QAction *Filter1;
    QAction *Showgroups1;
    QAction *Edit1;
    QAction *Duplicate1;
    QAction *Delete1;
    QAction *RunNow1;
    QMenu *pmSchedulerHeader;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void buildTopBar();
    void buildFilterBar();
    void buildMenus();
    void updateButtons();
    void applyLook();
    void refresh(bool AOnlyActive);
    void afterChange();
    void dayBoxClicked();
    void allBoxClicked();
    void restoreAfterRebuild();
    TScheduler &scheduler() const;

    TSchedulerPages &FPages;
    TEventPageModel *FModel; // child
    QList<TSchedule *> FRememberedSelection;
    int FAllTag = 0;
};

} // namespace orvanta::scheduler
