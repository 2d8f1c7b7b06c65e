// The main window's event-log list and status bar: the list's columns, colours, menus and double click;
// the status panels, their drawing and double clicks; the relay strip; the broadcast, stream-archive and
// statistics commands.

#include "mainwindow/ui/main_status_bar.h"

#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_onair_panel.h"

#include "audio/prelisten/prelisten.h"
#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/reports/main_log.h"
#include "services/broadcast/broadcast_services.h"
#include "services/broadcast/stream_archive.h"
#include "broadcast/ui/frm_stats.h"
#include "broadcast/ui/frm_streamarchive.h"
#include "controls/mz_virtual_trees.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_dialogs.h"
#include "core/ui/mz_forms.h"
#include "core/ui/separate_program_action.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_system.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/status/broadcast_switch.h"
#include "mainwindow/status/log_list.h"
#include "mainwindow/status/status_panels.h"
#include "mainwindow/ui/log_list_model.h"
#include "mainwindow/ui/pbh_statusbar.h"
#include "player/control/ov_mainplayer.h"
#include "player/ov_relay.h"
#include "services/remote/uac.h"
#include "services/settingsui/settings_windows.h"
#include "services/scheduler/scheduler_services.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// Unpacks a packed colour with red in the lowest byte, green in the next byte and blue in the
// third; the top byte is ignored. For example, 0x00FF8000 gives red 0x00, green 0x80 and blue
// 0xFF.
QColor qtColor(TColor AColor)
{
    return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

// Returns a copy of the base font that differs only in boldness. Measuring and drawing a text run
// both build their font this way, so widths agree.
QFont runFont(const QFont &ABase, bool ABold)
{
    QFont f = ABase;
    f.setBold(ABold);
    return f;
}

// The text is always replaced. A negative image index keeps the panel's current image, and the
// hint changes only when the state says it sets one, so a state can update just the text.
void applyPanelState(TpbhStatusPanel *APanel, const TPanelState &AState)
{
    APanel->setText(AState.Text);
    if (AState.ImageIndex >= 0)
        APanel->SetImageIndex(AState.ImageIndex);
    if (AState.SetsHint)
        APanel->setToolTip(AState.Hint);
}

// Keeps the relay strip across the top of the now-playing bar.
class TRelayStripPlacer : public QObject
{
public:
    // The placer is parented to the strip, so it is deleted with the strip. It places the strip
    // once right away so the first layout does not wait for a resize.
    TRelayStripPlacer(QWidget *ABar, QLabel *AStrip) : QObject(AStrip), FBar(ABar), FStrip(AStrip)
    {
        ABar->installEventFilter(this);
        place();
    }
    // Only resizes of the watched bar move the strip. Returning false lets the bar still handle
    // its own resize.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AWatched == FBar && AEvent->type() == QEvent::Resize)
            place();
        return false;
    }
    // The strip spans the bar's full width at its preferred height, pinned to the bar's top-left
    // corner.
    void place() { FStrip->setGeometry(0, 0, FBar->width(), FStrip->sizeHint().height()); }

private:
    QWidget *FBar;
    QLabel *FStrip;
};

} // namespace

// The relay timer is created here with a 200 ms period and is owned by the form. It is connected
// to its handler only in BuildStatusCommands, and nothing in this constructor starts it.
TMainStatusBar::TMainStatusBar(TForm1 &AForm) : FForm(AForm)
{
    tmrRelayStatus = new QTimer(&FForm);
    tmrRelayStatus->setObjectName(QStringLiteral("tmrRelayStatus"));
    tmrRelayStatus->setInterval(200);
}

