/*
 * Shows one playlist in a tree over an item model, with a search pane, an item menu and a
 * column-header menu; every frame sits in a file-wide registry. The selection belongs to the
 * IPlaylistFrame. PullSelection copies its selected and focused rows into the view, and
 * PushSelection hands the view's selection out through OnSelectionPush. FApplying and FPushing
 * keep those two from feeding each other. RefreshView reloads the model while keeping the scroll
 * offset, and reruns start times and duplicate marks only when the playlist's change stamp or row
 * count has moved. Init binds the playlist's callbacks and applies translation and the profile;
 * the destructor unbinds them.
 */
#include "frames/ui/fr_playlist.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "audio/prelisten/prelisten.h"
#include "controls/color_ref.h"
#include "controls/dpi_scale.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_treecolumns.h"
#include "core/ui/com_settings_ui.h"
#include "core/ui/com_translate.h"
#include "core/ui/separate_program_action.h"
#include "core/items/ov_specialitems.h"
#include "core/util/mz_system.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/playlist/item_commands.h"
#include "frames/playlist/item_menu_state.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/playlist/playlist_marks.h"
#include "frames/playlist/playlist_search.h"
#include "frames/playlist/start_times.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/frm_encprogress.h"
#include "frames/ui/frm_playlistcolumns.h"
#include "frames/ui/frm_setstarttime.h"
#include "frames/ui/playlist_item_model.h"
#include "frames/ui/playlist_item_tools.h"
#include "frames/ui/playlist_row_delegate.h"
#include "frames/ui/playlist_segue.h"
#include "frames/ui/playlist_tree.h"
#include "services/remote/uac.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using namespace orvanta::playlistview;

namespace {

QList<TPlaylistFr *> &registry()
{
    // A function-local static that constructors append to and the destructor removes from. Frames,
    // GetFrame, ActiveFrame and SetItemHeight all go through it.
    static QList<TPlaylistFr *> frames;
    return frames;
}

QToolButton *searchButton(QWidget *AParent, const char *AName, Qt::ArrowType AArrow, const QString &AText)
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setAutoRaise(true);
    // An arrow button shows only its arrow; with NoArrow the text is shown instead.
    if (AArrow != Qt::NoArrow)
        b->setArrowType(AArrow);
    else
        b->setText(AText);
    return b;
}

} // namespace

