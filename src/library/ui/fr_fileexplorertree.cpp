/*
 * A tree-shaped file explorer page with a search bar. A file system model rooted at the file
 * system root feeds a tree view whose selection playlist views read when files are dragged out.
 * InitTree opens the tree down to a folder, and because the model lists folders lazily, the
 * directoryLoaded handler keeps scrolling to that target until the user expands something else. FN
 * holds the path under the last mouse press and is what Prelisten and Cue Bench use, while Add to
 * playlist uses the current index. Init must run after construction to translate captions, set
 * filters, colours and font, and restore the search bar setting.
 */
#include "library/ui/fr_fileexplorertree.h"

#include "controls/color_ref.h"
#include "controls/mz_shell_tree_view.h"
#include "services/frames/selected_file_names.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "library/ui/explorer_actions.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta::library {

namespace {

// A playlist view takes every selected node's path from the tree it is dragged from.
class TExplorerTreeView : public QTreeView, public ISelectedFileNames
{
public:
    using QTreeView::QTreeView;
    // Paths are sorted by their row's top on screen, so a drop gets them in display order rather
    // than in the order they were clicked.
    QStringList SelectedFileNames() const override
    {
        QStringList out;
        const auto *fs = qobject_cast<const QFileSystemModel *>(model());
        QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
        std::sort(rows.begin(), rows.end(), [this](const QModelIndex &A, const QModelIndex &B) {
            return visualRect(A).top() < visualRect(B).top();
        });
        // Without a file system model the list stays empty.
        for (const QModelIndex &i : rows)
            if (fs)
                out << fs->filePath(i);
        return out;
    }
};

} // namespace