// Adds one panel per definition, in definition order. Indexes such as spHint, spSilence and
// spListeners therefore address panels by their position in StatusPanelDefs, and reordering the
// definitions changes what each index reaches.
void TMainStatusBar::BuildStatusBar()
{
    StatusBar1 = new TpbhStatusBar(&FForm);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(ScaleToDPI(11));
    StatusBar1->setFont(f);
    StatusBar1->Images = StatusImages(ScaleToDPI(12));
    StatusBar1->SetColors(qtColor(clStatusPanel), qtColor(clStatusBorder));
    FForm.setStatusBar(StatusBar1);
    for (const TStatusPanelDef &d : StatusPanelDefs()) {
        TpbhStatusPanel *p = StatusBar1->AddPanel(d.Stretch);
        p->setText(QString::fromLatin1(d.Text));
        p->setToolTip(QString::fromLatin1(d.Hint));
        p->SetImageIndex(d.ImageIndex);
        p->SetBaseWidth(d.Width);
        p->SetFitText(d.FitText);
        p->OwnerDraw = d.OwnerDraw;
        p->setVisible(d.Visible);
    }
    // lbStatus0 is the hint panel itself, not a separate label.
    lbStatus0 = StatusBar1->Panel(spHint);
    lbStatus0->setObjectName(QStringLiteral("lbStatus0"));
    // The draw and measure callbacks both split the panel text into weighted runs. They must treat
    // the runs the same way, or fitted panels are sized differently from what is painted.
    StatusBar1->OnDrawPanel = [this](TpbhStatusPanel *APanel, QPainter &APainter, const QRect &ARect) {
        DrawStatusPanel(APanel, APainter, ARect);
    };
    StatusBar1->OnMeasurePanel = [this](const TpbhStatusPanel *APanel) {
        // The width is the sum of each run's advance in its own bold or regular font. For example,
        // a bold "Listeners:" and a regular " 12" are measured separately and added, just as
        // DrawStatusPanel advances x.
        int w = 0;
        for (const TTextRun &run : WeightedRuns(APanel->text()))
            w += QFontMetrics(runFont(StatusBar1->font(), run.Bold)).horizontalAdvance(run.Text);
        return w;
    };
    connect(StatusBar1, &TpbhStatusBar::PanelDblClick, this, [this](int APanel) { StatusBar1DblClick(APanel); });
}