TPlaylistFr::TPlaylistFr(QWidget *AParent, IPlaylistFrame &AFrame)
    : QWidget(AParent)
    , FFrame(AFrame)
    , FEditor(orvanta::CreatePlaylistEditor(AFrame))
    , FSearch(std::make_unique<TPlaylistSearch>(*AFrame.Playlist()))
{
    setObjectName(QStringLiteral("PlaylistFr"));
    setProperty("orvantaFrame", true);
    registry().append(this);
    // The model, the search and the editor all work on the playlist of the same IPlaylistFrame.
    // FEditor may be null, in which case editing commands and row drags are refused.
    FModel = new TPlaylistItemModel(*AFrame.Playlist(), this);
    FLV = new TPlaylistTree(this);
    FLV->setObjectName(QStringLiteral("FLV"));
    FLV->setAccessibleName(QStringLiteral("Playlist"));
    FLV->setModel(FModel);
    FDelegate = new TPlaylistRowDelegate(*FModel, *FSearch, this);
    FLV->setItemDelegate(FDelegate);
    FLV->RowDelegate = FDelegate;
    FLV->EditorOf = [this] { return FEditor.get(); };
    FLV->setRootIsDecorated(false);
    FLV->setIndentation(0);
    FLV->setUniformRowHeights(true);
    FLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLV->setAllColumnsShowFocus(true);
    FLV->setMouseTracking(true);
    FLV->setFrameShape(QFrame::NoFrame);
    FLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLV->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = FLV->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->setMinimumHeight(orvanta::scaleToDpi(27, this));
    FApplying = true;
    // Display positions go in rising order so that each move lands where the table says.
    QVector<int> byPosition(ColumnCount);
    // byPosition maps each display position to its logical column; the defaults' positions are
    // expected to be a permutation of 0..ColumnCount-1. For example, positions 2,0,1 for columns
    // 0,1,2 give byPosition {1,2,0}. Column 1 moves to slot 0, column 2 to slot 1, and column 0
    // ends at slot 2.
    for (int c = 0; c < ColumnCount; ++c)
        byPosition[ColumnDefault(c).Position] = c;
    for (int pos = 0; pos < ColumnCount; ++pos)
        header->moveSection(header->visualIndex(byPosition[pos]), pos);
    for (int c = 0; c < ColumnCount; ++c) {
        header->resizeSection(c, ColumnDefault(c).Width);
        header->setSectionHidden(c, !ColumnDefault(c).Shown);
    }
    FApplying = false;
    UpdateMainColumn();
    FLV->SetInternalDrag(true);
    // Each drag start asks the editor whether rows may be dragged. RowsMoved is set only when the
    // editor really moved the rows.
    FLV->OnIntDragAllow = [this](TMzVirtualTree *, bool &AAllow) { AAllow = FEditor && FEditor->CanDragRows(); };
    FLV->OnIntDragging = [this](TMzVirtualTree *, const QModelIndex &ASource, const QModelIndex &ATarget) {
        if (FEditor && FEditor->DragRows(ASource.row(), ATarget.row()))
            FLV->RowsMoved = true;
    };
    FLV->OnIntDragDone = [](TMzVirtualTree *) {};
    // A finished row drag pulls the selection back from the frame, because the editor has moved
    // rows in the playlist underneath the view.
    FLV->OnRowsDragged = [this] { PullSelection(); };
    // A mouse press lifts PauseSelChange, so selection notices run again.
    FLV->OnMouseDown = [this] { PauseSelChange = false; };
    FLV->OnAltClick = [this] { mPrelisten->trigger(); };

    tmrStartTime = new QTimer(this);
    tmrStartTime->setObjectName(QStringLiteral("tmrStartTime"));
    tmrStartTime->setInterval(1000);
    connect(tmrStartTime, &QTimer::timeout, this, [this] { ContinuousTick(); });
    tmrSelChange = new QTimer(this);
    tmrSelChange->setObjectName(QStringLiteral("tmrSelChange"));
    // A single-shot timer that each SelectionNotice restarts. A burst of changes therefore yields
    // one OnSelectionChange call, 50 ms after the last change. For example, arrow presses 30 ms
    // apart fire once, after the last of them.
    tmrSelChange->setInterval(50);
    tmrSelChange->setSingleShot(true);
    connect(tmrSelChange, &QTimer::timeout, this, [this] {
        if (OnSelectionChange)
            OnSelectionChange(this);
    });

    BuildSearchPane();
    BuildMenus();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FLV);
    layout->addWidget(pnSearch);
    setFocusProxy(FLV);

    // Both selection and current-row changes are pushed out; PushSelection drops those that happen
    // under FApplying.
    connect(FLV->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { PushSelection(); });
    connect(FLV->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { PushSelection(); });
    connect(FLV, &QAbstractItemView::clicked, this, [this](const QModelIndex &AIndex) {
        if (FLV->isVisible() && FLV->isEnabled())
            FLV->setFocus();
        // A click on an action column runs that column's command through ColumnClicked.
        ColumnClicked(AIndex.column());
    });
    connect(FLV, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        FLastClickedColumn = AIndex.column();
        // A double click on an action column has already run that column's command on its first
        // click, so it does not also reach OnPlaylistDoubleClick.
        if (FLastClickedColumn == colInsertStop || FLastClickedColumn == colPrelisten
            || FLastClickedColumn == colDelete || FLastClickedColumn == colPlay)
            return;
        if (OnPlaylistDoubleClick)
            OnPlaylistDoubleClick(this);
    });
    connect(FLV, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        // The hook runs before the popup, and aboutToShow then runs UpdateItemMenu. The menu's
        // state therefore reflects whatever the hook changed.
        if (OnPrepareMenu)
            OnPrepareMenu(this);
        PlaylistMenu->popup(FLV->viewport()->mapToGlobal(APos));
    });
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &APos) { pmPlaylistHeader->popup(header->mapToGlobal(APos)); });
    connect(header, &QHeaderView::sectionClicked, this, [this](int AColumn) { HeaderClick(AColumn, true); });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        // Moves made by the frame itself, under FApplying, neither recompute the main column here
        // nor announce a change.
        if (FApplying)
            return;
        // A moved section can change which column is first visible, and that column is the main
        // one.
        UpdateMainColumn();
        if (OnColumnsChange)
            OnColumnsChange(this);
    });
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!FApplying && OnColumnsChange)
            OnColumnsChange(this);
    });
    // The header viewport gets clicks on its empty area and middle clicks. The list gets shortcuts
    // and keys, its viewport gets tooltips.
    header->viewport()->installEventFilter(this);
    FLV->installEventFilter(this);
    FLV->viewport()->installEventFilter(this);
    // Seeded here so that a later non-forced refresh counts only changes made after construction.
    FLastChanged = Playlist()->LastChanged();
    PullSelection();
}

TPlaylistFr::~TPlaylistFr()
{
    registry().removeAll(this);
    TPlaylist *pl = Playlist();
    // The four callbacks BindPlaylistEvents installed capture this frame, so they are cleared
    // before it goes.
    pl->OnTrackInfoUpdated = nullptr;
    pl->OnCurrentTrackChanged = nullptr;
    pl->OnPlaylistUpdated = nullptr;
    pl->OnTracksInfoLoaded = nullptr;
    // The view is destroyed after this body runs. Disconnecting keeps its selection changes from
    // calling PushSelection on a frame that is already destroyed.
    FLV->selectionModel()->disconnect(this);
}

TPlaylist *TPlaylistFr::Playlist() const
{
    return FFrame.Playlist();
}

void TPlaylistFr::BuildSearchPane()
{
    pnSearch = new QWidget(this);
    pnSearch->setObjectName(QStringLiteral("pnSearch"));
    // The pane is hidden until ShowSearchPane, and its height scales with the screen's DPI.
    pnSearch->setFixedHeight(orvanta::scaleToDpi(25, this));
    edSearch = new QLineEdit(pnSearch);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setMaximumWidth(orvanta::scaleToDpi(200, this));
    btSearchDown = searchButton(pnSearch, "btSearchDown", Qt::DownArrow, QString());
    btSearchUp = searchButton(pnSearch, "btSearchUp", Qt::UpArrow, QString());
    lbPlaylistSearch = new QLabel(pnSearch);
    lbPlaylistSearch->setObjectName(QStringLiteral("lbPlaylistSearch"));
    btStopSearch = searchButton(pnSearch, "btStopSearch", Qt::NoArrow, QStringLiteral("\u2715"));
    auto *row = new QHBoxLayout(pnSearch);
    row->setContentsMargins(2, 1, 2, 1);
    row->addWidget(edSearch);
    row->addWidget(btSearchDown);
    row->addWidget(btSearchUp);
    row->addWidget(lbPlaylistSearch, 1);
    row->addWidget(btStopSearch);
    pnSearch->hide();
    // Each keystroke searches in text-changed mode. Return, Enter and Escape in the box are
    // handled by the event filter.
    connect(edSearch, &QLineEdit::textChanged, this, [this] { DoSearch(TPlaylistSearch::smTextChanged); });
    connect(btSearchDown, &QToolButton::clicked, this, [this] { DoSearch(TPlaylistSearch::smNext); });
    connect(btSearchUp, &QToolButton::clicked, this, [this] { DoSearch(TPlaylistSearch::smPrevious); });
    connect(btStopSearch, &QToolButton::clicked, this, [this] { HideSearchPane(); });
    edSearch->installEventFilter(this);
}

