/*
 * Shows folders as a tree that is filled on demand, each node owning a TShellItem that is also
 * indexed by a never-reused id in FItems. Expanding a node first resets it to a placeholder, then
 * starts a background QThread. Threads wait their turn on one global mutex, list the folder, the
 * places or the volumes, and post the list back through a shared mailbox as a queued call.
 * onEnumerated finds the item again by id and drops results whose node was cancelled or deleted.
 * Otherwise AddChildren adds and sorts the children and picks the child that lies on the walk
 * target. walkStep expands that child, whose listing brings the next step, until the target is
 * selected or the walk gives up.
 */
#include "controls/mz_shell_tree_view.h"

#include "controls/desktop_entry.h"
#include "controls/mount_table.h"
#include "core/util/mz_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace {

// A thread waiting for the listing lock notices cancellation within this many milliseconds.
constexpr int kEnumLockPollMs = 100;
// A walk expands at most this many nodes, one per level it descends.
constexpr int kMaxWalkSteps = 21;
constexpr qint64 kMaxDesktopFileBytes = 1 << 20; // a link file is a few lines
// A placeholder child gives an unlisted folder its expand arrow.
const QString kPlaceholder = QStringLiteral("...");

// One listing at a time across all trees, so a slow disk is not hit by several at once.
std::mutex g_enumLock;
// This counts threads from start until they have posted, across every tree; runningEnumerations
// reports it.
std::atomic<int> g_liveEnumThreads{0};

// Empty stays empty, which marks a virtual item. Other paths are normalised so that isPathPrefix
// can compare them as text.
QString clean(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QIcon stockIcon(QFileIconProvider::IconType type)
{
    static QFileIconProvider provider;
    return provider.icon(type);
}

} // namespace

// Listing threads reach the tree only through this, under its lock, so the tree cannot go mid-post.
struct TShellTreeMailbox
{
    std::mutex lock;
    // This is null once the tree's destructor has run; threads read it only while holding the
    // lock.
    TMzShellTreeView *tree = nullptr;
};

// A node that owns the item it shows.
class TShellNode : public QTreeWidgetItem
{
public:
    TShellNode(std::unique_ptr<TShellItem> item, TMzShellTreeView *tree)
        : FItem(std::move(item))
        , FTree(tree)
    {
    }
    ~TShellNode() override
    {
        if (FItem) {
            if (FItem->FEnumCancel)
                FItem->FEnumCancel->store(true); // its late result is dropped
            // Taken or nested nodes no longer know their view, so the tree is held here.
            if (FTree)
                FTree->forgetItem(FItem.get());
        }
    }
    std::unique_ptr<TShellItem> FItem;
    // A QPointer becomes null if the view is destroyed first, so the destructor then skips
    // forgetItem.
    QPointer<TMzShellTreeView> FTree;
};

TMzShellTreeView::TMzShellTreeView(QWidget *parent)
    : QTreeWidget(parent)
    , FMailbox(std::make_shared<TShellTreeMailbox>())
{
    FMailbox->tree = this;
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &TMzShellTreeView::onExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TMzShellTreeView::onCollapsed);
}

TMzShellTreeView::~TMzShellTreeView()
{
    {
        // Taking the lock waits for any thread that is in the middle of posting; after this, no
        // new result can target this tree.
        std::lock_guard<std::mutex> guard(FMailbox->lock);
        FMailbox->tree = nullptr;
    }
    // Items go while the tree is still whole; running listings are told to stop and never wait here.
    FNextExpandNode = nullptr;
    FPath.clear();
    clear();
}

int TMzShellTreeView::runningEnumerations() const
{
    return g_liveEnumThreads.load();
}

TShellItem *TMzShellTreeView::itemOf(QTreeWidgetItem *node)
{
    // Placeholders are plain QTreeWidgetItems and give null here.
    auto *n = dynamic_cast<TShellNode *>(node);
    return n ? n->FItem.get() : nullptr;
}

void TMzShellTreeView::forgetItem(TShellItem *item)
{
    // The node destructor calls this, so a late result with this id finds nothing in onEnumerated.
    FItems.remove(item->FId);
    if (FNextExpandNode == item->FTreeNode)
        FNextExpandNode = nullptr;
}

void TMzShellTreeView::SetItemHeight(int h)
{
    FItemHeight = h;
    QTreeWidgetItemIterator it(this);
    // Existing rows are resized here; new nodes and placeholders take FItemHeight as they are
    // made.
    for (; *it; ++it)
        (*it)->setSizeHint(0, QSize(-1, h));
}