// Builds the event-log list and its model, the row menu with the filter submenu and the header
// menu. It then attaches the main log, which also sets up the columns.
void TMainStatusBar::BuildEventLog(QWidget *AParent)
{
    auto *log = new TVirtualTreeLog(AParent);
    log->setObjectName(QStringLiteral("lvReport"));
    log->setAccessibleName(QStringLiteral("Event log"));
    log->setRootIsDecorated(false);
    log->setUniformRowHeights(true);
    log->setSelectionBehavior(QAbstractItemView::SelectRows);
    log->setSelectionMode(QAbstractItemView::ExtendedSelection);
    log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    log->header()->setSectionsMovable(true);
    log->header()->setFixedHeight(ScaleToDPI(23));
    lvReport = log;
    lvReport->setAccessibleName(QStringLiteral("Event log"));
    LogModel = new TLogListModel(&FForm);
    lvReport->setModel(LogModel);
    // New lines scroll into view while the list shows its end; a reader scrolled up stays where he is.
    auto atEnd = std::make_shared<bool>(true);
    connect(LogModel, &QAbstractItemModel::rowsAboutToBeInserted, this, [this, atEnd] {
        const QScrollBar *bar = lvReport->verticalScrollBar();
        *atEnd = bar->value() >= bar->maximum();
    });
    connect(LogModel, &QAbstractItemModel::rowsInserted, this, [this, atEnd] {
        if (*atEnd)
            lvReport->scrollToBottom();
    });
    // A model reset, such as attaching another log, always jumps to the end, whatever the earlier
    // position.
    connect(LogModel, &QAbstractItemModel::modelReset, lvReport, &QAbstractItemView::scrollToBottom);

    LogMenu = new QMenu(lvReport);
    LogMenu->setObjectName(QStringLiteral("LogMenu"));
    Copy1 = LogMenu->addAction(QStringLiteral("Copy"));
    Copy1->setObjectName(QStringLiteral("Copy1"));
    connect(Copy1, &QAction::triggered, this, [this] { LogCopyClick(); });
    Showlogentries1 = LogMenu->addMenu(QStringLiteral("Show log entries"));
    Showlogentries1->setObjectName(QStringLiteral("Showlogentries1"));
    // The group is exclusive, so one filter entry is checked at a time. The first item starts
    // checked until AttachEventLog marks the entry that matches the log's filter.
    auto *group = new QActionGroup(Showlogentries1);
    group->setExclusive(true);
    for (std::size_t i = 0; i < LogFilterItems().size(); ++i) {
        const TLogFilterItem &item = LogFilterItems()[i];
        QAction *a = Showlogentries1->addAction(QString::fromLatin1(item.Caption));
        a->setObjectName(QLatin1String(item.Name));
        a->setCheckable(true);
        a->setChecked(i == 0);
        group->addAction(a);
        // LogFilterActions is filled in LogFilterItems order, which assumes the array has a slot
        // for every filter item.
        LogFilterActions[i] = a;
        // The filter value is captured by copy. With no log attached, a click changes only the
        // check mark.
        connect(a, &QAction::triggered, this, [this, f = item.Filter] {
            if (TMainLog *l = LogModel->Log())
                l->SetFilter(f);
        });
    }
    Openfilelocation1 = LogMenu->addAction(QStringLiteral("Open file location"));
    Openfilelocation1->setObjectName(QStringLiteral("Openfilelocation1"));
    connect(Openfilelocation1, &QAction::triggered, this, [this] { LogOpenFileLocationClick(); });
    CueBench1 = LogMenu->addAction(QStringLiteral("Cue Bench..."));
    CueBench1->setObjectName(QStringLiteral("CueBench1"));
    connect(CueBench1, &QAction::triggered, this, [this] { LogCueBenchClick(); });
    connect(LogMenu, &QMenu::aboutToShow, this, [this] { LogMenuPopup(); });
    lvReport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvReport, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        // A right click selects the row under the pointer first.
        const QModelIndex at = lvReport->indexAt(APos);
        // The row under the pointer becomes current only when it is not already selected. A right
        // click inside a multi-row selection therefore keeps that selection for Copy and the file
        // commands.
        if (at.isValid() && !lvReport->selectionModel()->isRowSelected(at.row(), QModelIndex()))
            lvReport->setCurrentIndex(at);
        // The requested position is in viewport coordinates for an item view, which is why it is
        // mapped through the viewport and not the list.
        LogMenu->popup(lvReport->viewport()->mapToGlobal(APos));
    });
    connect(lvReport, &QAbstractItemView::doubleClicked, this, [this] { lvReportDblClick(); });

    pmReportHeader = new QMenu(lvReport);
    pmReportHeader->setObjectName(QStringLiteral("pmReportHeader"));
    Columns1 = pmReportHeader->addAction(QStringLiteral("Columns..."));
    Columns1->setObjectName(QStringLiteral("Columns1"));
    connect(Columns1, &QAction::triggered, this, [this] { ShowReportColumns(); });
    lvReport->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvReport->header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmReportHeader->popup(lvReport->header()->mapToGlobal(APos)); });

    AttachEventLog(orvanta::MainLog());
}

