/*
 * A search page that finds tracks in one library, in all libraries, or in a folder, and lists them
 * in FLV through FModel. Typing, changing tags or choosing a field restarts a single-shot timer;
 * when it fires, RunSearch builds the SQL through BuildSearchQuery and puts the rows into the
 * model, but only after Init has set FInitialized. A folder source is read by a background loader;
 * its list is copied into a temporary table named for this page, which is refilled when the
 * database connection changes and emptied when the watcher reports a change in the folder. Each
 * page also runs a socket server, which the track-editing tool asks for the previous or next track
 * of the list.
 */
#include "library/ui/fr_search.h"

#include "audio/playlist/playlist.h"
#include "audio/prelisten/prelisten.h"
#include "controls/color_ref.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/ui/mz_forms.h"
#include "core/ui/separate_program_action.h"
#include "core/util/mz_text.h"
#include "core/util/mz_notice.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_wndmsg.h"
#include "frames/edit/playlist_editing.h"
#include "services/frames/playlist_frame.h"
#include "library/db/dm_sqlite.h"
#include "library/search/ov_search_loader.h"
#include "library/search/search_columns.h"
#include "library/ui/frm_columns.h"
#include "library/ui/mz_tags_list.h"
#include "library/ui/search_list_view.h"
#include "library/ui/search_model.h"
#include "services/mainwindow/cue_bench.h"
#include "services/mainwindow/sibling_answer.h"
#include "services/mainwindow/sibling_msgs.h"
#include "services/mainwindow/sibling_records.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "platform/wndmsg/wnd_server.h"
#include "services/remote/uac.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using namespace orvanta::library;

namespace {

// Every live page is listed here: the constructor adds it and the destructor removes it, so that
// SetItemHeight can reach them all.
QList<TSearchFr *> &searchFrames()
{
    static QList<TSearchFr *> list;
    return list;
}

int searchDelayMs()
{
    // Used when no player settings are loaded yet.
    return PlayerIni ? PlayerIni->SearchDelay : 300;
}

int searchMaxResults()
{
    return PlayerIni ? PlayerIni->SearchMaxResults : 1000;
}

// Counts the servers started in this process, so that two pages in the same process get different
// socket names.
int searchToolServerCount = 0;

} // namespace

QString &SearchFrameString(int AIndex)
{
    // One set of strings is shared by all pages. TranslateFrame overwrites it, and callers may
    // assign through the returned reference.
    static QString texts[kSearchFrameStringCount] = {
        QStringLiteral("Select field"), QStringLiteral("(All)"), QStringLiteral("(none)"), QStringLiteral("Folder..."),
        QStringLiteral("Reading folder..."), QStringLiteral("tracks"),
        QStringLiteral("The tag cache was cleared: results may be incomplete until the library is rebuilt.")};
    // An index out of range is clamped, e.g. 9 gives the last string (6) and -1 gives the first.
    return texts[std::clamp(AIndex, 0, kSearchFrameStringCount - 1)];
}

TSearchFr::TSearchFr(QWidget *AOwner)
    : QWidget(AOwner),
      FTempTableName(QStringLiteral("temp_") + RandomLetters(20)),
      FModel(new TSearchResultModel(this))
{
    setObjectName(QStringLiteral("SearchFr"));
    FNotices.On<TSearchFolderLoaded>([this](const TSearchFolderLoaded &n) { FolderLoaded(n.Loader); });
    searchFrames().append(this);
    // The tool changed a file of the list: its rows read their information again.
    FNotices.On<orvanta::TCueBenchDone>([this](const orvanta::TCueBenchDone &) {
        FModel->DropEntries();
        Q_EMIT CueBenchDone();
    });
    BuildControls();
    // Single-shot: each restart drops the pending search, so a burst of typing runs one search
    // after the delay.
    tmrSearch.setSingleShot(true);
    connect(&tmrSearch, &QTimer::timeout, this, [this] {
        tmrSearch.stop();
        RunSearchIfReady();
    });
    // Shows the loader's running count in the status line every 200 ms while a folder is being
    // read.
    tmrFolderLoad.setInterval(200);
    connect(&tmrFolderLoad, &QTimer::timeout, this, [this] {
        if (FFolderLoad)
            lbStatus->setText(FolderLoadStatusText(SearchFrameString(4), FFolderLoad->Found(), SearchFrameString(5)));
    });
    connect(&FWatch, &QFileSystemWatcher::directoryChanged, this, [this] { FolderChanged(); });

    // The track-editing tool asks for neighbouring tracks over a socket of this page only.
    FToolServer = std::make_unique<orvanta::TWndServer>([this](const orvanta::TWndRecord &R) { return ToolRequest(R); });
    // The socket name joins the process id and the page count, e.g. the second page of process
    // 4200 listens as "search-page-4200-2".
    FToolServer->Listen(QStringLiteral("search-page-%1-%2").arg(QCoreApplication::applicationPid()).arg(++searchToolServerCount));
}

