/*
 * The scheduler page: a top bar with the On and Manual boxes and Run Now, a hidden day filter bar,
 * a tree of TEventPageModel rows and a row of list buttons. Each action checks the user's
 * permission, works through TScheduler or the list helpers, then rebuilds the pages through
 * TSchedulerPages; afterChange also updates the DTMF checker and may save the profile. Dialogs are
 * reached only through function members (ExecEditor, AskScheduleFile, AskGroupName, AskFindText,
 * ShowPrint, ExecColumns) that the constructor sets to real dialogs. Around every model rebuild
 * the selection is saved as event pointers and restored by comparing them. The page registers as a
 * view of the scheduler state and as a page of TSchedulerPages, and the destructor unregisters
 * both.
 */
#include "scheduler/ui/fr_scheduler.h"

#include "controls/color_ref.h"
#include "controls/frm_myinputquery.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/ini_file.h"
#include "core/util/mz_notice.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_wndmsg.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "scheduler/editor/event_editor_model.h"
#include "scheduler/editor/pending_event_file.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/events/event_text.h"
#include "scheduler/events/schedule_list.h"
#include "scheduler/page/event_page_model.h"
#include "scheduler/page/page_commands.h"
#include "scheduler/page/scheduler_pages.h"
#include "scheduler/print/schedule_print.h"
#include "scheduler/ui/frm_event.h"
#include "scheduler/ui/frm_print.h"
#include "scheduler/ui/scheduler_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta::scheduler {

namespace {

// Shared by every scheduler page in the process; SetFlashColor changes it and each row delegate
// reads it at paint time.
TColor flashColor = 0x0000FF; // red

// Every page is built again, once the drag that changed the list has ended.
struct TRebuildPages
{
};

// Event rows in their colours while the scheduler is on, grey when off or disabled; group rows bold.
class TEventRowDelegate : public QStyledItemDelegate
{
public:
    // FOn is the page's On box, read at every paint, so the row colours follow the box without the
    // delegate being told of a change.
    TEventRowDelegate(const QCheckBox *AOn, QObject *AParent) : QStyledItemDelegate(AParent), FOn(AOn) {}

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        // Group rows get only bold text and, unless their colour is clNone, that text colour; the
        // enabled, flashing and on/off rules below are skipped for them.
        if (AIndex.data(TEventPageModel::IsGroupRole).toBool()) {
            AOption->font.setBold(true);
            const TColor c = AIndex.data(TEventPageModel::RowColorRole).toInt();
            if (c != clNone)
                AOption->palette.setColor(QPalette::Text, toQColor(ColorRef(c), &AOption->palette));
            return;
        }
        // Only a fully checked box counts as on: a suspended (partially checked) box paints the
        // rows as when off.
        const bool on = FOn->checkState() == Qt::Checked;
        const bool enabled = AIndex.data(TEventPageModel::EnabledRole).toBool();
        const bool selected = AOption->state & QStyle::State_Selected;
        if (on) {
            TColor back = AIndex.data(TEventPageModel::BackColorRole).toInt();
            const bool flashing = AIndex.data(TEventPageModel::FlashingRole).toBool();
            // Flashing replaces the background only on unselected rows, and a disabled row then
            // loses any background, flashing or not, since that test comes after.
            if (flashing && !selected)
                back = flashColor;
            if (!enabled)
                back = clWindow;
            // A clWindow background is left to the style, so the view's base colour shows through.
            if (back != clWindow)
                AOption->backgroundBrush = toQColor(ColorRef(back), &AOption->palette);
            const TColor font = AIndex.data(TEventPageModel::FontColorRole).toInt();
            AOption->palette.setColor(QPalette::Text, toQColor(ColorRef(font), &AOption->palette));
            // A selected flashing row blinks in its text.
            if (flashing && selected && flashColor != clWindow)
                AOption->palette.setColor(QPalette::HighlightedText, toQColor(ColorRef(flashColor), &AOption->palette));
        }
        // Grey text overrides the font colour set above, for disabled rows while on and for every
        // event row while off.
        if (!on || !enabled)
            AOption->palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
    }

private:
    const QCheckBox *FOn;
};

// The object name lets the page find controls by name, as it does for the top bar with findChild.
QPushButton *button(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(AName);
    return b;
}

QCheckBox *checkBox(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *b = new QCheckBox(AText, AParent);
    b->setObjectName(AName);
    return b;
}

} // namespace

// Changes the flash colour of every page at once; rows show it at their next repaint.
void TSchedulerFr::SetFlashColor(int AColor)
{
    flashColor = AColor;
}

int TSchedulerFr::FlashColor()
{
    return flashColor;
}