// This may run again with another log or with null. The model is switched first so the header's
// column count reflects the new log before the column definitions are applied.
void TMainStatusBar::AttachEventLog(TMainLog *ALog)
{
    LogModel->SetLog(ALog);
    QHeaderView *h = lvReport->header();
    h->setStretchLastSection(false);
    // Without a log the list has no columns.
    for (int c = 0; c < qMin<int>(lcCount, h->count()); ++c) {
        const TLogColumnDef &d = LogColumnDefs()[std::size_t(c)];
        // A zero width keeps the current width. Hidden columns follow the definition, the spare
        // column stretches and the others stay user-resizable. Stretch-last was turned off above
        // so that only the spare column stretches.
        if (d.Width > 0)
            lvReport->setColumnWidth(c, ScaleToDPI(d.Width));
        lvReport->setColumnHidden(c, !d.Visible);
        h->setSectionResizeMode(c, d.Spare ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
    // Checks the menu entry whose filter equals the log's current filter, matched by object name,
    // so the menu reflects a filter set elsewhere. With a null log the check marks are left as
    // they were.
    if (ALog)
        for (const TLogFilterItem &item : LogFilterItems())
            if (item.Filter == ALog->Filter())
                for (QAction *a : LogFilterActions)
                    if (a && a->objectName() == QLatin1String(item.Name))
                        a->setChecked(true);
}

// Needs FForm.OnAir->NPBar, the toolbar buttons and ShellMenus->mnTools to exist already. It
// builds the relay strip over the now-playing bar, the broadcast, archive and statistics buttons,
// and two Tools entries.
void TMainStatusBar::BuildStatusCommands()
{
    lbRelayStatus = new QLabel(FForm.OnAir->NPBar);
    lbRelayStatus->setObjectName(QStringLiteral("lbRelayStatus"));
    lbRelayStatus->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(ScaleToDPI(12));
    f.setBold(true);
    lbRelayStatus->setFont(f);
    lbRelayStatus->setAutoFillBackground(true);
    QPalette p = lbRelayStatus->palette();
    p.setColor(QPalette::Window, qtColor(clRelayStrip));
    p.setColor(QPalette::WindowText, Qt::white);
    lbRelayStatus->setPalette(p);
    // The strip stays hidden until the relay timer finds text that RelayStripVisible accepts.
    lbRelayStatus->setVisible(false);
    // The placer is owned by the strip through its parent, so the bare new is not lost.
    new TRelayStripPlacer(FForm.OnAir->NPBar, lbRelayStatus);
    pmRelay = new QMenu(lbRelayStatus);
    pmRelay->setObjectName(QStringLiteral("pmRelay"));
    Stoprelaying1 = pmRelay->addAction(QStringLiteral("Stop relaying"));
    Stoprelaying1->setObjectName(QStringLiteral("Stoprelaying1"));
    // Stopping the relay does not depend on this object, so the handler captures nothing.
    connect(Stoprelaying1, &QAction::triggered, this, [] { StopRelay(true); });
    lbRelayStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbRelayStatus, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmRelay->popup(lbRelayStatus->mapToGlobal(APos)); });
    // This only connects the timer; starting it is not done here.
    connect(tmrRelayStatus, &QTimer::timeout, this, [this] { tmrRelayStatusTimer(); });

    FForm.tbStreamArchive->setToolTip(QStringLiteral("Stream Archive"));
    connect(FForm.tbStreamArchive, &QToolButton::clicked, this, [this] { tbStreamArchiveClick(); });
    btn1 = new QToolButton(FForm.ToolBar1);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setText(QStringLiteral("Stats"));
    btn1->setToolTip(QStringLiteral("Broadcasting stats"));
    FForm.ToolBar1->addWidget(btn1);
    connect(btn1, &QToolButton::clicked, this, [this] { ShowBroadcastStatsClick(); });
    FForm.tbBroadcastOn->setToolTip(QStringLiteral("Broadcasting"));
    FForm.tbBroadcastOn->setText(QStringLiteral("Broadcast (on/off)"));
    FForm.tbBroadcastOn->setProperty("ImageIndex", 19);
    connect(FForm.tbBroadcastOn, &QToolButton::clicked, this, [this] { tbBroadcastOnClick(); });

    // Both entries are appended to the end of Tools, after whatever the menu holds when this runs.
    Broadcastingstatistics1 = FForm.ShellMenus->mnTools->addAction(QStringLiteral("Broadcasting statistics..."));
    Broadcastingstatistics1->setObjectName(QStringLiteral("Broadcastingstatistics1"));
    connect(Broadcastingstatistics1, &QAction::triggered, this, [this] { ShowBroadcastStatsClick(); });
    Streamarchive1 = FForm.ShellMenus->mnTools->addAction(QStringLiteral("Stream archive"));
    Streamarchive1->setObjectName(QStringLiteral("Streamarchive1"));
    Streamarchive1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(Streamarchive1, &QAction::triggered, this, [this] { Streamarchive1Click(); });
}