void TPlaylistFr::BuildMenus()
{
    PlaylistMenu = new QMenu(this);
    PlaylistMenu->setObjectName(QStringLiteral("PlaylistMenu"));
    // The hints say why a command of a separate program is greyed.
    PlaylistMenu->setToolTipsVisible(true);
    mPrelisten = PlaylistMenu->addAction(QStringLiteral("Prelisten"));
    mPrelisten->setObjectName(QStringLiteral("mPrelisten"));
    connect(mPrelisten, &QAction::triggered, this, [this] { Prelisten(); });
    PlaylistMenu->addSeparator();
    auto add = [this](const char *AName, const QString &AText, IPlaylistEditor::TCommand ACommand) {
        QAction *a = PlaylistMenu->addAction(AText);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, [this, ACommand] { RunEditor(ACommand); });
        return a;
    };
    // The editor commands go through RunEditor. Without an editor they are disabled, and nothing
    // in this file enables them again.
    Cut1 = add("Cut1", QStringLiteral("Cut"), IPlaylistEditor::TCommand::Cut);
    Copy1 = add("Copy1", QStringLiteral("Copy"), IPlaylistEditor::TCommand::Copy);
    Paste1 = add("Paste1", QStringLiteral("Paste"), IPlaylistEditor::TCommand::Paste);
    mDelete = add("mDelete", QStringLiteral("Delete"), IPlaylistEditor::TCommand::Delete);
    DeleteAll1 = add("DeleteAll1", QStringLiteral("Delete all"), IPlaylistEditor::TCommand::DeleteAll);
    PlaylistMenu->addSeparator();
    Calculatestarttime1 = PlaylistMenu->addAction(QStringLiteral("Calculate start time..."));
    Calculatestarttime1->setObjectName(QStringLiteral("Calculatestarttime1"));
    connect(Calculatestarttime1, &QAction::triggered, this, [this] { CalculateStartTime(); });
    for (QAction *a : {Cut1, Copy1, Paste1, mDelete, DeleteAll1})
        a->setEnabled(FEditor != nullptr);
    BuildItemCommands();

    pmPlaylistHeader = new QMenu(this);
    pmPlaylistHeader->setObjectName(QStringLiteral("pmPlaylistHeader"));
    Columns1 = pmPlaylistHeader->addAction(QStringLiteral("Columns..."));
    Columns1->setObjectName(QStringLiteral("Columns1"));
    connect(Columns1, &QAction::triggered, this, [this] {
        // The permission check comes first. FApplying stays raised while the dialog edits the
        // header, so its individual moves and resizes announce nothing. An accepted dialog gives
        // one main-column update and one change notice.
        if (!UACHasPerm(ucPlaylistLayout, true))
            return;
        FApplying = true;
        const int result = TPlaylistColumnsFrm::ShowForm(*FLV, this);
        FApplying = false;
        if (result == QDialog::Accepted) {
            UpdateMainColumn();
            if (OnColumnsChange)
                OnColumnsChange(this);
        }
    });
}