TSearchFr::~TSearchFr()
{
    // The temporary table is left as it is here, because the page is going away.
    StopFolderLoad(false);
    searchFrames().removeAll(this);
}

const QList<TSearchFr *> &TSearchFr::SearchFrameList()
{
    return searchFrames();
}

// Static: the height is set on every page, not only this one.
void TSearchFr::SetItemHeight(int AHeight)
{
    for (TSearchFr *f : searchFrames()) {
        f->FItemHeight = AHeight;
        f->ApplyListStyle();
    }
}

void TSearchFr::ApplyListStyle()
{
    QString style;
    if (Profile)
        style = QStringLiteral("QTreeView { background: %1; border: 1px solid %2; }")
                    .arg(orvanta::toQColor(orvanta::ColorRef(Profile->ListsColor)).name(),
                         orvanta::toQColor(orvanta::ColorRef(Profile->FrameColor)).name());
    // A height of 0 or less leaves the row height to the style.
    if (FItemHeight > 0)
        style += QStringLiteral(" QTreeView::item { height: %1px; }").arg(FItemHeight);
    FLV->setStyleSheet(style);
}

void TSearchFr::BuildControls()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);
    auto *grid = new QGridLayout();
    grid->setSpacing(2);
    auto *lbSearch = new QLabel(QStringLiteral("Search"), this);
    lbSearch->setObjectName(QStringLiteral("Label1"));
    auto *lbIn = new QLabel(QStringLiteral("Search in"), this);
    lbIn->setObjectName(QStringLiteral("Label2"));
    edFindText = new QLineEdit(this);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    edFindText->installEventFilter(this);
    btStop = new QToolButton(this);
    btStop->setObjectName(QStringLiteral("btStop"));
    btStop->setToolTip(QStringLiteral("Stop search"));
    btStop->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    btField = new QPushButton(this);
    btField->setObjectName(QStringLiteral("btField"));
    btSource = new QPushButton(this);
    btSource->setObjectName(QStringLiteral("btSource"));
    for (QPushButton *b : {btField, btSource})
        b->setStyleSheet(QStringLiteral("text-align: left;"));
    grid->addWidget(lbSearch, 0, 0);
    grid->addWidget(lbIn, 0, 2);
    grid->addWidget(edFindText, 1, 0);
    grid->addWidget(btStop, 1, 1);
    grid->addWidget(btField, 1, 2);
    grid->addWidget(btSource, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    main->addLayout(grid);

    auto *tagLine = new QHBoxLayout();
    lbSearchTags = new QLabel(QStringLiteral("Tags"), this);
    lbSearchTags->setObjectName(QStringLiteral("lbSearchTags"));
    TagsList1 = new TTagsList(this);
    TagsList1->SetColor(0xF8F8F8);
    TagsList1->SetFrameColor(0x808080);
    TagsList1->SetAddButtonCaption(QStringLiteral("..."));
    // The usual cross symbol is in no font Debian installs by default; the multiplication sign is in all.
    TagsList1->SetDelButtonCaption(QStringLiteral("\u00D7"));
    TagsList1->SetReplaceOnSelect(true);
    // The delete button clears every tag at once, not just one.
    TagsList1->OnDelButtonClick = [this] {
        TagsList1->SetTagsString(QString());
        RestartSearchTimer();
    };
    connect(TagsList1, &TTagsList::TagsChanged, this, [this] { RestartSearchTimer(); });
    tagLine->addWidget(lbSearchTags);
    tagLine->addWidget(TagsList1, 1);
    main->addLayout(tagLine);

    FLV = new TSearchResultList(FModel, this);
    FLV->setObjectName(QStringLiteral("FLV"));
    FLV->setRootIsDecorated(false);
    FLV->setUniformRowHeights(true);
    FLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLV->setDragEnabled(true);
    FLV->setDragDropMode(QAbstractItemView::DragOnly);
    FLV->setDefaultDropAction(Qt::MoveAction);
    FLV->setAccessibleName(QStringLiteral("Search"));
    FLV->setContextMenuPolicy(Qt::CustomContextMenu);
    FLV->installEventFilter(this);
    QHeaderView *h = FLV->header();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // Column widths and visibility start from the shared column table.
    for (int c = 0; c < kSearchColumnCount; ++c) {
        FLV->setColumnWidth(c, SearchColumn(c)->Width);
        FLV->setColumnHidden(c, !SearchColumn(c)->Shown);
    }
    // A short window keeps the page to two rows rather than pushing the main window off the screen.
    FLV->setMinimumHeight(FLV->fontMetrics().height() * 3);
    main->addWidget(FLV, 1);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);
    main->addWidget(lbStatus);

    pmField = new QMenu(this);
    pmField->setObjectName(QStringLiteral("pmField"));
    for (int i = 0; i < kSearchFieldCount; ++i) {
        QAction *a = pmField->addAction(QString::fromLatin1(SearchField(i)->Caption));
        a->setObjectName(QLatin1String(SearchField(i)->Name));
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] { ChooseField(i); });
    }
    pmSource = new QMenu(this);
    pmSource->setObjectName(QStringLiteral("pmSource"));
    pmColumns = new QMenu(this);
    pmColumns->setObjectName(QStringLiteral("pmColumns"));
    connect(pmColumns->addAction(QStringLiteral("Columns...")), &QAction::triggered, this,
            [this] { TColumnsFrm::ShowForm(FLV, this); });

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    Addselectedtrack1 = pmList->addAction(QStringLiteral("Add selected track (Num+, Ins)"));
    Addselectedtrack1->setObjectName(QStringLiteral("Addselectedtrack1"));
    Addselectedtracktotheendofplaylist1 = pmList->addAction(QStringLiteral("Add selected track to the end of playlist (Num-)"));
    Addselectedtracktotheendofplaylist1->setObjectName(QStringLiteral("Addselectedtracktotheendofplaylist1"));
    pmList->addSeparator();
    CueBench1 = pmList->addAction(QStringLiteral("Cue Bench..."));
    CueBench1->setObjectName(QStringLiteral("CueBench1"));
    pmList->addSeparator();
    Prelisten1 = pmList->addAction(QStringLiteral("Prelisten..."));
    Prelisten1->setObjectName(QStringLiteral("Prelisten1"));
    Prelisten1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    // With this context Alt+R works anywhere inside the page; adding the action to the page makes
    // it work even while the list menu is closed.
    Prelisten1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Prelisten1);

    connect(edFindText, &QLineEdit::textChanged, this, [this] { RestartSearchTimer(); });
    connect(btStop, &QToolButton::clicked, this, [this] {
        edFindText->clear();
        RestartSearchTimer();
        edFindText->setFocus();
    });
    connect(btField, &QPushButton::clicked, this, [this] { PopupMenuBelowControl(btField, pmField); });
    connect(btSource, &QPushButton::clicked, this, [this] {
        BuildSourceMenu();
        PopupMenuBelowControl(btSource, pmSource);
    });
    connect(h, &QHeaderView::sectionClicked, this, [this](int ACol) { HeaderClick(ACol); });
    connect(h, &QHeaderView::customContextMenuRequested, this,
            [this, h](const QPoint &APos) { pmColumns->popup(h->mapToGlobal(APos)); });
    connect(FLV, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmList->popup(FLV->viewport()->mapToGlobal(APos)); });
    connect(Addselectedtrack1, &QAction::triggered, this, [this] { AddSelectedToPlaylist(0, false); });
    connect(Addselectedtracktotheendofplaylist1, &QAction::triggered, this, [this] { AddSelectedToPlaylist(1, false); });
    connect(CueBench1, &QAction::triggered, this, [this] { CueBenchSelected(); });
    connect(pmList, &QMenu::aboutToShow, this, [this] {
        orvanta::UpdateSeparateProgramAction(CueBench1, QStringLiteral("CueBench"), QStringLiteral("Cue Bench"));
    });
    connect(Prelisten1, &QAction::triggered, this, [this] { PrelistenSelected(); });
    connect(FLV, &QAbstractItemView::doubleClicked, this, [this] { ListDoubleClick(); });
    // A click on the prelisten column pre-listens the row. eventFilter leaves Alt-clicks on that
    // column to this handler, so they do not start prelisten twice.
    connect(FLV, &QAbstractItemView::clicked, this, [this](const QModelIndex &AIndex) {
        if (AIndex.column() == kPrelistenColumn)
            Prelisten1->trigger();
    });
    FLV->viewport()->installEventFilter(this);
}