QTreeWidgetItem *TMzShellTreeView::makeNode(std::unique_ptr<TShellItem> item, QTreeWidgetItem *parent)
{
    // Ids start at 1 and only grow, so a result for a deleted node can never match a newer one.
    item->FId = FNextId++;
    TShellItem *raw = item.get();
    auto *node = new TShellNode(std::move(item), this);
    node->setText(0, raw->FDisplayName);
    node->setIcon(0, raw->FIcon);
    node->setSizeHint(0, QSize(-1, FItemHeight));
    raw->FTreeNode = node;
    FItems.insert(raw->FId, raw);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

void TMzShellTreeView::ResetChildren(QTreeWidgetItem *node)
{
    setUpdatesEnabled(false);
    // Deleting the old children runs their destructors, which cancel their listings and forget
    // their ids.
    qDeleteAll(node->takeChildren());
    auto *placeholder = new QTreeWidgetItem(QStringList(kPlaceholder));
    placeholder->setSizeHint(0, QSize(-1, FItemHeight));
    node->addChild(placeholder);
    setUpdatesEnabled(true);
}

void TMzShellTreeView::InitTree(const QString &Path)
{
    // The walk counter restarts, and clear() deletes every node before the new root is made.
    PathInitCnt = 0;
    setUpdatesEnabled(false);
    FNextExpandNode = nullptr;
    clear();
    // The target is set before listing starts, so that AddChildren can pick the first step towards
    // it.
    FPath = clean(Path);

    auto root = std::make_unique<TShellItem>();
    root->FIsRoot = true;
    root->IsFolder = true;
    root->FDisplayName = QStringLiteral("Desktop");
    root->FPath = clean(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    root->FIcon = stockIcon(QFileIconProvider::Desktop);
    QTreeWidgetItem *rootNode = makeNode(std::move(root), nullptr);
    Q_UNUSED(rootNode);
    // The root just added is the only top-level item, so index 0 is it.
    StartEnumeration(itemOf(topLevelItem(0)));
    setUpdatesEnabled(true);
}

QString TMzShellTreeView::SelectedPath() const
{
    const QList<QTreeWidgetItem *> sel = selectedItems();
    if (sel.isEmpty())
        return QString();
    const TShellItem *item = itemOf(sel.first());
    return item ? item->FPath : QString();
}

QString TMzShellTreeView::SelectedFolder() const
{
    const QString path = SelectedPath();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For a file, its folder is returned with the trailing slash: "/home/u/a.txt" gives
    // "/home/u/". A path without any slash gives an empty string.
    return slash >= 0 ? path.left(slash + 1) : QString();
}

bool TMzShellTreeView::isPathPrefix(const QString &prefix, const QString &path)
{
    // An empty prefix, as on virtual items, matches every path.
    if (prefix.isEmpty())
        return true;
    if (!path.startsWith(prefix))
        return false;
    // "/mus" against "/music" fails on the 'i'. "/" against "/music" passes because the prefix
    // already ends in '/'.
    return path.size() == prefix.size() || prefix.endsWith(QLatin1Char('/')) || path.at(prefix.size()) == QLatin1Char('/');
}

bool TMzShellTreeView::shellNodeLess(const TShellItem *a, const TShellItem *b)
{
    // A placeholder is never less than anything, so the stable sort leaves it in place.
    if (!a || !b)
        return false;
    if (a->IsFolder != b->IsFolder)
        return a->IsFolder;
    return CompareStrLogical(a->FPath, b->FPath) < 0;
}

// ---- enumeration -----------------------------------------------------------------------------------------

QList<TEnumListItem> TMzShellTreeView::enumerateFolder(const QString &folder, const std::atomic<bool> &cancel)
{
    QList<TEnumListItem> out;
    // Canonical paths resolve links, so the ancestry test compares real locations.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    // Cancellation is checked per entry, so listing a deleted node stops early.
    while (it.hasNext() && !cancel.load()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) {
            // A link back into its own ancestry would open an endless chain of the same folders.
            const QString target = info.canonicalFilePath();
            // A broken link, which has an empty target, is skipped. A link inside /a/b pointing to
            // /a is also skipped, because "/a" prefixes "/a/b".
            if (target.isEmpty() || isPathPrefix(target, canonicalFolder))
                continue;
        }
        // The Dirs filter yields only folders, and hidden ones are left out because QDir::Hidden
        // is not asked for.
        out.append({info.fileName(), clean(info.absoluteFilePath()), true, false});
    }
    return out;
}

namespace {

QList<TEnumListItem> enumeratePlaces(const QString &desktop, const std::atomic<bool> &cancel)
{
    QList<TEnumListItem> out;
    // Computer comes first with an empty path, which makes it the walk's default first step.
    out.append({QStringLiteral("Computer"), QString(), true, true});
    const QString home = clean(QDir::homePath());
    if (!home.isEmpty() && QFileInfo(home).isDir())
        out.append({QStringLiteral("Home"), home, true, false});
    // When the desktop is the home folder itself, its contents are not repeated.
    if (!desktop.isEmpty() && desktop != home && QFileInfo(desktop).isDir())
        out.append(TMzShellTreeView::enumerateFolder(desktop, cancel));
    return out;
}

QList<TEnumListItem> enumerateVolumes()
{
    QList<TEnumListItem> out;
    // A bind mount shows a folder of a volume that is already listed (containers, sandboxes): not a drive.
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    // If mountinfo cannot be read, no volume is filtered out.
    const QSet<QString> binds = mountInfo.open(QIODevice::ReadOnly)
        ? orvanta::bindMountPoints(QString::fromUtf8(mountInfo.readAll()))
        : QSet<QString>();
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = clean(v.rootPath());
        if (binds.contains(root))
            continue;
        QString name = v.displayName();
        if (root == QLatin1String("/"))
            name = QStringLiteral("File System");
        out.append({name, root, true, false});
    }
    return out;
}

} // namespace