void TPlaylistFr::BuildItemCommands()
{
    using namespace orvanta::playlistview;
    // The item commands' shortcuts are matched by ItemShortcut and run from the event filter while
    // the list has the focus.
    mPrelisten->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    auto add = [this](QMenu *AMenu, const char *AName, const QString &AText, std::function<void()> ARun) {
        QAction *a = AMenu->addAction(AText);
        a->setObjectName(QString::fromLatin1(AName));
        connect(a, &QAction::triggered, this, std::move(ARun));
        return a;
    };
    CueBench1 = add(PlaylistMenu, "CueBench1", QStringLiteral("Cue Bench..."), [this] {
        const QVector<int> rows = FFrame.SelectedRows();
        if (!OnCueBench || rows.isEmpty() || !UACHasPerm(ucEditPlaylist, true))
            return;
        TPlaylist *pl = Playlist();
        const TPlaylistItem *item = pl->GetPlaylistItem(rows.first());
        QString name = item->FN;
        // For a track-list item, the name becomes the playing file when the item is the current
        // track of the player's current list. Otherwise it becomes the track list's next track for
        // that name. An empty name calls nothing.
        if (IsTrackListItem(name)) {
            TPlaylistPlayer *p = pl->Playback();
            if (p && p->CurrentPlaylist() == pl && pl->CurrentTrack() == item)
                name = item->T.Filename;
            else if (p && p->TrackList())
                name = p->TrackList()->GetNextTrack(name, false, false);
        }
        if (!name.isEmpty())
            OnCueBench(name);
    });
    CueBench1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_1));
    // The segue actions are added to the menu here, after Cue Bench, so they appear in that place.
    Segue = new TPlaylistSegue(*this, *PlaylistMenu);
    RemoveCustomCrossfade1 = add(PlaylistMenu, "RemoveCustomCrossfade1", QStringLiteral("Remove Custom Crossfade"), [this] {
        if (!UACHasPerm(ucEditPlaylist, true))
            return;
        RemoveCustomCrossfade(*Playlist(), FFrame.SelectedRows());
        FLV->viewport()->update();
    });
    Expandplaylist1 = add(PlaylistMenu, "Expandplaylist1", QStringLiteral("Expand playlist"), [this] {
        const QVector<int> rows = FFrame.SelectedRows();
        if (rows.isEmpty())
            return;
        ExpandPlaylistItem(*Playlist(), rows.first());
        RefreshView(true);
    });
    miTools1 = PlaylistMenu->addMenu(QStringLiteral("Tools"));
    miTools1->setObjectName(QStringLiteral("miTools1"));
    mConvert = add(miTools1, "mConvert", QStringLiteral("Convert file..."), [this] {
        QStringList files;
        // Collects the file name of every selected row, in the order the frame reports them.
        for (const int row : FFrame.SelectedRows())
            files << Playlist()->GetPlaylistItem(row)->FN;
        if (!files.isEmpty())
            ConvertFiles(this, files);
    });
    Opencontainingfolder1 = add(miTools1, "Opencontainingfolder1", QStringLiteral("Open File Location"), [this] {
        const QVector<int> rows = FFrame.SelectedRows();
        if (rows.isEmpty())
            return;
        QString name = Playlist()->GetPlaylistItem(rows.first())->FN;
        // When the playback has a track list, the item's name first goes through PeekNextTrack. A
        // failure shows the message that ShowFileInExplorer filled in.
        if (TPlaylistPlayer *p = Playlist()->Playback(); p && p->TrackList())
            name = p->TrackList()->PeekNextTrack(name);
        QString error;
        if (!ShowFileInExplorer(name, &error))
            MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    });
    ItemTools = new TPlaylistItemTools(*this, *PlaylistMenu, *miTools1, Opencontainingfolder1);
    PlaylistMenu->addSeparator();
    Addtoplaybackqueue1 = add(PlaylistMenu, "Addtoplaybackqueue1", QStringLiteral("Add to playback queue"), [this] {
        TPlaylistPlayer *p = Playlist()->Playback();
        const int row = FFrame.FocusedRow();
        // Queue add and remove use the focused row, not the selection. Add also skips items that
        // are not playable.
        if (!p || !p->PlaybackQueue() || row < 0 || row >= Playlist()->Count()
            || !Playlist()->GetPlaylistItem(row)->Playable())
            return;
        p->PlaybackQueue()->Add(Playlist(), Playlist()->GetPlaylistItem(row));
        FLV->viewport()->update();
    });
    Addtoplaybackqueue1->setShortcut(QKeySequence(Qt::Key_Q));
    Removefromplaybackqueue1 = add(PlaylistMenu, "Removefromplaybackqueue1", QStringLiteral("Remove from playback queue"), [this] {
        TPlaylistPlayer *p = Playlist()->Playback();
        const int row = FFrame.FocusedRow();
        if (!p || !p->PlaybackQueue() || row < 0 || row >= Playlist()->Count())
            return;
        p->PlaybackQueue()->Delete(Playlist(), Playlist()->GetPlaylistItem(row));
        FLV->viewport()->update();
    });
    Removefromplaybackqueue1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Q));
    // These start hidden. UpdateItemMenu shows them according to the item, and reads their current
    // visibility as its previous state.
    for (QAction *a : {Expandplaylist1, RemoveCustomCrossfade1, Removefromplaybackqueue1})
        a->setVisible(false);
    connect(PlaylistMenu, &QMenu::aboutToShow, this, [this] { UpdateItemMenu(); });
}

void TPlaylistFr::UpdateItemMenu()
{
    using namespace orvanta::playlistview;
    TPlaylist *pl = Playlist();
    const int focused = FFrame.FocusedRow();
    // The facts are those of the focused row plus the number of selected rows. The player adds
    // whether it is on this list, whether the track-list item is selected and whether the item is
    // queued.
    TItemMenuFacts facts = ItemMenuFacts(*pl, focused, int(FFrame.SelectedRows().size()));
    if (TPlaylistPlayer *p = pl->Playback()) {
        facts.PlayerOnThisList = p->CurrentPlaylist() == pl && pl->CurrentTrack() != nullptr;
        if (facts.Focused && p->TrackList() && IsTrackListItem(facts.FN))
            facts.TrackListSelected = p->TrackList()->TrackSelected(facts.FN);
        if (facts.Focused && p->PlaybackQueue())
            facts.InQueue = p->PlaybackQueue()->Queued(pl, pl->GetPlaylistItem(focused));
    }
    TItemMenuState before;
    before.ExpandVisible = Expandplaylist1->isVisible();
    before.QueueRemoveVisible = Removefromplaybackqueue1->isVisible();
    const TItemMenuState s = ItemMenuState(facts, before);
    Calculatestarttime1->setVisible(s.StartTimeVisible);
    Calculatestarttime1->setEnabled(s.StartTimeEnabled);
    Expandplaylist1->setVisible(s.ExpandVisible);
    mPrelisten->setEnabled(s.PrelistenEnabled);
    orvanta::UpdateSeparateProgramAction(CueBench1, QStringLiteral("CueBench"), QStringLiteral("Cue Bench"),
                                         s.CueBenchEnabled && bool(OnCueBench));
    Segue->UpdateActions(s.SegueEnabled, s.Segue3Enabled);
    ItemTools->UpdateActions(s);
    RemoveCustomCrossfade1->setVisible(s.RemoveCrossfadeVisible);
    Addtoplaybackqueue1->setEnabled(s.QueueAddEnabled);
    Removefromplaybackqueue1->setVisible(s.QueueRemoveVisible);
    Removefromplaybackqueue1->setEnabled(s.QueueRemoveEnabled);
    Opencontainingfolder1->setEnabled(s.OpenLocationEnabled);
    mConvert->setEnabled(s.ConvertEnabled);
}