void TSearchFr::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // Keeps the buttons beside the edit at the edit's height.
    const int h = edFindText->sizeHint().height();
    for (QWidget *w : {static_cast<QWidget *>(btStop), static_cast<QWidget *>(btField), static_cast<QWidget *>(btSource)})
        w->setFixedHeight(h);
}

bool TSearchFr::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FLV->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        // Alt held down while clicking a row pre-listens it.
        const auto *m = static_cast<QMouseEvent *>(AEvent);
        const QModelIndex at = FLV->indexAt(m->position().toPoint());
        // The row is selected first, because PrelistenSelected plays the first selected row.
        if ((m->modifiers() & Qt::AltModifier) && at.isValid() && at.column() != kPrelistenColumn) {
            SelectRow(at.row());
            Prelisten1->trigger();
            return true;
        }
    }
    if (AEvent->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(AEvent);
        if (AWatched == edFindText && k->key() == Qt::Key_Escape) {
            btStop->click();
            return true;
        }
        if (AWatched == FLV) {
            const bool keypad = k->modifiers() & Qt::KeypadModifier;
            // Insert or keypad plus adds after the playlist's selection; keypad minus appends to
            // the end of the playlist.
            if (k->key() == Qt::Key_Insert || (keypad && k->key() == Qt::Key_Plus)) {
                Addselectedtrack1->trigger();
                return true;
            }
            if (keypad && k->key() == Qt::Key_Minus) {
                Addselectedtracktotheendofplaylist1->trigger();
                return true;
            }
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

bool TSearchFr::event(QEvent *AEvent)
{
    // Notices from loaders and the cue tool arrive as events and are handled before the widget
    // sees them.
    if (FNotices.Dispatch(AEvent))
        return true;
    return QWidget::event(AEvent);
}

void TSearchFr::Init(bool ANoTr)
{
    BuildSourceMenu();
    if (!ANoTr) {
        TranslateFrame();
        btSource->setText(QLatin1Char(' ') + LangStrings[71]);
    }
    UpdateColors();
    // A page with no field yet gets the first one; ChooseField also starts the search timer, which
    // is stopped again further down.
    if (FCurField == -1)
        ChooseField(0);
    // Starts ascending, with the indicator on the field's sort column.
    SetSearchSortDir(1);
    if (SystemIni && SystemIni->ScreenReaderMode)
        btStop->setText(QStringLiteral("Cancel"));
    try {
        TagsList1->SetTagsFN(GetTagsListFileName());
    } catch (const std::exception &E) {
        // A missing tags list file is reported in the status line instead of stopping Init.
        lbStatus->setText(QString::fromUtf8(E.what()));
    }
    // Drops the search started by ChooseField above; it would run before the caller's own setup.
    tmrSearch.stop();
    // From here on, searches the timer starts are allowed to run.
    FInitialized = true;
}

void TSearchFr::TranslateFrame()
{
    TMzMemIniFile ini;
    // Without a language file, every caption keeps its English text.
    if (!ini.load(GetLangFileName()))
        return;
    const QList<QAction *> items = pmField->actions();
    // Field keys are 1-based ("i1" is field 0), column keys are 0-based ("c0") and string keys are
    // 0-based ("s0"). The current text is the default for any key that is missing.
    for (int n = 0; n < items.size(); ++n)
        items[n]->setText(ini.ReadString(QStringLiteral("FindIndexes"), QStringLiteral("i%1").arg(n + 1), items[n]->text()));
    for (int c = 0; c < kSearchColumnCount; ++c)
        FModel->setHeaderData(c, Qt::Horizontal,
                              ini.ReadString(QStringLiteral("FindListColumns"), QStringLiteral("c%1").arg(c),
                                             FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()),
                              Qt::DisplayRole);
    for (int i = 0; i < kSearchFrameStringCount; ++i)
        SearchFrameString(i) = ini.ReadString(QStringLiteral("SearchFrame"), QStringLiteral("s%1").arg(i), SearchFrameString(i));
    TranslateCaptions(this, QStringLiteral("SearchFrame"), false);
}

void TSearchFr::UpdateColors()
{
    ApplyListStyle();
    if (Profile)
        edFindText->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }")
                                      .arg(orvanta::toQColor(orvanta::ColorRef(Profile->ListsColor)).name()));
}