// The model is a child of this page and is built over the scheduler's event list; the tree,
// delegate and menus below refer to controls made by buildTopBar and buildFilterBar, so those run
// first.
TSchedulerFr::TSchedulerFr(TSchedulerPages &APages, QWidget *AParent)
    : QWidget(AParent), FPages(APages), FModel(new TEventPageModel(APages.Scheduler().Events(), this))
{
    setObjectName(QStringLiteral("SchedulerFr"));
    (new TNoticeHook(this))->On<TRebuildPages>([this](const TRebuildPages &) { FPages.RefreshScheduleLists(false); });
    // Every dialog the actions open goes through these members; they start out as the real
    // dialogs.
    ExecEditor = [](TEventFrm &AForm) { return AForm.exec(); };
    AskScheduleFile = [this](bool ASave) {
        const QString dir = DataFolder + QStringLiteral("Presets/Schedule/");
        const QString filter = QStringLiteral("Schedule (*.sdl)");
        if (!ASave)
            return QFileDialog::getOpenFileName(this, QString(), dir, filter);
        QFileDialog d(this, QString(), dir, filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("sdl"));
        // Canceling gives an empty name, which LoadFile and SaveFile treat as no file.
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
    };
    AskGroupName = [this](QString &AName) {
        return MyInputQuery(QStringLiteral("Group"), QStringLiteral("New group name:"), AName, window());
    };
    AskFindText = [this] {
        return QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Find what:"));
    };
    ShowPrint = [](const QString &AFileName) { ShowPrintForm(AFileName, PrintTemplateFileName()); };
    // One checkable row per column in column-index order; AVisible must hold ecColumnCount entries
    // and is written only when the dialog is accepted.
    ExecColumns = [this](QList<bool> &AVisible) {
        QDialog d(window());
        d.setObjectName(QStringLiteral("SchedulerColumnsFrm"));
        d.setWindowTitle(QStringLiteral("Select scheduler columns"));
        auto *list = new QListWidget(&d);
        list->setObjectName(QStringLiteral("CL"));
        for (int c = 0; c < ecColumnCount; ++c) {
            auto *item = new QListWidgetItem(FModel->headerData(c, Qt::Horizontal).toString(), list);
            item->setCheckState(AVisible[c] ? Qt::Checked : Qt::Unchecked);
        }
        auto *ok = new QPushButton(QStringLiteral("OK"), &d);
        ok->setDefault(true);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), &d);
        connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
        auto *l = new QVBoxLayout(&d);
        l->addWidget(list);
        auto *b = new QHBoxLayout;
        b->addStretch();
        b->addWidget(ok);
        b->addWidget(cancel);
        l->addLayout(b);
        if (d.exec() != QDialog::Accepted)
            return false;
        for (int c = 0; c < ecColumnCount; ++c)
            AVisible[c] = list->item(c)->checkState() == Qt::Checked;
        return true;
    };

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildTopBar();
    buildFilterBar();

    EventList = new TSchedulerTree(this);
    EventList->setObjectName(QStringLiteral("EventList"));
    EventList->setModel(FModel);
    EventList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EventList->setSelectionBehavior(QAbstractItemView::SelectRows);
    EventList->setIndentation(14);
    EventList->setAllColumnsShowFocus(true);
    // The delegate reads cbSchedule, which buildTopBar has already created.
    EventList->setItemDelegate(new TEventRowDelegate(cbSchedule, EventList));
    EventList->header()->setSectionsMovable(true);
    EventList->header()->setSectionsClickable(true);
    EventList->header()->setSortIndicatorShown(true);
    // Section -1 shows no arrow, as the list starts unsorted.
    EventList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    EventList->setContextMenuPolicy(Qt::CustomContextMenu);
    EventList->installEventFilter(this);
    // Widths come from each column's ColumnInfo, scaled to the screen's DPI.
    for (int c = 0; c < ecColumnCount; ++c)
        EventList->setColumnWidth(c, ScaleToDPI(ColumnInfo(c).Width));
    // The initial display order of the columns.
    for (int pos = 0; pos < ecColumnCount; ++pos)
        for (int c = 0; c < ecColumnCount; ++c)
            if (ColumnInfo(c).Position == pos)
                EventList->header()->moveSection(EventList->header()->visualIndex(c), pos);
    // Asked when a drag would start, so rows cannot be moved without scheduler permission.
    EventList->CanStartDrag = [] { return UACHasPerm(ucScheduler, false); };

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnSchedulerBottom"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    btsadd = button(QStringLiteral("btsadd"), QStringLiteral("Add..."), bottom);
    btsedit = button(QStringLiteral("btsedit"), QStringLiteral("Edit..."), bottom);
    btsdel = button(QStringLiteral("btsdel"), QStringLiteral("Delete"), bottom);
    // The down-pointing triangle marks the button as opening a menu, as on btRunNowOpt.
    bts_listedit = button(QStringLiteral("bts_listedit"), QStringLiteral("List") + QChar(0x25BE), bottom);
    for (QPushButton *b : {btsadd, btsedit, btsdel, bts_listedit}) {
        b->setMaximumWidth(ScaleToDPI(75));
        bl->addWidget(b);
    }
    bl->addStretch();
    // Both stay disabled until updateButtons sees a selection.
    btsedit->setEnabled(false);
    btsdel->setEnabled(false);

    // buildTopBar keeps no member for its panel, so it is looked up by the object name it was
    // given.
    auto *top = findChild<QWidget *>(QStringLiteral("pnSchedulerTop"));
    root->addWidget(top);
    root->addWidget(pnFilter);
    root->addWidget(EventList, 1);
    root->addWidget(bottom);
    buildMenus();

    connect(btsadd, &QPushButton::clicked, this, [this] { AddEditEvent(1); });
    connect(btsedit, &QPushButton::clicked, this, [this] { AddEditEvent(0); });
    connect(btsdel, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(btsstart, &QPushButton::clicked, this, [this] { RunNow(); });
    // Only the options menu is gated here; the Run Now button's own check is in RunNow.
    connect(btRunNowOpt, &QPushButton::clicked, this, [this] {
        if (UACHasPerm(ucScheduler, true))
            PopupMenuBelowControl(btRunNowOpt, RunNowMenu);
    });
    connect(bts_listedit, &QPushButton::clicked, this,
            [this] { PopupMenuBelowControl(bts_listedit, SchedulerListMenu); });
    // A double click edits only when the edit button is enabled, that is, with exactly one event
    // row selected.
    connect(EventList, &QAbstractItemView::doubleClicked, this, [this] {
        if (btsedit->isEnabled())
            btsedit->click();
    });
    connect(EventList, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        const QModelIndex i = EventList->indexAt(APos);
        // A group row opens the group menu; an event row or empty space opens the event menu.
        QMenu *menu = i.isValid() && FModel->IsGroup(i) ? pmSdlistGroup : PopupMenu2;
        menu->popup(EventList->viewport()->mapToGlobal(APos));
    });
    pmSchedulerHeader = new QMenu(this);
    pmSchedulerHeader->setObjectName(QStringLiteral("pmSchedulerHeader"));
    QAction *columns = pmSchedulerHeader->addAction(QStringLiteral("Columns..."));
    columns->setObjectName(QStringLiteral("Columns2"));
    connect(columns, &QAction::triggered, this, [this] { ChooseColumns(); });
    EventList->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EventList->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmSchedulerHeader->popup(EventList->header()->mapToGlobal(APos)); });
    connect(EventList->header(), &QHeaderView::sectionClicked, this, [this](int ASection) {
        // AllowSort is read from the profile on every click, so a profile change counts without
        // rebuilding the model.
        FModel->AllowSort = !Profile || Profile->AllowScheduleSort;
        FModel->HeaderClicked(ASection, true);
        // The arrow mirrors the model's own sort after the click, and is hidden again when the
        // model is unsorted.
        EventList->header()->setSortIndicator(FModel->SortColumn() < 0 ? -1 : FModel->SortColumn(),
                                              FModel->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(EventList, &TSchedulerTree::RowsDropped, this, &TSchedulerFr::DropRows);
    // Expanding and collapsing are stored in the model, where restoreAfterRebuild reads them back
    // after each rebuild.
    connect(EventList, &QTreeView::collapsed, this,
            [this](const QModelIndex &I) { FModel->SetGroupCollapsed(FModel->GroupAt(I), true); });
    connect(EventList, &QTreeView::expanded, this,
            [this](const QModelIndex &I) { FModel->SetGroupCollapsed(FModel->GroupAt(I), false); });
    // The selection is taken as event pointers before the rows are thrown away, and put back by
    // restoreAfterRebuild.
    connect(FModel, &TEventPageModel::AboutToRebuild, this, [this] { FRememberedSelection = SelectedEvents(); });
    connect(FModel, &TEventPageModel::Rebuilt, this, [this] { restoreAfterRebuild(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });

    auto *sortTimer = new QTimer(this);
    sortTimer->setObjectName(QStringLiteral("tmrScheduleListSort"));
    sortTimer->setInterval(5000);
    // Every five seconds the list is sorted again, but only when the sort column is one whose
    // values change with time: Run in, Next run or Manual.
    connect(sortTimer, &QTimer::timeout, this, [this] {
        const int c = FModel->SortColumn();
        if (c == ecRunIn || c == ecNextRun || c == ecManual)
            FModel->DoSort();
    });
    sortTimer->start();

    // Registered as a page and as a state view; the destructor removes both, so neither calls into
    // a freed page.
    FPages.Add(FModel);
    scheduler().State().AddView(this);
    connect(EventList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
}

TSchedulerFr::~TSchedulerFr()
{
    scheduler().State().RemoveView(this);
    FPages.Remove(FModel);
}

TScheduler &TSchedulerFr::scheduler() const
{
    return FPages.Scheduler();
}

void TSchedulerFr::buildTopBar()
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnSchedulerTop"));
    auto *l = new QHBoxLayout(top);
    l->setContentsMargins(2, 0, 1, 0);
    cbSchedule = checkBox(QStringLiteral("cbSchedule"), QStringLiteral("On"), top);
    QFont bold = cbSchedule->font();
    bold.setBold(true);
    cbSchedule->setFont(bold);
    // Starts checked; the first StateChanged sets the box to the state's real value.
    cbSchedule->setCheckState(Qt::Checked);
    chManual = checkBox(QStringLiteral("chManual"), QStringLiteral("Manual"), top);
    btsstart = button(QStringLiteral("btsstart"), QStringLiteral("Run Now"), top);
    btRunNowOpt = button(QStringLiteral("btRunNowOpt"), QString(QChar(0x25BE)), top);
    btRunNowOpt->setFixedWidth(ScaleToDPI(16));
    btsstart->setEnabled(false);
    btRunNowOpt->setEnabled(false);
    l->addWidget(cbSchedule);
    l->addWidget(chManual);
    l->addStretch();
    l->addWidget(btsstart);
    l->addWidget(btRunNowOpt);
    l->setSpacing(0);
    top->setFixedHeight(ScaleToDPI(23));
    // A click on a grayed (suspended) box makes it checked; the box itself never reaches the grayed state.
    connect(cbSchedule, &QCheckBox::clicked, this, [this] {
        // Ignores the box while the state is pushing values into the views.
        if (scheduler().State().Updating())
            return;
        if (cbSchedule->checkState() == Qt::PartiallyChecked)
            cbSchedule->setCheckState(Qt::Checked);
        // Tristate is switched off after each click so the next click only toggles on and off;
        // StateChanged turns it on again while suspended.
        cbSchedule->setTristate(false);
        // SetSchedulerOn pushes the new value to every view, this page included, which redraws
        // through StateChanged.
        scheduler().State().SetSchedulerOn(cbSchedule->isChecked() ? sosOn : sosOff);
    });
    connect(chManual, &QCheckBox::clicked, this, [this] {
        if (!scheduler().State().Updating())
            scheduler().State().SetManual(chManual->isChecked());
    });
}

void TSchedulerFr::buildFilterBar()
{
    pnFilter = new QWidget(this);
    pnFilter->setObjectName(QStringLiteral("pnFilter"));
    auto *l = new QHBoxLayout(pnFilter);
    l->setContentsMargins(2, 0, 2, 0);
    chFilterEnabled = checkBox(QStringLiteral("chFilterEnabled"), QStringLiteral("Enabled"), pnFilter);
    cb_all = checkBox(QStringLiteral("cb_all"), QStringLiteral("All"), pnFilter);
    QFont bold = cb_all->font();
    bold.setBold(true);
    cb_all->setFont(bold);
    cb_all->setChecked(true);
    l->addWidget(chFilterEnabled);
    l->addWidget(cb_all);
    // Index 0 is Sunday; FilterDays takes the boxes in the same order.
    static const char *const names[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    for (int d = 0; d < 7; ++d) {
        cb_day[d] = checkBox(QStringLiteral("cb_%1").arg(d), QString::fromLatin1(names[d]), pnFilter);
        cb_day[d]->setChecked(true);
        l->addWidget(cb_day[d]);
        connect(cb_day[d], &QCheckBox::clicked, this, [this] { dayBoxClicked(); });
    }
    l->addStretch();
    // The bar stays hidden until "Show filters" is checked.
    pnFilter->hide();
    connect(cb_all, &QCheckBox::clicked, this, [this] { allBoxClicked(); });
    connect(chFilterEnabled, &QCheckBox::clicked, this, [this] {
        // Every filter change first makes this page the active one, then refreshes with
        // AOnlyActive set.
        FPages.SetActivePage(FModel);
        refresh(true);
    });
}

// FAllTag marks which handler is moving the other boxes: 1 while All sets the day boxes, 2 while a
// day box clears All; each handler returns at once while the other one's mark is set. Example:
// unchecking All unchecks all seven days and refreshes once.
void TSchedulerFr::allBoxClicked()
{
    if (FAllTag == 2)
        return;
    FAllTag = 1;
    for (QCheckBox *b : cb_day)
        b->setChecked(cb_all->isChecked());
    FAllTag = 0;
    FPages.SetActivePage(FModel);
    refresh(true);
}

// Any day click unchecks All, even when all seven days end up checked.
void TSchedulerFr::dayBoxClicked()
{
    if (FAllTag == 1)
        return;
    FAllTag = 2;
    cb_all->setChecked(false);
    FAllTag = 0;
    FPages.SetActivePage(FModel);
    refresh(true);
}

void TSchedulerFr::buildMenus()
{
    // Each action gets an object name and its handler in one call; the returned action is kept
    // where its enabled state changes later.
    auto add = [this](QMenu *AMenu, const QString &AName, const QString &AText, auto AFn) {
        QAction *a = AMenu->addAction(AText);
        a->setObjectName(AName);
        connect(a, &QAction::triggered, this, AFn);
        return a;
    };
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    add(PopupMenu2, QStringLiteral("Add1"), QStringLiteral("Add"), [this] { AddEditEvent(1); });
    Edit1 = add(PopupMenu2, QStringLiteral("Edit1"), QStringLiteral("Edit"), [this] { AddEditEvent(0); });
    Duplicate1 = add(PopupMenu2, QStringLiteral("Duplicate1"), QStringLiteral("Duplicate"), [this] { AddEditEvent(3); });
    Delete1 = add(PopupMenu2, QStringLiteral("Delete1"), QStringLiteral("Delete"), [this] { DeleteSelected(); });
    PopupMenu2->addSeparator();
    // The shortcut appears only in the caption; Ctrl+U itself is caught in eventFilter.
    RunNow1 = add(PopupMenu2, QStringLiteral("RunNow1"), QStringLiteral("Run Now (Ctrl+U)"), [this] { RunNow(); });
    add(PopupMenu2, QStringLiteral("Enable2"), QStringLiteral("Enable"), [this] { SetSelectedEnabled(true); });
    add(PopupMenu2, QStringLiteral("Disable2"), QStringLiteral("Disable"), [this] { SetSelectedEnabled(false); });
    add(PopupMenu2, QStringLiteral("CopyeventID1"), QStringLiteral("Copy event ID"), [this] { CopyEventId(); });
    // Disabled until updateButtons sees exactly one event row.
    Edit1->setEnabled(false);
    Duplicate1->setEnabled(false);
    Delete1->setEnabled(false);

    SchedulerListMenu = new QMenu(this);
    SchedulerListMenu->setObjectName(QStringLiteral("SchedulerListMenu"));
    add(SchedulerListMenu, QStringLiteral("Load1"), QStringLiteral("Load..."), [this] { LoadFile(false); });
    add(SchedulerListMenu, QStringLiteral("Save1"), QStringLiteral("Save..."), [this] { SaveFile(false); });
    add(SchedulerListMenu, QStringLiteral("Saveselected1"), QStringLiteral("Save selected..."), [this] { SaveFile(true); });
    add(SchedulerListMenu, QStringLiteral("Print2"), QStringLiteral("Print..."), [this] { PrintSchedule(); });
    add(SchedulerListMenu, QStringLiteral("Import1"), QStringLiteral("Import..."), [this] { LoadFile(true); });
    add(SchedulerListMenu, QStringLiteral("Clear1"), QStringLiteral("Clear"), [this] { ClearList(); });
    SchedulerListMenu->addSeparator();
    add(SchedulerListMenu, QStringLiteral("Find1"), QStringLiteral("Find..."), [this] {
        // The find position is reset before every new search text; an empty answer searches for
        // nothing.
        FModel->ResetFind();
        const QString text = AskFindText();
        if (!text.isEmpty())
            FindNext(text);
    });
    Filter1 = add(SchedulerListMenu, QStringLiteral("Filter1"), QStringLiteral("Show filters"),
                  [this] { ShowFilters(Filter1->isChecked()); });
    Filter1->setCheckable(true);
    Showgroups1 = add(SchedulerListMenu, QStringLiteral("Showgroups1"), QStringLiteral("Show groups"),
                      [this] { ShowGroups(Showgroups1->isChecked()); });
    Showgroups1->setCheckable(true);
    Showgroups1->setChecked(true);

    pmSdlistGroup = new QMenu(this);
    pmSdlistGroup->setObjectName(QStringLiteral("pmSdlistGroup"));
    add(pmSdlistGroup, QStringLiteral("Renamegroup1"), QStringLiteral("Rename group..."), [this] { RenameSelectedGroup(); });
    add(pmSdlistGroup, QStringLiteral("Enable1"), QStringLiteral("Enable"), [this] { SetGroupEnabled(true); });
    add(pmSdlistGroup, QStringLiteral("Disable1"), QStringLiteral("Disable"), [this] { SetGroupEnabled(false); });
    add(pmSdlistGroup, QStringLiteral("Expandall1"), QStringLiteral("Expand all"), [this] { EventList->expandAll(); });
    add(pmSdlistGroup, QStringLiteral("Collapseall1"), QStringLiteral("Collapse all"), [this] { EventList->collapseAll(); });

    RunNowMenu = new QMenu(this);
    RunNowMenu->setObjectName(QStringLiteral("RunNowMenu"));
    mSkipNextRun = RunNowMenu->addAction(QStringLiteral("If Run Now was used, skip the next scheduled launch"));
    mSkipNextRun->setObjectName(QStringLiteral("mSkipNextRun"));
    mSkipNextRun->setCheckable(true);
    // The action only writes the state; StateChanged writes the state back into the action's check
    // mark.
    connect(mSkipNextRun, &QAction::triggered, this, [this] {
        if (!scheduler().State().Updating())
            scheduler().State().SetSkipNextRun(mSkipNextRun->isChecked());
    });
}

void TSchedulerFr::ChooseColumns()
{
    QList<bool> visible;
    for (int c = 0; c < ecColumnCount; ++c)
        visible << !EventList->isColumnHidden(c);
    // Columns change only when the dialog is accepted; a canceled dialog leaves them as they were.
    if (ExecColumns(visible))
        for (int c = 0; c < ecColumnCount; ++c)
            EventList->setColumnHidden(c, !visible[c]);
}

// Captions come first and the font next, so the header height and the Run Now width below are
// measured with the final font; the model then gets the current format and sort permission and is
// rebuilt.
void TSchedulerFr::Init()
{
    // Column captions from the language file; a missing file or key keeps the current caption.
    IniFile lang;
    // A missing language file keeps every caption; a missing key falls back to the caption the
    // model already has.
    if (lang.load(GetLangFileName()))
        for (int c = 0; c < ecColumnCount; ++c)
            FModel->SetColumnCaption(c, lang.readString(QStringLiteral("ScheduleColumns"),
                                                        QString::fromLatin1(ColumnInfo(c).LangKey),
                                                        FModel->headerData(c, Qt::Horizontal).toString()));
    if (Profile)
        if (Profile->WindowFont)
            SetFormFont(this, toQFont(*Profile->WindowFont), true);
    EventList->header()->setFixedHeight(ScaleToDPI(27));
    // The width fits the caption in the current font plus 18 pixels, scaled.
    btsstart->setFixedWidth(btsstart->fontMetrics().horizontalAdvance(btsstart->text()) + ScaleToDPI(18));
    FModel->Format = TColumnFormat::Current();
    FModel->AllowSort = !Profile || Profile->AllowScheduleSort;
    FModel->Rebuild();
}

void TSchedulerFr::StateChanged()
{
    const TSchedulerState &s = scheduler().State();
    // Tristate is on only while suspended, which lets the box show the partially checked state.
    cbSchedule->setTristate(s.SchedulerOn() == sosSuspended);
    cbSchedule->setCheckState(s.SchedulerOn() == sosOn ? Qt::Checked
                              : s.SchedulerOn() == sosSuspended ? Qt::PartiallyChecked
                                                                : Qt::Unchecked);
    chManual->setChecked(s.Manual());
    chManual->setVisible(s.ManualVisible());
    cbSchedule->setEnabled(s.UACAllowed());
    chManual->setEnabled(s.UACAllowed());
    mSkipNextRun->setChecked(s.SkipNextRun());
    // The profile's copy of the skip flag follows the state on every push.
    if (Profile)
        Profile->SkipNextRunChecked = s.SkipNextRun();
    applyLook();
}

void TSchedulerFr::applyLook()
{
    // Only a fully checked box gives the normal look; suspended and off both give the grey list
    // and a red caption.
    const bool on = cbSchedule->checkState() == Qt::Checked;
    QPalette p = EventList->palette();
    p.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base) : QColor(0xF4, 0xF4, 0xF4));
    EventList->setPalette(p);
    QPalette cp = cbSchedule->palette();
    cp.setColor(QPalette::WindowText, on ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0));
    cbSchedule->setPalette(cp);
    RepaintEvents();
}

void TSchedulerFr::RepaintEvents()
{
    EventList->viewport()->update();
}

// Rows without an event, such as group rows, are left out; the order is that of selectedRows, not
// the tree.
QList<TSchedule *> TSchedulerFr::SelectedEvents() const
{
    QList<TSchedule *> events;
    for (const QModelIndex &i : EventList->selectionModel()->selectedRows())
        if (TSchedule *e = FModel->EventAt(i))
            events << e;
    return events;
}

void TSchedulerFr::restoreAfterRebuild()
{
    QItemSelection sel;
    for (TSchedule *e : std::as_const(FRememberedSelection)) {
        // The remembered pointers are only compared, never followed: the events may be gone.
        const QModelIndex i = FModel->IndexOfEvent(e);
        if (i.isValid())
            sel.select(i, i.siblingAtColumn(ecColumnCount - 1));
    }
    FRememberedSelection.clear();
    for (const QModelIndex &i : FModel->AllRows())
        if (FModel->IsGroup(i))
            EventList->setExpanded(i, FModel->GroupExpanded(FModel->GroupAt(i)));
    // ClearAndSelect replaces whatever selection the rebuilt view had.
    EventList->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    updateButtons();
}

void TSchedulerFr::updateButtons()
{
    const QModelIndexList rows = EventList->selectionModel()->selectedRows();
    // True only for a single selected row that holds an event; a lone group row gives false.
    const bool oneEvent = rows.size() == 1 && FModel->EventAt(rows.first());
    for (QWidget *w : {static_cast<QWidget *>(btsstart), static_cast<QWidget *>(btRunNowOpt),
                       static_cast<QWidget *>(btsedit)})
        w->setEnabled(oneEvent);
    Edit1->setEnabled(oneEvent);
    Duplicate1->setEnabled(oneEvent);
    // Deletion is offered for any selection, group rows included; DeleteSelected then passes only
    // the selected events.
    btsdel->setEnabled(!rows.isEmpty());
    Delete1->setEnabled(!rows.isEmpty());
}

void TSchedulerFr::refresh(bool AOnlyActive)
{
    // The model is told whether the filter bar is shown, which filter boxes are set and whether
    // only enabled events count, before the pages are rebuilt.
    FModel->FilterShown = !pnFilter->isHidden();
    FModel->FilterOnlyEnabled = chFilterEnabled->isChecked();
    for (int d = 0; d < 7; ++d)
        FModel->FilterDays[d] = cb_day[d]->isChecked();
    FPages.RefreshScheduleLists(AOnlyActive);
}

// Runs after every change that the list keeps: every page is rebuilt, the DTMF checker updated and
// the profile saved when it auto-saves.
void TSchedulerFr::afterChange()
{
    FPages.RefreshScheduleLists(false);
    if (ISchedulerServices *s = SchedulerServices())
        s->UpdateDtmfChecker();
    if (Profile && Profile->AutoSavePrf)
        if (IPlayerForm *form = GetPlayerForm())
            form->DoSaveProfile(ProfileFileName, soDoNotChangeCurrentFile, true);
}

// ATag picks the action: 1 adds, 0 edits the selected event, 3 duplicates it. A duplicate with no
// single event selected starts from nothing, like an add.
void TSchedulerFr::AddEditEvent(int ATag)
{
    if (!UACHasPerm(ucScheduler, true))
        return;
    const bool isNew = ATag == 1 || ATag == 3;
    TScheduleList &list = scheduler().Events();
    TSchedule *selected = nullptr;
    const QModelIndexList rows = EventList->selectionModel()->selectedRows();
    if (rows.size() == 1)
        selected = FModel->EventAt(rows.first());
    // Editing needs exactly one selected event row; adding does not need a selection.
    if (!selected && !isNew)
        return;
    TEventFrm form(EventGroupNames(list), window());
    std::unique_ptr<TSchedule> prepared;
    if (isNew) {
        QString error;
        prepared = PrepareNewEvent(ATag == 3 ? selected : nullptr, scheduler().Now(), &error);
        // A preparation error is shown, and the editor still opens on the prepared event.
        if (!error.isEmpty())
            MyMessageBox(error, QStringLiteral("Error"), MB_ICONERROR);
        form.SetEvent(*prepared, true, TakePendingEventFile());
    } else {
        form.SetEvent(*selected, false, TakePendingEventFile());
    }
    // The id is copied before the modal run, so it can be compared after the event may have gone.
    const QString liveId = isNew ? QString() : selected->Id;
    const int result = ExecEditor(form);
    // The modal run let the tick go on: find the edited event again (by pointer and id, never following a
    // pointer to an event that may have been freed meanwhile).
    TSchedule *live = nullptr;
    if (!isNew) {
        const int at = list.IndexOf(selected);
        // The old pointer counts only if it is still in the list and that entry still carries the
        // same id.
        if (at >= 0 && list.At(at).Id == liveId)
            live = &list.At(at);
    }
    if (result != QDialog::Accepted) {
        // A rejected dialog can still delete the event, when the form set DeleteItem and the event
        // is still in the list.
        if (live && form.DeleteItem) {
            scheduler().DeleteScheduleEvent(list.IndexOf(live));
            FPages.RefreshScheduleLists(false);
        }
        return;
    }
    const TEventEditorModel &m = form.Model();
    if (isNew) {
        m.StoreTo(*prepared);
        AppendEditedEvent(scheduler(), std::move(prepared));
    } else if (form.SaveAsNew) {
        TSchedule fresh;
        AppendEditedEvent(scheduler(), m.StoreAsNew(live ? *live : fresh));
    } else if (live) {
        m.StoreTo(*live);
    }
    afterChange();
}

void TSchedulerFr::DeleteSelected()
{
    if (!UACHasPerm(ucScheduler, true) || EventList->selectionModel()->selectedRows().isEmpty())
        return;
    const QList<TSchedule *> events = SelectedEvents();
    const bool showName = PlayerIni && PlayerIni->DeleteEventShowName;
    // The question names the event only when one row is selected and it is an event; otherwise
    // DeleteQuestion gets nullptr.
    const bool one = EventList->selectionModel()->selectedRows().size() == 1 && events.size() == 1;
    if (MyMessageBox(DeleteQuestion(one ? events.first() : nullptr, showName), QStringLiteral("Delete event(s)"),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QString error;
    // The list may have changed while the question was open: only events still in it are deleted.
    if (!DeleteEvents(FPages, events, &error))
        MyMessageBox(error, QStringLiteral("Error"), MB_ICONERROR);
    afterChange();
}

void TSchedulerFr::RunNow()
{
    if (!UACHasPerm(ucRunNow, true))
        return;
    const QModelIndexList rows = EventList->selectionModel()->selectedRows();
    if (rows.isEmpty() || !FModel->EventAt(rows.first()))
        return;
    // Only the first selected row runs, by its index in the scheduler's list.
    scheduler().RunEventNow(scheduler().Events().IndexOf(FModel->EventAt(rows.first())));
    RepaintEvents();
}

void TSchedulerFr::SetSelectedEnabled(bool AEnable)
{
    if (!UACHasPerm(ucScheduler, true))
        return;
    // Only the flags change and the rows repaint; afterChange is not called, so nothing is saved
    // here.
    for (TSchedule *e : SelectedEvents())
        e->EnabledEvent = AEnable;
    RepaintEvents();
}

void TSchedulerFr::SetGroupEnabled(bool AEnable)
{
    if (!UACHasPerm(ucScheduler, true))
        return;
    const QModelIndexList rows = EventList->selectionModel()->selectedRows();
    // Only a selected group row is enabled or disabled, but the pages are rebuilt in any case.
    if (!rows.isEmpty() && FModel->IsGroup(rows.first()))
        EnableGroup(scheduler().Events(), FModel->GroupAt(rows.first()), AEnable);
    FPages.RefreshScheduleLists(false);
}

void TSchedulerFr::RenameSelectedGroup()
{
    if (!UACHasPerm(ucScheduler, true))
        return;
    const QModelIndexList rows = EventList->selectionModel()->selectedRows();
    if (rows.isEmpty() || !FModel->IsGroup(rows.first()))
        return;
    const QString old = FModel->GroupAt(rows.first());
    QString name = old;
    // Canceling changes nothing; accepting with the same name still calls RenameGroup.
    if (!AskGroupName(name))
        return;
    RenameGroup(scheduler().Events(), old, name);
    FPages.RefreshScheduleLists(false);
}

void TSchedulerFr::CopyEventId()
{
    const QModelIndexList rows = EventList->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        if (TSchedule *e = FModel->EventAt(rows.first()))
            QApplication::clipboard()->setText(e->Id);
}

void TSchedulerFr::LoadFile(bool AAppend)
{
    if (!UACHasPerm(ucScheduler, true))
        return;
    const QString fn = AskScheduleFile(false);
    if (fn.isEmpty())
        return;
    // AAppend picks between Import, which adds the file's events, and Load.
    scheduler().LoadSchedule(fn, AAppend);
    FPages.RefreshScheduleLists(false);
}

void TSchedulerFr::SaveFile(bool ASelectedOnly)
{
    if (!UACHasPerm(ucScheduler, true))
        return;
    const QString fn = AskScheduleFile(true);
    if (fn.isEmpty())
        return;
    QString error;
    bool ok;
    if (ASelectedOnly) {
        FPages.SetActivePage(FModel);
        // Numbered by the selected rows in tree order; group rows count but are not written.
        QModelIndexList rows = EventList->selectionModel()->selectedRows();
        const QList<QModelIndex> order = FModel->AllRows();
        // Example: selecting a group row and two events below it numbers the events 1 and 2, as
        // the group row takes number 0.
        std::sort(rows.begin(), rows.end(),
                  [&](const QModelIndex &A, const QModelIndex &B) { return order.indexOf(A) < order.indexOf(B); });
        std::vector<std::pair<int, const TSchedule *>> events;
        for (int n = 0; n < rows.size(); ++n)
            if (const TSchedule *e = FModel->EventAt(rows[n]))
                events.emplace_back(n, e);
        ok = scheduler().SaveScheduleEvents(fn, events, &error);
    } else {
        ok = scheduler().SaveSchedule(fn, true, &error);
    }
    if (!ok)
        MyMessageBox(QStringLiteral("Unable to save scheduled events! ") + error, QStringLiteral("Error"), MB_ICONERROR);
}

void TSchedulerFr::ClearList()
{
    if (!UACHasPerm(ucScheduler, true))
        return;
    // The question text comes from the language strings.
    if (MyMessageBox(LangStrings[31], QStringLiteral("Clear list"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The views are emptied before the events are cleared, then every page is rebuilt from the
    // empty list.
    FPages.ClearScheduleViews();
    scheduler().Events().Clear();
    FPages.RefreshScheduleLists(false);
}

void TSchedulerFr::PrintSchedule()
{
    // Only the week start is set; the locale stays default-constructed.
    TPrintFormat f;
    f.WeekStartsMonday = WeekStartsMonday.load();
    QString error;
    // The output file is written again on each print; on failure the form is not shown.
    if (!WriteSchedulePage(PrintTemplateFileName(), PrintOutputFileName(), scheduler().Events(), f, error)) {
        MyMessageBox(error, QStringLiteral("Error"), MB_ICONERROR);
        return;
    }
    ShowPrint(PrintOutputFileName());
}

void TSchedulerFr::ShowFilters(bool AShow)
{
    Filter1->setChecked(AShow);
    pnFilter->setVisible(AShow);
    FPages.SetActivePage(FModel);
    refresh(true);
}

void TSchedulerFr::ShowGroups(bool AShow)
{
    Showgroups1->setChecked(AShow);
    FModel->ShowGroups = AShow;
    FPages.SetActivePage(FModel);
    refresh(true);
}

bool TSchedulerFr::FindNext(const QString &AText)
{
    // The search goes on from the model's current find position; no more matches shows a message
    // and leaves the selection as it was.
    const QModelIndex i = FModel->FindNext(AText);
    if (!i.isValid()) {
        MyMessageBox(QStringLiteral("No more items found."), QStringLiteral("Search"), MB_ICONINFORMATION);
        return false;
    }
    EventList->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EventList->setCurrentIndex(i);
    EventList->scrollTo(i, QAbstractItemView::PositionAtCenter);
    return true;
}

void TSchedulerFr::DropRows(const QModelIndex &ATarget, int AMode)
{
    // Nothing happens without permission, with more than 500 selected rows or when dropped outside
    // any row.
    if (!UACHasPerm(ucScheduler, true) || EventList->selectionModel()->selectedRows().size() > 500 ||
        !ATarget.isValid())
        return;
    QString group;
    int target = -1;
    TScheduleList &list = scheduler().Events();
    // Dropped on a group row, the events move into that group with target -1; dropped on an event,
    // they go to that event's list index and into its parent's group, if any.
    if (FModel->IsGroup(ATarget)) {
        group = FModel->GroupAt(ATarget);
    } else if (TSchedule *e = FModel->EventAt(ATarget); e && AMode != dmNowhere) {
        target = list.IndexOf(e);
        if (FModel->IsGroup(ATarget.parent()))
            group = FModel->GroupAt(ATarget.parent());
    } else {
        return; // rows built before a change of the list: nothing to drop on
    }
    QString error;
    // The pages are not rebuilt here, even on success: the posted notice does it after the drag.
    if (!DropEvents(list, SelectedEvents(), group, target, &error))
        MyMessageBox(error, QStringLiteral("Error"), MB_ICONERROR);
    // Every page is rebuilt once the drag has ended.
    PostNotice(this, TRebuildPages{});
}

bool TSchedulerFr::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == EventList && AEvent->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(AEvent);
        // The keypad flag is masked off, so Ctrl+U counts only when Ctrl is the sole modifier;
        // Delete is taken with any modifiers.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if (k->key() == Qt::Key_Delete) {
            DeleteSelected();
            return true;
        }
        if (k->key() == Qt::Key_U && mods == Qt::ControlModifier) {
            RunNow();
            return true;
        }
    }
    // All other keys and events go to the normal handling.
    return QWidget::eventFilter(AWatched, AEvent);
}

} // namespace orvanta::scheduler