void TPlaylistFr::Init(TPlayback *APlayback)
{
    // UpdateProfileSettings sets the list font before ApplyItemHeight(-1) measures the row height
    // from it. The closing forced refresh recomputes start times and marks for the bound playback.
    TranslateView();
    if (Profile)
        setFont(orvanta::toQFont(*Profile->WindowFont));
    UpdateMainColumn();
    if (APlayback)
        Playlist()->SetPlayback(APlayback);
    BindPlaylistEvents();
    UpdateProfileSettings();
    ApplyItemHeight(-1);
    if (PlayerIni && PlayerIni->SearchAlwaysVisible)
        ShowSearchPane();
    RefreshView(true);
    if (Profile && Profile->ContinuousStartTime)
        SetContinuousStartTime(true);
}

void TPlaylistFr::BindPlaylistEvents()
{
    TPlaylist *pl = Playlist();
    pl->OnTrackInfoUpdated = [this](unsigned ARow) {
        // Rows past the model's count are ignored until the model is refreshed. visualRect covers
        // only column 0, so it is widened by 10000 px on each side to repaint the whole row.
        if (int(ARow) < FModel->rowCount())
            FLV->viewport()->update(FLV->visualRect(FModel->index(int(ARow), 0)).adjusted(-10000, 0, 10000, 0));
    };
    pl->OnCurrentTrackChanged = [this](TPlaylist *) { FLV->viewport()->update(); };
    pl->OnPlaylistUpdated = [this] { FLV->viewport()->update(); };
    pl->OnTracksInfoLoaded = [this](TPlaylist *) {
        // Loaded track info can change durations and whether files exist. Start times are
        // recomputed, and missing marks are reapplied while they are shown.
        UpdateStartTimes();
        if (FShowNonExistent)
            SetShowNonExistent(true);
    };
}

void TPlaylistFr::TranslateView()
{
    const QString lang = GetLangFileName();
    // Column captions come from the language file's PlaylistColumns group, with keys c0, c1 and so
    // on. Keys that are absent keep their captions.
    const bool haveLang = !lang.isEmpty() && QFileInfo::exists(lang);
    if (haveLang) {
        QSettings ini(lang, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("PlaylistColumns"));
        for (int c = 0; c < ColumnCount; ++c) {
            const QString key = QStringLiteral("c%1").arg(c);
            if (ini.contains(key))
                FModel->SetCaption(c, ini.value(key).toString());
        }
    }
    const QStringList names = LoadCustomFieldNames();
    // The five custom columns take their names from the custom field names. A blank name gets a
    // numbered placeholder counted from 1: a blank third name gives "(user field 3)".
    for (int k = 0; k < 5; ++k) {
        const QString name = names.value(k).trimmed();
        FModel->SetCaption(colCustom1 + k, name.isEmpty() ? QStringLiteral("(user field %1)").arg(k + 1) : name);
    }
    if (haveLang)
        TranslateCaptions(this, QStringLiteral("Playlist"), false);
}

// ---- registry

const QList<TPlaylistFr *> &TPlaylistFr::Frames()
{
    // Every frame that is still alive, in the order they were created.
    return registry();
}

TPlaylistFr *TPlaylistFr::GetFrame(const TPlaylist *APlaylist)
{
    // Returns the first frame showing the playlist. When none shows it, it throws with the
    // playlist's address in hex.
    for (TPlaylistFr *f : registry())
        if (f->Playlist() == APlaylist)
            return f;
    throw std::runtime_error(QStringLiteral("Playlist frame not found (%1).")
                                 .arg(quintptr(APlaylist), 0, 16)
                                 .toStdString());
}

bool TPlaylistFr::ActiveControlIsPlaylist()
{
    return ActiveFrame() != nullptr;
}

TPlaylistFr *TPlaylistFr::ActiveFrame()
{
    // Active means the focus widget is a TVirtualTreePlaylist whose direct parent is a playlist
    // frame. Any other focus, such as the search box, gives null.
    auto *tree = qobject_cast<TVirtualTreePlaylist *>(QApplication::focusWidget());
    return tree ? qobject_cast<TPlaylistFr *>(tree->parentWidget()) : nullptr;
}

void TPlaylistFr::SetItemHeight(int AHeight)
{
    // Applies the height to every frame and forces each to refresh.
    for (TPlaylistFr *f : registry()) {
        f->ApplyItemHeight(AHeight);
        f->RefreshView(true);
    }
}

void TPlaylistFr::ApplyItemHeight(int AHeight)
{
    int h = AHeight;
    // Zero or less means the height is derived: font height plus spacing scaled to the screen,
    // with a spacing of 6 without a profile. For example, a 16 px font with spacing 6 at 100%
    // gives 22. doItemsLayout makes the view take up the new height.
    if (h <= 0) {
        const int spacing = Profile ? Profile->PlaylistItemSpacing : 6;
        h = QFontMetrics(FLV->font()).height() + orvanta::scaleToDpi(spacing, this);
    }
    FDelegate->RowHeight = h;
    FLV->doItemsLayout();
}

// ---- rows and selection

void TPlaylistFr::RefreshView(bool AForce)
{
    // A refresh reached from OnSelectionPush returns at once, so it cannot pull a selection that
    // is still being pushed.
    if (FPushing)
        return;
    // Worked out before Refresh, because afterwards the row counts always match.
    const bool changed = AForce || FLastChanged != Playlist()->LastChanged() || FModel->rowCount() != Playlist()->Count();
    const int scroll = FLV->verticalScrollBar()->value();
    FLV->setUpdatesEnabled(false);
    // The model reset under FApplying pushes no selection changes. The frame's selection is then
    // pulled back and the scroll offset restored, even when nothing changed.
    FApplying = true;
    FModel->Refresh(AForce);
    FApplying = false;
    PullSelection();
    FLV->verticalScrollBar()->setValue(scroll);
    FLV->setUpdatesEnabled(true);
    if (!changed)
        return;
    FLastChanged = Playlist()->LastChanged();
    UpdateStartTimes();
    UpdateDuplicateDisplay();
    SelectionNotice();
}