void TMzShellTreeView::StartEnumeration(TShellItem *item)
{
    // One listing per item runs at a time; a second request while one runs is ignored.
    if (!item || item->IsEnumThreadRunning())
        return;
    // The item and the thread share this flag. The item's copy is dropped when the result arrives
    // or the node is deleted.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    item->FEnumCancel = cancel;
    const quint64 id = item->FId;
    const bool isRoot = item->FIsRoot;
    const bool isComputer = item->FIsComputer;
    // The thread gets copies only, so it never touches the item, which the main thread may delete.
    const QString path = item->FPath;
    std::shared_ptr<TShellTreeMailbox> mailbox = FMailbox;
    // The count rises before start, so a thread that is still waiting for the lock is counted.
    ++g_liveEnumThreads;
    QThread *thread = QThread::create([mailbox, id, isRoot, isComputer, path, cancel] {
        std::unique_lock<std::mutex> lock(g_enumLock, std::defer_lock);
        // Polling try_lock instead of blocking lets a cancelled thread leave without waiting for
        // slower listings.
        while (!lock.try_lock()) {
            if (cancel->load())
                break;
            QThread::msleep(kEnumLockPollMs);
        }
        QList<TEnumListItem> list;
        // A cancelled thread still posts an empty list, and onEnumerated drops it.
        if (lock.owns_lock() && !cancel->load()) {
            if (isRoot)
                list = enumeratePlaces(path, *cancel);
            else if (isComputer)
                list = enumerateVolumes();
            else
                list = TMzShellTreeView::enumerateFolder(path, *cancel);
        }
        // The lock is released before posting, so the next waiting listing can begin.
        if (lock.owns_lock())
            lock.unlock();
        {
            // A tree that goes after this post drops the queued call with its other events.
            std::lock_guard<std::mutex> guard(mailbox->lock);
            if (TMzShellTreeView *tree = mailbox->tree)
                QMetaObject::invokeMethod(
                    tree, [tree, id, cancel, list] { tree->onEnumerated(id, cancel, list); }, Qt::QueuedConnection);
        }
        --g_liveEnumThreads;
    });
    thread->setObjectName(QStringLiteral("ShEnum"));
    // Each thread deletes itself once it finishes.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void TMzShellTreeView::onEnumerated(quint64 id, const std::shared_ptr<std::atomic<bool>> &cancel,
                                    const QList<TEnumListItem> &list)
{
    TShellItem *item = FItems.value(id);
    // Only the token of this very listing is cleared, never that of a later one.
    if (item && item->FEnumCancel == cancel)
        item->FEnumCancel.reset(); // it may be expanded again
    if (cancel->load() || !item)
        return; // its node went away
    // The root's listing lies flat beside it at the top level.
    QTreeWidgetItem *node = item->FIsRoot ? nullptr : item->FTreeNode;
    AddChildren(list, node);
    QTreeWidgetItem *anchor = node ? node : topLevelItem(0);
    if (anchor && FItemHeight > 0) {
        // With a 420-pixel viewport and 21-pixel rows, 20 rows fit. A list of 25 puts the anchor
        // at the top; a shorter list scrolls just enough to show its last child.
        if (list.size() > viewport()->height() / FItemHeight)
            scrollToItem(anchor, QAbstractItemView::PositionAtTop);
        else if (anchor->childCount() > 0)
            scrollToItem(anchor->child(anchor->childCount() - 1));
    }
    Q_EMIT childrenAdded(node);
    // The walk continues from a queued call, after this handler and any signal handlers have
    // returned.
    QMetaObject::invokeMethod(this, &TMzShellTreeView::walkStep, Qt::QueuedConnection);
}