TFileExplorerTreeFr::TFileExplorerTreeFr(QWidget *AParent)
    : QWidget(AParent), FModel(new QFileSystemModel(this)), FActions(new TExplorerActions(this))
{
    setObjectName(QStringLiteral("FileExplorerTreeFr"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    MzShellTreeView1 = new TExplorerTreeView(this);
    MzShellTreeView1->setObjectName(QStringLiteral("MzShellTreeView1"));
    // Extended selection lets several files be dragged at once; the menu actions still take a
    // single path.
    MzShellTreeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MzShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MzShellTreeView1->setDragEnabled(true);
    MzShellTreeView1->setDragDropMode(QAbstractItemView::DragOnly);
    MzShellTreeView1->setIndentation(19);
    MzShellTreeView1->setHeaderHidden(true);
    MzShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    MzShellTreeView1->installEventFilter(this);
    // The viewport is filtered separately because mouse presses arrive there, not at the view.
    MzShellTreeView1->viewport()->installEventFilter(this);
    layout->addWidget(MzShellTreeView1, 1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    layout->addWidget(Edit1);

    // Unlike the list page, ".." is hidden; the tree itself leads up and down.
    FModel->setFilter(QDir::AllDirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    FModel->setNameFilterDisables(false);
    FModel->setReadOnly(true);
    FModel->setRootPath(QDir::rootPath());
    MzShellTreeView1->setModel(FModel);
    MzShellTreeView1->sortByColumn(0, Qt::AscendingOrder);
    MzShellTreeView1->setSortingEnabled(true);
    // The folders open towards the target as they are listed; each listing brings the target into view.
    connect(FModel, &QFileSystemModel::directoryLoaded, this, [this] {
        if (!FScrollTarget.isEmpty())
            MzShellTreeView1->scrollTo(FModel->index(FScrollTarget), QAbstractItemView::PositionAtTop);
    });
    connect(MzShellTreeView1, &QTreeView::expanded, this, [this](const QModelIndex &AIndex) {
        // Expanding the target itself keeps the target; expanding any other node clears it, so
        // later listings no longer pull the view back.
        if (FModel->filePath(AIndex) != FScrollTarget)
            FScrollTarget.clear();
    });
    // Only the name column stays; size, type and date are hidden.
    for (int c = 1; c < FModel->columnCount(); ++c)
        MzShellTreeView1->hideColumn(c);

    Showsearchbar1 = FActions->Menu()->addAction(tr("Show search bar"));
    Showsearchbar1->setObjectName(QStringLiteral("Showsearchbar1"));
    Showsearchbar1->setCheckable(true);
    // The item is hidden from the shared menu but still works through its checked state; starting
    // checked means Init only toggles it when the profile turns the bar off.
    Showsearchbar1->setVisible(false);
    Showsearchbar1->setChecked(true);
    connect(Showsearchbar1, &QAction::toggled, this, [this](bool AOn) {
        Edit1->setVisible(AOn);
        // The choice is written back to the profile each time the bar is shown or hidden.
        if (Profile)
            Profile->ExplorerSearchBar = AOn;
    });
    connect(MzShellTreeView1, &QTreeView::customContextMenuRequested, this, [this](const QPoint &APos) {
        FActions->Menu()->popup(MzShellTreeView1->viewport()->mapToGlobal(APos));
    });
    connect(MzShellTreeView1, &QTreeView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        // A folder is left to the tree's own double-click expansion; only files run the profile's
        // double-click function.
        if (!AIndex.isValid() || FModel->isDir(AIndex))
            return;
        FActions->RunDoubleClickAction();
    });
    connect(FActions->Addtoplaylist1, &QAction::triggered, this, [this] { AddToPlaylist(); });
    // Refresh reopens the tree at the current item, or at Dir when there is none.
    connect(FActions->Refresh1, &QAction::triggered, this, [this] { InitTree(Folder()); });
    connect(FActions->Prelisten1, &QAction::triggered, this, [this] {
        // FN is the path last pressed on with the mouse, not necessarily the current index.
        if (!FN.isEmpty())
            TExplorerActions::Prelisten(FN);
    });
    connect(FActions->CueBench1, &QAction::triggered, this, [this] {
        if (!FN.isEmpty() && FActions->OnCueBench)
            FActions->OnCueBench(FN);
    });
}

void TFileExplorerTreeFr::Init()
{
    TranslateCaptions(this, QStringLiteral("Form1.MenuItems"), false);
    FModel->setNameFilters(TExplorerActions::NameFilters());
    UpdateColors();
    ApplyTreeFont();
    // QAction emits toggled only on a change, so a stored true leaves the already visible bar
    // alone.
    if (Profile)
        Showsearchbar1->setChecked(Profile->ExplorerSearchBar);
}

void TFileExplorerTreeFr::UpdateColors()
{
    if (!Profile)
        return;
    const QColor lists = toQColor(ColorRef(Profile->ListsColor));
    for (QWidget *w : std::initializer_list<QWidget *>{MzShellTreeView1, Edit1}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, lists);
        w->setPalette(p);
    }
}

void TFileExplorerTreeFr::ApplyTreeFont()
{
    if (!Profile)
        return;
    MzShellTreeView1->setFont(toQFont(*Profile->MainFont));
}

QString TFileExplorerTreeFr::Folder() const
{
    const QModelIndex index = MzShellTreeView1->currentIndex();
    // The current item wins over Dir; Dir is used only while nothing is current.
    return index.isValid() ? FModel->filePath(index) : Dir;
}

void TFileExplorerTreeFr::SetFolder(const QString &AFolder)
{
    Dir = AFolder;
    UpdateTree();
}

void TFileExplorerTreeFr::UpdateTree()
{
    ApplyTreeFont();
    // A Dir that is empty or no longer a folder opens nothing and scrolls to the top.
    InitTree(!Dir.isEmpty() && QFileInfo(Dir).isDir() ? Dir : QString());
}

void TFileExplorerTreeFr::InitTree(const QString &APath)
{
    // Collapsing first means only the path to the new target is left open.
    MzShellTreeView1->collapseAll();
    MzShellTreeView1->clearSelection();
    // A path through links that loop has no canonical form and opens nothing.
    const QString target = APath.isEmpty() ? QString() : QFileInfo(APath).canonicalFilePath();
    // The target is cleared before the ancestors are expanded so their expanded signals have
    // nothing to drop, and set again once the path is open.
    FScrollTarget.clear();
    if (target.isEmpty()) {
        MzShellTreeView1->setCurrentIndex(QModelIndex());
        MzShellTreeView1->scrollToTop();
        return;
    }
    const QModelIndex index = FModel->index(target);
    // Every ancestor is expanded, from the nearest up to the top, so the target row becomes
    // visible.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        MzShellTreeView1->expand(up);
    MzShellTreeView1->expand(index);
    FScrollTarget = target;
    MzShellTreeView1->setCurrentIndex(index);
    MzShellTreeView1->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void TFileExplorerTreeFr::AddToPlaylist()
{
    const QModelIndex index = MzShellTreeView1->currentIndex();
    // Nothing happens without a current item or while no playlist page is shown, not even for a
    // shortcut.
    if (!index.isValid() || !TExplorerActions::PlaylistShown())
        return;
    const QString path = FModel->filePath(index);
    // A shortcut is a link here, and a link to a folder lists as a folder: shortcuts come first.
    if (TExplorerActions::IsShortcut(path)) {
        QString target;
        if (ResolveShellLink(path, target) && QFileInfo(target).isDir())
            InitTree(target);
        return;
    }
    // Only files are added, and only when the remote access check grants playlist editing.
    if (!FModel->isDir(index) && UACHasPerm(ucEditPlaylist, true))
        TExplorerActions::AddToPlaylist(path);
}

void TFileExplorerTreeFr::SearchShellTree(bool AFindNext)
{
    const QString text = Edit1->text();
    if (text.isEmpty())
        return;
    // Visible nodes in display order.
    QModelIndex start = AFindNext ? MzShellTreeView1->indexBelow(MzShellTreeView1->currentIndex()) : QModelIndex();
    if (!start.isValid())
        start = FModel->index(0, 0, MzShellTreeView1->rootIndex());
    // indexBelow walks only visible rows, so files inside collapsed folders are not searched.
    for (QModelIndex i = start; i.isValid(); i = MzShellTreeView1->indexBelow(i)) {
        const QString name = i.data().toString();
        // The match is a case-insensitive substring: "rock" finds "Hard Rock"; a node named "..."
        // is never matched.
        if (name != QLatin1String("...") && name.contains(text, Qt::CaseInsensitive)) {
            // The match replaces the selection and becomes the current item, so Folder and Add to
            // playlist then use it.
            MzShellTreeView1->clearSelection();
            MzShellTreeView1->setCurrentIndex(i);
            MzShellTreeView1->scrollTo(i);
            return;
        }
    }
}

bool TFileExplorerTreeFr::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == Edit1) {
        if (AEvent->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(AEvent)->key();
            // Every key release searches: Return or Enter moves to the next match, any other key
            // searches again from the top as the text grows.
            SearchShellTree(key == Qt::Key_Return || key == Qt::Key_Enter);
        } else if (AEvent->type() == QEvent::MouseButtonPress) {
            // A click into the search field clears it.
            Edit1->clear();
        }
    } else if (AWatched == MzShellTreeView1->viewport() && AEvent->type() == QEvent::MouseButtonPress) {
        const QModelIndex index = MzShellTreeView1->indexAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        // A press on empty space keeps the previous FN.
        if (index.isValid())
            FN = FModel->filePath(index);
    } else if (AWatched == MzShellTreeView1 && FActions->HandleInsertKey(AEvent)) {
        return true;
    }
    // The watched widgets still get their events, except an Insert key taken above.
    return QWidget::eventFilter(AWatched, AEvent);
}

} // namespace orvanta::library