void TPlaylistFr::PullSelection()
{
    // Restores the previous flag instead of clearing it, so a caller that already raised FApplying
    // keeps it raised.
    const bool was = FApplying;
    FApplying = true;
    QItemSelection sel;
    // Selected rows at or past the model's count are skipped. A focus outside the model clears the
    // current index, and NoUpdate leaves the selection as set.
    for (int r : FFrame.SelectedRows())
        if (r < FModel->rowCount())
            sel.select(FModel->index(r, 0), FModel->index(r, ColumnCount - 1));
    FLV->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    const int focused = FFrame.FocusedRow();
    FLV->selectionModel()->setCurrentIndex(focused >= 0 && focused < FModel->rowCount() ? FModel->index(focused, 0)
                                                                                          : QModelIndex(),
                                           QItemSelectionModel::NoUpdate);
    FApplying = was;
}

void TPlaylistFr::PushSelection()
{
    // Changes the frame made itself, and those while a drag is finishing, are not sent out.
    if (FApplying || FLV->FinishingDrag)
        return;
    QVector<int> rows;
    for (const QModelIndex &i : FLV->selectionModel()->selectedRows())
        rows.append(i.row());
    const QModelIndex current = FLV->selectionModel()->currentIndex();
    FPushing = true;
    if (OnSelectionPush)
        OnSelectionPush(rows, current.isValid() ? current.row() : -1);
    FPushing = false;
    SelectionNotice();
}

void TPlaylistFr::SelectionNotice()
{
    // While PauseSelChange is set no notice is scheduled; the next mouse press in the list clears
    // it.
    if (!PauseSelChange)
        tmrSelChange->start();
}

void TPlaylistFr::SelectAll()
{
    FLV->selectAll();
}

void TPlaylistFr::SelectIndex(int AIndex, bool AFocus)
{
    // Adds the row to the selection without clearing it. Indexes outside the model are ignored.
    if (AIndex < 0 || AIndex >= FModel->rowCount())
        return;
    const QModelIndex at = FModel->index(AIndex, 0);
    FLV->selectionModel()->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (AFocus)
        FLV->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
}

void TPlaylistFr::SetCurrentTrack()
{
    TPlaylist *pl = Playlist();
    const QVector<int> rows = FFrame.SelectedRows();
    const TPlaylistPlayer *player = pl->Playback();
    // Only when the player is playing this playlist. The first selected row becomes current, and
    // only if it is playable.
    if (!player || player->CurrentPlaylist() != pl || rows.isEmpty())
        return;
    TPlaylistItem *it = pl->GetPlaylistItem(rows.first());
    if (it->Playable())
        pl->SetCurrentTrack(it);
}

// ---- marks and look

void TPlaylistFr::UpdateDuplicateDisplay()
{
    // The duplicate marks are recomputed whether shown or not, with the flag passed in, and the
    // view is repainted.
    UpdateDuplicateMarks(*Playlist(), FShowDuplicates);
    FLV->viewport()->update();
}

void TPlaylistFr::SetShowDuplicates(bool AValue)
{
    FShowDuplicates = AValue;
    UpdateDuplicateDisplay();
}

void TPlaylistFr::SetShowNonExistent(bool AValue)
{
    FShowNonExistent = AValue;
    UpdateMissingMarks(*Playlist(), AValue);
    FLV->viewport()->update();
}

void TPlaylistFr::SetAllowLayoutModify(bool AValue)
{
    FAllowLayoutModify = AValue;
    FLV->header()->setSectionsMovable(AValue);
    // With layout changes off, columns can be neither moved nor resized.
    FLV->header()->setSectionResizeMode(AValue ? QHeaderView::Interactive : QHeaderView::Fixed);
}

bool TPlaylistFr::AllowDragTracks() const
{
    return FLV->InternalDrag();
}

void TPlaylistFr::SetAllowDragTracks(bool AValue)
{
    FLV->SetInternalDrag(AValue);
}

void TPlaylistFr::UpdateProfileSettings()
{
    // Without a profile the list keeps its current look.
    if (!Profile)
        return;
    FLV->setFont(orvanta::toQFont(*Profile->MainFont));
    FLV->header()->setFont(orvanta::toQFont(*Profile->WindowFont));
    QPalette pal = FLV->palette();
    pal.setColor(QPalette::Base, orvanta::toQColor(orvanta::ColorRef(Profile->PlaylistBg)));
    pal.setColor(QPalette::Text, orvanta::toQColor(orvanta::ColorRef(Profile->MainFont->Color)));
    FLV->setPalette(pal);
    FLV->header()->setMinimumHeight(orvanta::scaleToDpi(27, this));
    FLV->GridHorizontal = Profile->PlaylistGrid;
    // Vertical lines appear only when the grid is on and not limited to horizontal lines.
    FLV->GridVertical = Profile->PlaylistGrid && !Profile->PlaylistGridHorz;
    const bool system = Profile->SelectionSystem;
    const QColor selection = system ? QApplication::palette().color(QPalette::Highlight)
                                    : orvanta::toQColor(orvanta::ColorRef(Profile->SelectionColor));
    FDelegate->SelectionSystem = system;
    FDelegate->FocusedSelection = selection;
    // The unfocused selection colour is derived from the focused one, which is the system
    // highlight or the profile's colour.
    FDelegate->UnfocusedSelection =
        orvanta::toQColor(UnfocusedSelectionColor(orvanta::fromQColor(selection)));
    // The style is polished again only when the system-selection choice flips, tracked by
    // FSystemSelection.
    if (system != FSystemSelection) {
        FSystemSelection = system;
        FLV->style()->unpolish(FLV);
        FLV->style()->polish(FLV);
    }
    FLV->viewport()->update();
}

