#pragma once

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QTreeWidget>

#include <atomic>
#include <memory>

class QTreeWidgetItem;
struct TShellTreeMailbox;

// What a node of the folder tree shows. The tree owns it through its node.
class TShellItem
{
public:
    QString FDisplayName;
    QString FPath;          // empty for virtual items such as Computer
    QIcon FIcon;
    QTreeWidgetItem *FTreeNode = nullptr;
    bool FIsRoot = false;
    bool FIsComputer = false; // lists the mounted volumes
    bool IsFolder = false;
    // Identity for enumeration results that arrive after the node may have gone.
    quint64 FId = 0;
    // Set while an enumeration of this item's children runs; tells it to stop when the item goes.
    std::shared_ptr<std::atomic<bool>> FEnumCancel;

    bool IsEnumThreadRunning() const { return FEnumCancel != nullptr; }
};

// One enumerated child, as the background enumeration hands it to the tree.
struct TEnumListItem
{
    QString DisplayName;
    QString Path; // empty for virtual items
    bool IsFolder = false;
    bool IsVirtualComputer = false;
};

// A lazily filled tree of folders: the Desktop and its places (Computer with its mounted volumes, Home,
// the desktop's own folders) and, below them, folders. Expanding a node lists its folder on a background
// thread ("ShEnum", one listing at a time) and hands the children to the main thread; InitTree walks the
// tree open towards a folder and selects it.
class TMzShellTreeView : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
public:
    explicit TMzShellTreeView(QWidget *parent = nullptr);
    ~TMzShellTreeView() override;

    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int h);

    // Rebuilds the tree from the Desktop and, for a non-empty path, opens it towards that folder.
    void InitTree(const QString &Path);
    QString SelectedPath() const;
    QString SelectedFolder() const;
    // The item a node shows (none for a placeholder).
    static TShellItem *itemOf(QTreeWidgetItem *node);

    // Children of a folder as the enumeration lists them: sub-folders (not hidden), with symbolic links
    // that lead back into the folder's own ancestry left out. Public for tests.
    static QList<TEnumListItem> enumerateFolder(const QString &folder, const std::atomic<bool> &cancel);
    // Orders siblings: folders first, then items without a path, then paths in natural order.
    static bool shellNodeLess(const TShellItem *a, const TShellItem *b);
    // True when path is prefix or lies below it, by whole path components ("/mus" is not a prefix of "/music").
    static bool isPathPrefix(const QString &prefix, const QString &path);

    bool walkRunning() const { return !FPath.isEmpty(); }
    int runningEnumerations() const;

Q_SIGNALS:
    // A walk or an expansion finished adding children (tests and hosts wait for it).
    void childrenAdded(QTreeWidgetItem *node);
    void walkFinished();

private:
    friend class TShellNode;
    void ResetChildren(QTreeWidgetItem *node);
    void StartEnumeration(TShellItem *item);
    void onEnumerated(quint64 id, const std::shared_ptr<std::atomic<bool>> &cancel, const QList<TEnumListItem> &list);
    void AddChildren(const QList<TEnumListItem> &list, QTreeWidgetItem *node);
    void walkStep();
    void onExpanded(QTreeWidgetItem *node);
    void onCollapsed(QTreeWidgetItem *node);
    QTreeWidgetItem *makeNode(std::unique_ptr<TShellItem> item, QTreeWidgetItem *parent);
    void forgetItem(TShellItem *item);

    QString FPath; // target of the walk; empty when none runs
    int FItemHeight = 21;
    QTreeWidgetItem *FNextExpandNode = nullptr;
    int PathInitCnt = 0;
    quint64 FNextId = 1;
    QHash<quint64, TShellItem *> FItems;
    // Where listings post their results; emptied first thing when the tree goes.
    std::shared_ptr<TShellTreeMailbox> FMailbox;
};

// The target of a shortcut: a symbolic link's own target, or the folder a desktop link file names.
// False (and Target empty) for anything else.
bool ResolveShellLink(const QString &FileName, QString &Target);