void TSearchFr::SetFieldIdx(int AValue)
{
    FCurField = AValue;
    UpdateFieldCaption();
}

void TSearchFr::SetSearchSortDir(int AValue)
{
    FSearchSortDir = AValue;
    // Only 1 and -1 move the header's indicator; any other value is stored without changing it.
    if (AValue == 1 || AValue == -1)
        FLV->header()->setSortIndicator(FSortColumn,
                                        AValue == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TSearchFr::SetLibraryId(int AValue)
{
    if (!FWatch.directories().isEmpty())
        FWatch.removePaths(FWatch.directories());
    // The id -2 means all libraries; any other id is looked up without a search, and the caption
    // is set here instead.
    if (AValue == -2)
        SelectAllLibraries();
    else
        SelectLibrary(AValue, true);
    UpdateSourceCaption();
}

void TSearchFr::ChooseField(int AIndex)
{
    const TSearchField *f = SearchField(AIndex);
    // An index with no field is ignored and leaves the current field unchanged.
    if (!f)
        return;
    FCurField = AIndex;
    UpdateFieldCaption();
    FSortColumn = f->SortColumn;
    // The sort column follows the field's column, but the current direction is kept.
    FLV->header()->setSortIndicator(f->SortColumn, FLV->header()->sortIndicatorOrder());
    RestartSearchTimer();
}

void TSearchFr::HeaderClick(int ACol)
{
    // The header may have moved its indicator by itself; the column sorted before the click decides.
    if (ACol == FSortColumn)
        SetSearchSortDir(-FSearchSortDir);
    else
        SetSearchSortDir(1);
    FSortColumn = ACol;
    FLV->header()->setSortIndicator(ACol, FSearchSortDir == -1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    RunSearch();
}

void TSearchFr::RestartSearchTimer()
{
    tmrSearch.stop();
    tmrSearch.setInterval(searchDelayMs());
    tmrSearch.start();
}

void TSearchFr::RunSearchIfReady()
{
    if (FInitialized)
        RunSearch();
}

void TSearchFr::RunSearch()
{
    // The folder's temporary table is tied to the connection it was filled on, so it is refilled
    // once dmSQLite reports a different connection id.
    if (!FFolder.isEmpty() && FTempConnectId != -1 && dmSQLite && FTempConnectId != dmSQLite->ConnectId())
        FillFolderTempTable();
    FTotalTracks = 0;
    QList<TLibraryTrack> rows;
    BuildSearchQuery();
    // An empty query, such as while a folder is still being read, gives an empty list and a count
    // of 0.
    if (!FSearchQuery.isEmpty() && dmSQLite) {
        qint64 total = 0;
        dmSQLite->LibrarySelect(FSearchQuery, rows, FQueryBuildParams, total);
    }
    FModel->SetRows(rows);
    FTotalTracks = int(rows.size());
    QString status = SearchStatusText(FTotalTracks, searchMaxResults(), SearchFrameString(5));
    // Searches by tag fields read the tag cache, which fills again only as the libraries are rebuilt.
    if (dmSQLite && dmSQLite->CachePurged())
        status += QLatin1Char(' ') + SearchFrameString(6);
    lbStatus->setText(status);
    Q_EMIT Searched();
}

void TSearchFr::BuildSearchQuery()
{
    FSearchQuery.clear();
    // Library id -1 is the folder source, or no source at all. The first search starts the folder
    // read, and no query is built until the read has produced its list.
    if (FCurLibrary.Id == -1) {
        if (!FFolder.isEmpty() && !FFolderItems && !FFolderLoad)
            StartFolderLoad();
        if (FFolder.isEmpty() || !FFolderItems)
            return;
    }
    FQueryBuildParams.TempTableName = FTempTableName;
    FQueryBuildParams.Init();
    FQueryBuildParams.LibraryId = FCurLibrary.Id;
    SetSearchFieldFilter(FQueryBuildParams, FCurField, edFindText->text());
    FQueryBuildParams.TagsString = TagsList1->TagsString();
    if (!dmSQLite)
        return;
    const QString order = GetOrderByClause(FSortColumn, FLV->header()->sortIndicatorOrder() == Qt::AscendingOrder,
                                           SystemIni ? SystemIni->AdditionalInfoStorage : aiSQLite);
    // The query joins the library conditions, the ORDER BY clause for the sort column and
    // direction, and the result limit.
    FSearchQuery = SearchQueryText(dmSQLite->LibraryBuildQuery(FQueryBuildParams), order, searchMaxResults());
}

void TSearchFr::BuildSourceMenu()
{
    // Rebuilt every time the menu opens, so that libraries added or removed since then show up.
    pmSource->clear();
    connect(pmSource->addAction(SearchFrameString(1)), &QAction::triggered, this, [this] { SelectAllLibraries(); });
    pmSource->addSeparator();
    FLibraryList.clear();
    if (dmSQLite)
        dmSQLite->LibraryGetList(FLibraryList);
    for (int i = 0; i < FLibraryList.size(); ++i) {
        QAction *a = pmSource->addAction(FLibraryList[i].Name);
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] {
            // The bound check guards against an index that no longer exists in FLibraryList.
            if (i < FLibraryList.size())
                SelectLibrary(FLibraryList[i].Id, false);
        });
    }
    if (FLibraryList.isEmpty())
        pmSource->addAction(SearchFrameString(2))->setEnabled(false);
    pmSource->addSeparator();
    connect(pmSource->addAction(SearchFrameString(3)), &QAction::triggered, this, [this] { ChooseFolder(); });
}

void TSearchFr::SelectLibrary(int AId, bool ANoSearch)
{
    // Clearing the folder first also sets the id to -1, stops any folder read and empties the
    // temporary table.
    SetFolder(QString());
    FCurLibrary = {-1, QString()};
    if (AId != -1) {
        const auto it = std::find_if(FLibraryList.begin(), FLibraryList.end(),
                                     [AId](const TLibraryListItem &L) { return L.Id == AId; });
        // An id that is not in the list leaves the source at -1.
        if (it != FLibraryList.end())
            FCurLibrary = *it;
    }
    // With ANoSearch set, neither the caption nor the results change; the caller does both.
    if (!ANoSearch) {
        UpdateSourceCaption();
        RunSearch();
    }
}

// Unlike SetFolder, this neither runs a search nor stops a folder read or clears the folder watch.
void TSearchFr::SelectAllLibraries()
{
    FFolder.clear();
    FTempConnectId = -1;
    FCurLibrary = {-2, QString()};
    FFolderItems.reset();
    UpdateSourceCaption();
}

void TSearchFr::ChooseFolder()
{
    QString folder;
    if (SelectFolder(this, folder)) {
        SetFolder(folder);
        RunSearch();
    }
}

void TSearchFr::SetFolder(const QString &AFolder)
{
    FFolder = AFolder;
    FTempConnectId = -1;
    FCurLibrary = {-1, QString()};
    UpdateSourceCaption();
    btSource->setToolTip(AFolder);
    // Stops the old folder's read and recreates the temporary table empty before the new folder is
    // read.
    StopFolderLoad(true);
    FFolderItems.reset();
    // The watcher keeps only the chosen folder, so changes to the folder shown before no longer
    // reset the table.
    if (!FWatch.directories().isEmpty())
        FWatch.removePaths(FWatch.directories());
    if (!AFolder.isEmpty())
        FWatch.addPath(AFolder);
}

void TSearchFr::UpdateSourceCaption()
{
    QString text;
    if (!FFolder.isEmpty()) {
        QString f = FFolder;
        // Trailing slashes are cut, but a lone "/" is kept. For example, "/music/rock/" becomes
        // "/music/rock" and is shown as the folder caption followed by "rock".
        while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
            f.chop(1);
        text = LangStrings[70] + QLatin1Char(' ') + f.section(QLatin1Char('/'), -1);
    } else if (FCurLibrary.Id == -2) {
        text = QStringLiteral("(All)");
    } else if (FCurLibrary.Id == -1) {
        text = LangStrings[71];
    } else {
        text = FCurLibrary.Name;
    }
    // The tooltip holds the folder's full path and is cleared for any other source.
    if (FFolder.isEmpty())
        btSource->setToolTip(QString());
    btSource->setText(QLatin1Char(' ') + text);
}

void TSearchFr::UpdateFieldCaption()
{
    const QList<QAction *> items = pmField->actions();
    // Falls back to the "Select field" string while no valid field is chosen.
    const QString text = FCurField >= 0 && FCurField < items.size() ? items[FCurField]->text() : SearchFrameString(0);
    btField->setText(QLatin1Char(' ') + text);
}

void TSearchFr::StartFolderLoad()
{
    // Only one read runs at a time, and any earlier one is stopped before the new one starts.
    StopFolderLoad(true);
    FFolderLoad = std::make_unique<TSearchLoadFolderThrd>(this, FFolder);
    FFolderLoad->start();
    tmrFolderLoad.start();
}

void TSearchFr::StopFolderLoad(bool AResetTempTable)
{
    tmrFolderLoad.stop();
    if (FFolderLoad) {
        // The loader is moved out before it is stopped, so that while it stops, and after, its
        // loaded notice no longer matches FFolderLoad and is ignored.
        std::unique_ptr<TSearchLoadFolderThrd> loader = std::move(FFolderLoad);
        loader->Stop();
        loader.reset();
    }
    FFolderItems.reset();
    // With AResetTempTable set, the table is recreated and therefore empty, so that rows from the
    // old folder cannot match.
    if (AResetTempTable && dmSQLite)
        dmSQLite->LibraryCreateTempTable(FTempTableName);
}

void TSearchFr::FolderLoaded(TSearchLoadFolderThrd *ALoader)
{
    // Only the current loader's list is used; notices from loaders already replaced are ignored.
    if (!ALoader || ALoader != FFolderLoad.get())
        return;
    // The loader stays in FFolderLoad after it finishes, and with FFolderItems set,
    // BuildSearchQuery does not start another read.
    FFolderItems = std::make_unique<QList<TLibraryTrack>>(ALoader->List());
    tmrFolderLoad.stop();
    FillFolderTempTable();
    RunSearch();
}

void TSearchFr::FillFolderTempTable()
{
    if (!dmSQLite)
        return;
    // The connection id is recorded before the table is filled, so that RunSearch refills it on
    // any later connection.
    FTempConnectId = dmSQLite->ConnectId();
    if (!dmSQLite->LibraryCreateTempTable(FTempTableName)) {
        MyMessageBox(QStringLiteral("An error occurred while processing the file list from a folder (1)"),
                     QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    if (FFolderItems && !dmSQLite->LibraryTempTableInsert(FTempTableName, *FFolderItems))
        MyMessageBox(QStringLiteral("An error occurred while processing the file list from a folder (2)"),
                     QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
}

void TSearchFr::FolderChanged()
{
    // Dropping the list and the loader means the next search reads the folder again; nothing is
    // searched here.
    FTempConnectId = -1;
    StopFolderLoad(true);
}

QStringList TSearchFr::SelectedFileNames() const
{
    return FLV->SelectedFileNames();
}

void TSearchFr::SelectRow(int ARow)
{
    const QModelIndex idx = FModel->index(ARow, 0);
    // Makes the row current and the only one selected, then scrolls to it.
    FLV->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FLV->scrollTo(idx);
    FLV->viewport()->update();
}

bool TSearchFr::HasFocusInFrame() const
{
    return edFindText->hasFocus() || btField->hasFocus() || FLV->hasFocus();
}

void TSearchFr::AddSelectedToPlaylist(int AMode, bool AFirstOnly)
{
    if (!UACHasPerm(ucEditPlaylist, true) || !PlaybackControl || PlaybackControl->PlaylistIdx() == -1)
        return;
    // The keys and menu add tracks only while this page has focus.
    if (!HasFocusInFrame())
        return;
    QStringList files = SelectedFileNames();
    if (AFirstOnly && files.size() > 1)
        files = files.mid(0, 1);
    IPlaylistFrame *frame = PlaybackControl->PlaylistFr();
    if (!frame || files.isEmpty())
        return;
    // A file removed since the search would only become a dead playlist item.
    QStringList missing;
    // Missing files are removed from the list and reported together, while non-file items stay in
    // the list.
    for (auto it = files.begin(); it != files.end();) {
        if (!IsNonFileItem(*it) && !QFileInfo::exists(*it)) {
            missing << *it;
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    if (!missing.isEmpty())
        MyMessageBox(QStringLiteral("File not found:\n") + missing.join(QLatin1Char('\n')), QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
    if (files.isEmpty())
        return;
    orvanta::TPlaylistEditing editor(*frame);
    // Mode 0 inserts after the playlist's selection; any other mode appends at position -1, and
    // the tree is repainted only when something was added.
    if (AMode == 0)
        editor.InsertAfterSelected(files, QString());
    else if (editor.InsertAtPos(files, -1) > 0)
        frame->RepaintTree();
}

void TSearchFr::PrelistenSelected()
{
    const QList<int> rows = FLV->SelectedRows();
    if (rows.isEmpty())
        return;
    try {
        // Only the first selected row is pre-listened.
        ShowPrelisten(FModel->Row(rows.first()).FileName, this);
    } catch (const std::exception &E) {
        MyMessageBox(QString::fromUtf8(E.what()), QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    }
}

void TSearchFr::CueBenchSelected()
{
    const QList<int> rows = FLV->SelectedRows();
    if (rows.isEmpty())
        return;
    // The tool gets this page's socket path, so it can ask this page for neighbouring tracks.
    orvanta::LaunchCueBench(FModel->Row(rows.first()).FileName, ProgramFolder, ToolSocketPath(), ProfileFileName, this);
}

void TSearchFr::ListDoubleClick()
{
    if (!UACHasPerm(ucEditPlaylist, true) || FLV->SelectedRows().isEmpty() || !PlaybackControl
        || PlaybackControl->PlaylistIdx() == -1)
        return;
    // Profile value 0 pre-listens, 1 adds the first selected track, and any other value does
    // nothing; without a profile, 1 is used.
    const int fn = Profile ? Profile->OtherListsDoubleClickFunction : 1;
    if (fn == 0)
        Prelisten1->trigger();
    else if (fn == 1)
        AddSelectedToPlaylist(0, true);
}

QString TSearchFr::NeighbourTrack(int ADirection)
{
    const QList<int> rows = FLV->SelectedRows();
    if (rows.isEmpty())
        return {};
    const int start = rows.first();
    // The starting file and the file found are both marked as edited by the tool.
    orvanta::AddCueBenchEditedFile(FModel->Row(start).FileName);
    QStringList files;
    for (int r = 0; r < FModel->Count(); ++r)
        files << FModel->Row(r).FileName;
    int found = -1;
    // Direction -1 or 1 looks for a neighbour of the first selected row; any other value returns
    // that row itself, but only when it is a file.
    if (ADirection == -1 || ADirection == 1)
        found = orvanta::NeighbourTrackRow(files, start, ADirection);
    else if (!IsNonFileItem(files[start]))
        found = start;
    if (found < 0)
        return {};
    orvanta::AddCueBenchEditedFile(files[found]);
    // Selecting the row found makes the next request start from it.
    SelectRow(found);
    return files[found];
}

QString TSearchFr::ToolSocketPath() const
{
    return FToolServer ? FToolServer->Path() : QString();
}

qint64 TSearchFr::ToolRequest(const orvanta::TWndRecord &ARecord)
{
    // Messages other than the neighbour request are answered with 0 and nothing else happens.
    if (ARecord.Msg != quint32(orvanta::WM_NEIGHBOUR_TRACK))
        return 0;
    const QString asker = orvanta::AskerSocketPath(ARecord.Data);
    if (asker.isEmpty())
        return 0;
    const int direction = int(ARecord.WParam);
    // Answered after the asking tool has its reply: it may wait for that before it reads ours.
    QMetaObject::invokeMethod(
        this, [this, asker, direction] { orvanta::SendNeighbourAnswer(asker, NeighbourTrack(direction)); },
        Qt::QueuedConnection);
    return 0;
}

QString TSearchFr::PrelistenGetNextTrack(int ACurIndex)
{
    // An index outside the list ends pre-listening with an empty name.
    if (ACurIndex < 0 || ACurIndex >= FModel->Count())
        return {};
    SelectRow(ACurIndex);
    return FModel->Row(ACurIndex).FileName;
}

int TSearchFr::PrelistenGetInitialIndex()
{
    const QList<int> rows = FLV->SelectedRows();
    // Pre-listening starts at the first selected row, or at -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first();
}