// ---- columns

void TPlaylistFr::UpdateMainColumn()
{
    // The main column is the first visible one; the view's tree position and the model both follow
    // it.
    const int main = FirstVisibleColumn(*FLV);
    FLV->setTreePosition(main);
    FModel->SetMainColumn(main);
}

void TPlaylistFr::ShowColumnEditor()
{
    Columns1->trigger();
}

void TPlaylistFr::SaveColumns(TMyColumns &AColumns) const
{
    SaveTreeColumns(TTreeViewColumns(*FLV), AColumns);
}

bool TPlaylistFr::LoadColumns(const TMyColumns &AColumns)
{
    TTreeViewColumns columns(*FLV);
    // Raised while the columns load, so the header's move and resize signals announce no change.
    FApplying = true;
    const bool loaded = LoadTreeColumns(columns, AColumns);
    FApplying = false;
    UpdateMainColumn();
    return loaded;
}

void TPlaylistFr::ColumnClicked(int AColumn)
{
    FLastClickedColumn = AColumn;
    // The insert-stop, prelisten and delete columns trigger their menu actions. The play column
    // calls its handler only when one is set.
    if (AColumn == colInsertStop)
        ItemTools->InsertStop1->trigger();
    else if (AColumn == colPrelisten)
        mPrelisten->trigger();
    else if (AColumn == colDelete)
        mDelete->trigger();
    else if (AColumn == colPlay && OnPlayColumnClick)
        OnPlayColumnClick(this);
}

void TPlaylistFr::HeaderClick(int AColumn, bool ALeftButton)
{
    // Sorting needs a profile that allows it.
    if (!Profile || !Profile->AllowSort)
        return;
    // A left click on a new column sorts it ascending. A left click on the same column, or any
    // middle click, flips the direction of the current sort column. For example: click column 2
    // for ascending, again for descending, then a middle click anywhere gives ascending again. A
    // left click on the empty header area sets the column to -1, and no sort runs.
    if (ALeftButton && AColumn != FSortColumn) {
        FSortColumn = AColumn;
        FSortDirection = 1;
    } else {
        FSortDirection = -FSortDirection;
    }
    if (FSortColumn < 0)
        return;
    // After the header has finished its own click.
    QTimer::singleShot(0, this, [this] { SortPlaylist(*Playlist(), FSortColumn, FSortDirection); });
}

// ---- editing

void TPlaylistFr::RunEditor(IPlaylistEditor::TCommand ACommand)
{
    // Without an editor every editing command does nothing.
    if (FEditor)
        FEditor->Run(ACommand);
}

QAction *TPlaylistFr::ItemShortcut(const QKeyEvent &AKey) const
{
    // Keypad and other modifiers are dropped, so only Shift, Ctrl, Alt and Meta take part in the
    // match. A press with no key code matches nothing.
    const Qt::KeyboardModifiers mods =
        AKey.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (AKey.key() == 0 || AKey.key() == Qt::Key_unknown)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(mods, Qt::Key(AKey.key())));
    QList<const QMenu *> menus{PlaylistMenu};
    // Walks the menu and its submenus breadth-first and returns the first action whose shortcut
    // equals the press. For example, a bare Q finds Add to playback queue and Alt+Q finds Remove
    // from playback queue.
    while (!menus.isEmpty()) {
        const QMenu *m = menus.takeFirst();
        for (QAction *a : m->actions()) {
            if (a->menu())
                menus.append(a->menu());
            else if (!a->shortcut().isEmpty() && a->shortcut() == pressed)
                return a;
        }
    }
    return nullptr;
}