void TMzShellTreeView::AddChildren(const QList<TEnumListItem> &list, QTreeWidgetItem *node)
{
    setUpdatesEnabled(false);
    QTreeWidgetItem *sortNode = node ? node : topLevelItem(0);
    // The walk stops unless one of the new children lies on the target path.
    FNextExpandNode = nullptr;
    for (int i = 0; i < list.size(); ++i) {
        const TEnumListItem &e = list[i];
        auto item = std::make_unique<TShellItem>();
        item->FDisplayName = e.DisplayName;
        item->FPath = e.Path;
        item->IsFolder = e.IsFolder;
        item->FIsComputer = e.IsVirtualComputer;
        // The Computer entry gets the computer icon, children of Computer get drive icons, and all
        // others get folder icons.
        item->FIcon = stockIcon(e.IsVirtualComputer ? QFileIconProvider::Computer
                                : (node && itemOf(node) && itemOf(node)->FIsComputer) ? QFileIconProvider::Drive
                                                                                       : QFileIconProvider::Folder);
        const bool folder = item->IsFolder;
        const QString path = item->FPath;
        QTreeWidgetItem *child = makeNode(std::move(item), node);
        // The last matching child wins, and an empty path counts only for the first entry. For the
        // target "/home/u/Music", Computer is chosen first and then Home ("/home/u") replaces it.
        if ((!path.isEmpty() || i == 0) && isPathPrefix(path, FPath) && !FPath.isEmpty())
            FNextExpandNode = child;
        if (folder) {
            auto *placeholder = new QTreeWidgetItem(QStringList(kPlaceholder));
            placeholder->setSizeHint(0, QSize(-1, FItemHeight));
            child->addChild(placeholder);
        }
    }
    // The placeholder from ResetChildren is still the first child; it is removed only now that
    // real children exist.
    if (sortNode && sortNode->childCount() > 0 && !itemOf(sortNode->child(0)))
        delete sortNode->child(0);
    if (sortNode && sortNode->childCount() > 1) {
        // Children are taken, sorted and re-added. The stable sort keeps equal siblings in listing
        // order.
        QList<QTreeWidgetItem *> children = sortNode->takeChildren();
        std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
            return shellNodeLess(itemOf(a), itemOf(b));
        });
        sortNode->addChildren(children);
    }
    setUpdatesEnabled(true);
}

void TMzShellTreeView::walkStep()
{
    if (FPath.isEmpty())
        return;
    if (PathInitCnt >= kMaxWalkSteps) {
        // A walk that has not arrived by now gives up where it is.
        FPath.clear();
        Q_EMIT walkFinished();
        return;
    }
    ++PathInitCnt;
    // No child lay on the path, so the walk ends at the last node it opened.
    if (!FNextExpandNode) {
        FPath.clear();
        Q_EMIT walkFinished();
        return;
    }
    QTreeWidgetItem *node = FNextExpandNode;
    // Expanding emits itemExpanded, and onExpanded starts the listing whose result queues the next
    // walkStep.
    node->setExpanded(true);
    const TShellItem *item = itemOf(node);
    if (!item)
        return;
    // When the target is reached it is selected and the walk ends; otherwise the pending listing
    // carries the walk on.
    if (item->FPath == FPath) {
        setCurrentItem(node);
        node->setSelected(true);
        FPath.clear();
        Q_EMIT walkFinished();
    }
}

void TMzShellTreeView::onExpanded(QTreeWidgetItem *node)
{
    TShellItem *item = itemOf(node);
    if (!item)
        return;
    if (item->IsEnumThreadRunning()) {
        // Still listing: the placeholder stays until the children arrive.
        return;
    }
    // Every expansion lists the folder afresh, replacing whatever children it had.
    ResetChildren(node);
    StartEnumeration(item);
}

void TMzShellTreeView::onCollapsed(QTreeWidgetItem *node)
{
    // Collapsing forgets the children; the next expansion lists the folder afresh.
    if (itemOf(node))
        ResetChildren(node);
}

// ---- shortcuts -------------------------------------------------------------------------------------------

bool ResolveShellLink(const QString &FileName, QString &Target)
{
    // Target is cleared first, so every false return leaves it empty.
    Target.clear();
    const QFileInfo info(FileName);
    if (info.isSymLink()) {
        Target = info.symLinkTarget();
        return true;
    }
    // The suffix test ignores case, so "x.DESKTOP" also qualifies.
    if (!info.isFile() || info.suffix().toLower() != QLatin1String("desktop"))
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 1 MiB is read, however large the file is.
    const QHash<QString, QString> entry = orvanta::readDesktopEntry(file.read(kMaxDesktopFileBytes));
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Link"))
        return false;
    const QUrl url(entry.value(QStringLiteral("URL")));
    if (!url.isLocalFile())
        return false;
    Target = url.toLocalFile();
    return true;
}