// With extended selection, returns the entry of the lowest selected row regardless of click order;
// rows 7, 3 and 5 give row 3. Returns null when there is no selection model or nothing is
// selected.
const TMainLogEntry *TMainStatusBar::SelectedLogEntry() const
{
    const QModelIndexList rows = lvReport->selectionModel() ? lvReport->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return nullptr;
    int first = rows.first().row();
    for (const QModelIndex &i : rows)
        first = qMin(first, i.row());
    return LogModel->Entry(first);
}

// Runs just before the menu shows, so the file commands appear only for the entry selected at that
// moment. The Cue Bench action is refreshed as a separate-program action each time.
void TMainStatusBar::LogMenuPopup()
{
    const bool visible = LogFileCommandsVisible(SelectedLogEntry());
    Openfilelocation1->setVisible(visible);
    CueBench1->setVisible(visible);
    orvanta::UpdateSeparateProgramAction(CueBench1, QStringLiteral("CueBench"), QStringLiteral("Cue Bench"));
}

// Copies only the event text of the first selected entry, not every selected row.
void TMainStatusBar::LogCopyClick()
{
    if (const TMainLogEntry *e = SelectedLogEntry())
        QApplication::clipboard()->setText(e->Event);
}

// Entries without a file name do nothing. A failure shows the error text that ShowFileInExplorer
// returned.
void TMainStatusBar::LogOpenFileLocationClick()
{
    const TMainLogEntry *e = SelectedLogEntry();
    if (!e || e->Filename.isEmpty())
        return;
    QString error;
    if (!ShowFileInExplorer(e->Filename, &error))
        MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
}

void TMainStatusBar::LogCueBenchClick()
{
    const TMainLogEntry *e = SelectedLogEntry();
    // Needs a file name and the playlist-editing right before Cue Bench is launched.
    if (!e || e->Filename.isEmpty() || !UACHasPerm(ucEditPlaylist, true))
        return;
    FForm.LaunchCueBench(e->Filename);
}