bool TPlaylistFr::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FLV && AEvent->type() == QEvent::ShortcutOverride) {
        // The item menu's keys belong to the list while it has the focus, also against the window's own.
        if (ItemShortcut(*static_cast<QKeyEvent *>(AEvent))) {
            // Accepting the override keeps a window shortcut from taking the key, which then
            // arrives here as a key press.
            AEvent->accept();
            return true;
        }
    } else if (AObject == FLV && AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        // The keypad flag is removed, so the keypad's Delete and arrows count as the plain keys.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // The menu is closed: its items are made available as it would make them before it opened.
        if (QAction *item = ItemShortcut(*key)) {
            if (OnPrepareMenu)
                OnPrepareMenu(this);
            UpdateItemMenu();
            // The item runs only if the refreshed state leaves it enabled and visible. The key is
            // consumed either way.
            if (item->isEnabled() && item->isVisible())
                item->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            HideSearchPane();
            return true;
        }
        if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            RunEditor(IPlaylistEditor::TCommand::Delete);
            return true;
        }
        // Alt+Up and Alt+Down move the rows through the editor.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && mods == Qt::AltModifier) {
            RunEditor(key->key() == Qt::Key_Up ? IPlaylistEditor::TCommand::MoveUp
                                               : IPlaylistEditor::TCommand::MoveDown);
            return true;
        }
    } else if (AObject == edSearch && AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DoSearch(TPlaylistSearch::smNext);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            HideSearchPane();
            return true;
        }
    } else if (AObject == edSearch && AEvent->type() == QEvent::FocusIn) {
        // Deferred so that it runs after the line edit's own focus handling, which would otherwise
        // undo the selection.
        QTimer::singleShot(0, edSearch, &QLineEdit::selectAll);
    } else if (AObject == FLV->viewport() && AEvent->type() == QEvent::ToolTip) {
        // A cell's hint is its text when the column cuts it; the history and tag columns always have one.
        const QPoint at = static_cast<QHelpEvent *>(AEvent)->pos();
        const QModelIndex cell = FLV->indexAt(at);
        const QString hint = cell.data(Qt::ToolTipRole).toString();
        const bool always = cell.column() == colLastPlayed || cell.column() == colTags;
        // The test measures the hint text against the column width, and equal widths count as cut.
        // For example, a 150 px hint in a 150 px column is shown.
        const bool cut = QFontMetrics(FLV->font()).horizontalAdvance(hint) >= FLV->columnWidth(cell.column());
        if (cell.isValid() && !hint.isEmpty() && (always || cut))
            QToolTip::showText(static_cast<QHelpEvent *>(AEvent)->globalPos(), hint, FLV->viewport());
        else
            QToolTip::hideText();
        // Always consumed, so the view's default tooltip never appears.
        return true;
    } else if (AObject == FLV->header()->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(AEvent);
        // A left release on the empty part of the header clears the sort column. A middle release
        // on a column flips the direction. The event still goes on to the header.
        const int column = FLV->header()->logicalIndexAt(mouse->position().toPoint());
        if (column < 0 && mouse->button() == Qt::LeftButton)
            HeaderClick(-1, true);
        else if (column >= 0 && mouse->button() == Qt::MiddleButton)
            HeaderClick(column, false);
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// ---- search

void TPlaylistFr::ShowSearchPane()
{
    // Opening the pane clears the previous text and message, and takes the focus only once the box
    // is shown.
    pnSearch->show();
    edSearch->clear();
    lbPlaylistSearch->clear();
    if (edSearch->isVisible())
        edSearch->setFocus();
}

void TPlaylistFr::HideSearchPane()
{
    // When the search is set to stay visible, the pane stays.
    if (!(PlayerIni && PlayerIni->SearchAlwaysVisible))
        pnSearch->hide();
    // Blocking stops the clear from emitting textChanged, which would start a new search.
    const QSignalBlocker block(edSearch);
    edSearch->clear();
    FSearch->Reset();
    lbPlaylistSearch->clear();
    FLV->viewport()->update();
}

void TPlaylistFr::DoSearch(int AMode)
{
    // The mode arrives as an int and is cast back. The message is shown whether or not a row was
    // found.
    FSearch->SetText(edSearch->text());
    const int found = FSearch->DoSearch(TPlaylistSearch::TMode(AMode));
    lbPlaylistSearch->setText(FSearch->Message());
    if (found >= 0) {
        const QModelIndex at = FModel->index(found, 0);
        // A found row is centred and becomes both current and the only selected row.
        FLV->scrollTo(at, QAbstractItemView::PositionAtCenter);
        FLV->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    FLV->viewport()->update();
}

// ---- start times

void TPlaylistFr::UpdateStartTimes()
{
    // Recomputes the start times on the playlist itself; the view shows them when it repaints.
    orvanta::playlistview::UpdateStartTimes(*Playlist());
}

void TPlaylistFr::ContinuousTick()
{
    const QVector<int> rows = FFrame.SelectedRows();
    // Continuous times count from the smallest selected row, or from -1 when nothing is selected.
    ContinuousStartTimes(*Playlist(), rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end()));
}

void TPlaylistFr::SetContinuousStartTime(bool AOn)
{
    if (AOn) {
        tmrStartTime->start();
        ContinuousTick();
    } else {
        tmrStartTime->stop();
    }
}

bool TPlaylistFr::ContinuousStartTime() const
{
    return tmrStartTime->isActive();
}

void TPlaylistFr::ApplyStartTime(TDateTime ATime, bool AContinuous)
{
    // Continuous times count from now: a time fixed earlier would hold them.
    if (AContinuous)
        FixStartTime(*Playlist(), -1, 0);
    SetContinuousStartTime(AContinuous);
    if (!AContinuous) {
        const QVector<int> rows = FFrame.SelectedRows();
        // A fixed time goes to the first selected row, or to -1 when nothing is selected. The
        // profile remembers the chosen mode.
        FixStartTime(*Playlist(), rows.isEmpty() ? -1 : rows.first(), ATime);
    }
    if (Profile)
        Profile->ContinuousStartTime = AContinuous;
    FLV->viewport()->update();
}

void TPlaylistFr::CalculateStartTime()
{
    bool continuous = false;
    const TDateTime time = ShowStartTimeDialog(continuous, this);
    // A zero time from the dialog leaves the start times as they were.
    if (time != 0)
        ApplyStartTime(time, continuous);
}

// ---- pre-listen walk

void TPlaylistFr::Prelisten()
{
    // Works only on a playable first selected row. Errors from the prelisten window are shown in a
    // message box.
    const QVector<int> rows = FFrame.SelectedRows();
    if (rows.isEmpty() || !Playlist()->GetPlaylistItem(rows.first())->Playable())
        return;
    try {
        ShowPrelisten(Playlist()->GetPlaylistItem(rows.first())->FN, this);
    } catch (const std::exception &e) {
        MyMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    }
}

int TPlaylistFr::PrelistenGetInitialIndex()
{
    const QVector<int> rows = FFrame.SelectedRows();
    // The walk starts at the first selected row, or -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first();
}

QString TPlaylistFr::PrelistenGetNextTrack(int ACurIndex)
{
    // An index outside the playlist gives an empty name. Otherwise the row becomes current and the
    // only selection as the walk moves on.
    if (ACurIndex < 0 || ACurIndex >= Playlist()->Count())
        return QString();
    const QModelIndex at = FModel->index(ACurIndex, 0);
    FLV->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return Playlist()->GetPlaylistItem(ACurIndex)->FN;
}