void TMainStatusBar::lvReportDblClick()
{
    // LogDoubleClickAction decides from the entry and the data folder what a double click does. A
    // set OpenWithShell or PrelistenFile takes precedence over the desktop opener or the prelisten
    // window.
    const TLogOpenAction a = LogDoubleClickAction(SelectedLogEntry(), DataFolder);
    switch (a.Kind) {
    case TLogOpenAction::None:
        break;
    case TLogOpenAction::OpenWithShell:
        if (FForm.ShellMenus->OpenWithShell)
            FForm.ShellMenus->OpenWithShell(QUrl::fromLocalFile(a.FileName));
        else
            OpenWithDesktop(QUrl::fromLocalFile(a.FileName));
        break;
    case TLogOpenAction::Prelisten:
        if (PrelistenFile) {
            PrelistenFile(a.FileName);
            break;
        }
        // Exceptions from the prelisten window are shown in an error box instead of leaving the
        // slot.
        try {
            ShowPrelisten(a.FileName, nullptr);
        } catch (const std::exception &ex) {
            MyMessageBox(QString::fromUtf8(ex.what()), QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        }
        break;
    }
}

void TMainStatusBar::ShowReportColumns()
{
    if (ISettingsWindows *w = orvanta::SettingsWindows())
        w->ShowReportColumns(*lvReport, &FForm);
}

// Draws the runs left to right from a 2-pixel inset, with each baseline at top + 2 + that font's
// ascent. x advances by each run's width, matching the measure callback.
void TMainStatusBar::DrawStatusPanel(TpbhStatusPanel *APanel, QPainter &APainter, const QRect &ARect)
{
    APainter.setPen(StatusBar1->TextColor());
    int x = ARect.left() + 2;
    const int y = ARect.top() + 2;
    for (const TTextRun &run : WeightedRuns(APanel->text())) {
        APainter.setFont(runFont(StatusBar1->font(), run.Bold));
        const QFontMetrics fm(APainter.font());
        APainter.drawText(QPoint(x, y + fm.ascent()), run.Text);
        x += fm.horizontalAdvance(run.Text);
    }
}

// The listeners panel opens the statistics. The silence and schedule panels each need a right, and
// a refused right returns before the caption is refreshed. Other panels ignore double clicks.
void TMainStatusBar::StatusBar1DblClick(int APanel)
{
    switch (APanel) {
    case spListeners:
        ShowBroadcastStatsClick();
        break;
    case spSilence:
        if (!Profile || !UACHasPerm(ucSettings, true))
            return;
        // The flag is flipped in the profile first, and then the detector and caption are
        // refreshed so both agree with it.
        Profile->QOn = !Profile->QOn;
        UpdateSilenceDetector();
        FForm.UpdateCaption();
        break;
    case spSchedule:
        if (!UACHasPerm(ucScheduler, true))
            return;
        // NextSchedulerState picks the state that follows the current one. Without scheduler
        // services only the caption is refreshed.
        if (ISchedulerServices *s = orvanta::SchedulerServices())
            s->SetSchedulerOn(NextSchedulerState(s->SchedulerOn()));
        FForm.UpdateCaption();
        break;
    default:
        break;
    }
}

void TMainStatusBar::UpdateSwitchPanels()
{
    // Does nothing before BuildStatusBar. The silence panel is updated only while a profile
    // exists.
    if (!StatusBar1)
        return;
    if (Profile)
        applyPanelState(StatusBar1->Panel(spSilence),
                        SilencePanel(LangStrings[5], Profile->QOn, LangStrings[7], LangStrings[8]));
    // Without a scheduler the panel shows it off.
    const ISchedulerServices *s = orvanta::SchedulerServices();
    applyPanelState(StatusBar1->Panel(spSchedule),
                    SchedulePanel(FForm.ScheduleItemCaption(), s ? s->SchedulerOn() : sosOff, s && s->IsSchedulerManual(),
                                  LangStrings[7], LangStrings[8]));
    // The listeners panel is hidden when there is no PlayerIni or broadcasting is disabled.
    StatusBar1->Panel(spListeners)->setVisible(PlayerIni && PlayerIni->bEnableBroadcast);
}

void TMainStatusBar::UpdateTimedPanels()
{
    if (!StatusBar1)
        return;
    // Missing broadcast services count as 0 listeners and 0 peak.
    TpbhStatusPanel *listeners = StatusBar1->Panel(spListeners);
    IBroadcastServices *b = orvanta::BroadcastServices();
    listeners->setText(ListenerPanelText(LangStrings[39], b ? b->GetTotalListeners() : 0, LangStrings[40],
                                         b ? b->GetPeakListeners() : 0));
    // Asks the layout to measure the panel again, since the listener text width changes.
    listeners->updateGeometry();
    const IStreamArchive *archive = orvanta::StreamArchive();
    const bool recording = archive && archive->GetArchiveState();
    // While recording, the elapsed value is TickCount64 minus the recording start; otherwise it is
    // 0.
    const TPanelState rec = RecordingPanel(recording, recording ? TickCount64() - archive->GetRecordingStarted() : 0);
    TpbhStatusPanel *recPanel = StatusBar1->Panel(spRecording);
    recPanel->setVisible(rec.Visible);
    if (rec.Visible)
        recPanel->setText(rec.Text);
    // The DTMF panel is touched only when a source is set; otherwise it keeps the visibility from
    // its definition.
    if (DtmfPanelSource) {
        const TPanelState dtmf = DtmfPanel(DtmfPanelSource());
        applyPanelState(StatusBar1->Panel(spDtmf), dtmf);
        StatusBar1->Panel(spDtmf)->setVisible(dtmf.Visible);
    }
}

// The text is set only when it changes, so the 200 ms ticks do not relayout needlessly. raise
// keeps the visible strip above the bar's other children it overlaps.
void TMainStatusBar::tmrRelayStatusTimer()
{
    const QString text = GetRelayStatusText();
    if (lbRelayStatus->text() != text)
        lbRelayStatus->setText(text);
    lbRelayStatus->setVisible(RelayStripVisible(text));
    if (lbRelayStatus->isVisible())
        lbRelayStatus->raise();
}

void TMainStatusBar::tbBroadcastOnClick()
{
    // Without the right or settings, the button is reset to the stored state, because the click
    // has already toggled it.
    if (!UACHasPerm(ucSettings, true) || !PlayerIni) {
        FForm.tbBroadcastOn->setChecked(PlayerIni && PlayerIni->bEnableBroadcast);
        return;
    }
    // The question counts as accepted only when the answer is Yes.
    const auto ask = [](const QString &AText) {
        return MyMessageBox(AText, QStringLiteral("Broadcast"), orvanta::MB_YESNO | orvanta::MB_ICONQUESTION)
               == orvanta::IDYES;
    };
    ToggleBroadcasting(*PlayerIni, orvanta::BroadcastServices(), ask, LangStrings[63], LangStrings[31]);
    // The click toggled the button; it shows the real state.
    FForm.tbBroadcastOn->setChecked(PlayerIni->bEnableBroadcast);
    FForm.UpdateCaption();
}

// A set RunStreamArchiveDialog replaces the modal dialog. Either way, the result is true only when
// the dialog is accepted.
bool TMainStatusBar::StreamArchiveDialog(bool AOverride)
{
    if (RunStreamArchiveDialog)
        return RunStreamArchiveDialog(AOverride);
    TStreamArchiveFrm d(&FForm);
    d.OverrideSAState = AOverride;
    return d.exec() == QDialog::Accepted;
}

void TMainStatusBar::tbStreamArchiveClick()
{
    // The recording state is read from the button's image index. The button is refreshed
    // afterwards even when the right is refused, so a toggled look is undone.
    if (UACHasPerm(ucSettings, true) && PlayerIni)
        StreamArchiveButtonClick(FForm.tbStreamArchive->property("ImageIndex").toInt() == iiArchiveRecording, *PlayerIni,
                                 orvanta::StreamArchive(), [this](bool AOverride) { return StreamArchiveDialog(AOverride); });
    FForm.UpdateStreamArchiveButton();
}

void TMainStatusBar::Streamarchive1Click()
{
    // Same flow as the toolbar button, but StreamArchiveMenuClick receives no recording state from
    // the button.
    if (UACHasPerm(ucSettings, true) && PlayerIni)
        StreamArchiveMenuClick(*PlayerIni, orvanta::StreamArchive(),
                               [this](bool AOverride) { return StreamArchiveDialog(AOverride); });
    FForm.UpdateStreamArchiveButton();
}

void TMainStatusBar::ShowBroadcastStatsClick()
{
    // When the broadcast services are not installed, the statistics get a null database; PlayerIni
    // is passed as it is, even when null.
    TBroadcastServices *services = orvanta::InstalledBroadcastServices();
    ShowBroadcastStats(PlayerIni, services ? services->StatsDatabase() : nullptr, &FForm);
}
