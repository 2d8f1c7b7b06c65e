/*
 * Presents the scheduler's event list as a two-level Qt tree: group rows at the root, each owning
 * the events whose group name matches without case, with ungrouped event rows beside them. Rebuild
 * replaces the whole Node tree from the list, applying filter, grouping and sort, and records the
 * list's generation. Readers compare that generation first, so a row built before a list change
 * yields nothing and posts one deferred rebuild. Sorting reorders the existing nodes and remaps
 * persistent indexes by node identity. Each index carries its Node as the internal pointer.
 */
#include "scheduler/page/event_page_model.h"

#include "core/schedule/schedule.h"
#include "scheduler/events/event_text.h"
#include "scheduler/events/schedule_list.h"

#include <QMetaObject>

#include <algorithm>

namespace orvanta::scheduler {

// A group row has no Event and a Group name. Parent is null at the root, and only root group rows
// get Children, so the tree is at most two levels deep.
struct TEventPageModel::Node
{
    TSchedule *Event = nullptr; // none for a group row
    QString Group;              // group rows: the stored name
    Node *Parent = nullptr;
    std::vector<std::unique_ptr<Node>> Children;
};

// The generation is taken while FRoot is empty, so the model starts up to date and has no rows
// until Rebuild runs.
TEventPageModel::TEventPageModel(TScheduleList &AList, QObject *AParent)
    : QAbstractItemModel(AParent), FList(AList), FBuiltGeneration(AList.Generation())
{
    Format = TColumnFormat::Current();
    for (int c = 0; c < ecColumnCount; ++c)
        FCaptions << QString::fromLatin1(ColumnInfo(c).Caption);
}

TEventPageModel::~TEventPageModel() = default;

bool TEventPageModel::Stale() const
{
    return FBuiltGeneration != FList.Generation();
}

// Called from const readers such as EventAt, hence the const_cast. The flag limits posting to one
// queued call. That call rechecks the flag and Stale, because a direct Rebuild in between clears
// the flag and catches the generation up.
void TEventPageModel::queueRebuild() const
{
    if (FRebuildQueued)
        return;
    FRebuildQueued = true;
    auto *self = const_cast<TEventPageModel *>(this);
    QMetaObject::invokeMethod(self, [self] {
        if (self->FRebuildQueued && self->Stale())
            self->Rebuild();
        self->FRebuildQueued = false;
    }, Qt::QueuedConnection);
}

void TEventPageModel::Clear()
{
    beginResetModel();
    FRoot.clear();
    FFindPos = QPersistentModelIndex();
    // Recording the current generation makes the emptied model count as up to date, so no reader
    // queues a rebuild while events are being freed.
    FBuiltGeneration = FList.Generation();
    endResetModel();
}

void TEventPageModel::Rebuild()
{
    FRebuildQueued = false;
    Q_EMIT AboutToRebuild();
    beginResetModel();
    FRoot.clear();
    FFindPos = QPersistentModelIndex();
    // Keyed by lower-cased name, so "Work" and "work" share one group row, which keeps the
    // spelling of the first event met.
    QHash<QString, Node *> groups;
    for (int i = 0; i < FList.Count(); ++i) {
        TSchedule &e = FList.At(i);
        e.ItemImageIndex = EventImageIndex(e);
        if (FilterShown && !EventPassesFilter(e, FilterDays, FilterOnlyEnabled))
            continue;
        Node *parent = nullptr;
        if (ShowGroups && !e.GroupName.isEmpty()) {
            const QString key = e.GroupName.toLower();
            parent = groups.value(key);
            if (!parent) {
                auto g = std::make_unique<Node>();
                g->Group = e.GroupName;
                parent = g.get();
                groups.insert(key, parent);
                // The group row is placed at the root where its first member occurs, so before
                // sorting, groups and ungrouped events keep list order.
                FRoot.push_back(std::move(g));
            }
        }
        auto n = std::make_unique<Node>();
        n->Event = &e;
        n->Parent = parent;
        (parent ? parent->Children : FRoot).push_back(std::move(n));
    }
    // Collapsed names that no longer have a group row are dropped, so such a group starts expanded
    // when it reappears.
    if (ShowGroups) {
        QStringList kept;
        for (const QString &name : std::as_const(MinimizedGroups))
            if (groups.contains(name.toLower()))
                kept << name;
        MinimizedGroups = kept;
    }
    FBuiltGeneration = FList.Generation();
    if (AllowSort && FSortColumn >= 0 && FSortColumn < ecColumnCount)
        sortNodes(FRoot);
    endResetModel();
    Q_EMIT Rebuilt();
}

void TEventPageModel::sortNodes(std::vector<std::unique_ptr<Node>> &ANodes)
{
    const int col = FSortColumn;
    const bool desc = FSortDescending;
    // The comparator gives the ascending order; a descending sort reverses it, which for the rules that
    // must hold in both directions was flipped beforehand.
    auto cmp = [col, desc](const std::unique_ptr<Node> &A, const std::unique_ptr<Node> &B) {
        int r;
        // For two groups, the name compare is negated for descending and then tested with r > 0,
        // so groups stay in ascending name order either way ("b" against "a" is false both ways).
        // A mixed pair flips the sign and the test alike, so event rows always sort before group
        // rows.
        if (A->Event && B->Event)
            r = CompareEvents(*A->Event, *B->Event, col, desc);
        else if (!A->Event && !B->Event)
            r = A->Group.compare(B->Group, Qt::CaseInsensitive) * (desc ? -1 : 1);
        else
            r = (A->Event ? -1 : 1) * (desc ? -1 : 1);
        return desc ? r > 0 : r < 0;
    };
    std::stable_sort(ANodes.begin(), ANodes.end(), cmp);
    for (auto &n : ANodes)
        if (!n->Children.empty())
            sortNodes(n->Children);
}

// Stored even when DoSort does nothing, so the next Rebuild sorts by them.
void TEventPageModel::SetSort(int AColumn, bool ADescending)
{
    FSortColumn = AColumn;
    FSortDescending = ADescending;
    DoSort();
}

void TEventPageModel::HeaderClicked(int AColumn, bool ALeftButton)
{
    // For example, with sorting allowed, a left click on column 2 while sorted by 0 gives 2
    // ascending, the next click 2 descending, and the third none. A right click never picks a new
    // column; it only steps the current sort on.
    if (ALeftButton && AllowSort && AColumn != FSortColumn) {
        FSortColumn = AColumn;
        FSortDescending = false;
    } else if (!FSortDescending && FSortColumn >= 0) {
        FSortDescending = true;
    } else {
        // DoSort does nothing for -1, so rows keep their order until the next Rebuild leaves them
        // in list order.
        FSortColumn = -1;
        FSortDescending = false;
    }
    DoSort();
}

void TEventPageModel::DoSort()
{
    // Skipped while stale because the comparator reads events that may have been freed.
    if (!AllowSort || FSortColumn < 0 || FSortColumn >= ecColumnCount || Stale())
        return;
    Q_EMIT layoutAboutToBeChanged();
    // Persistent indexes are recorded as node pointers. Reordering the unique_ptrs does not move
    // the nodes, so each index is found again at its new row and keeps its column.
    const QModelIndexList before = persistentIndexList();
    std::vector<const Node *> nodes;
    for (const QModelIndex &i : before)
        nodes.push_back(nodeOf(i));
    sortNodes(FRoot);
    QModelIndexList after;
    for (std::size_t k = 0; k < nodes.size(); ++k)
        after << (nodes[k] ? indexOfNode(nodes[k], before[qsizetype(k)].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

TEventPageModel::Node *TEventPageModel::nodeOf(const QModelIndex &AIndex) const
{
    return AIndex.isValid() ? static_cast<Node *>(AIndex.internalPointer()) : nullptr;
}

// Linear search among the node's siblings, which are FRoot for a root row; the result is invalid
// if the node is not in the tree.
QModelIndex TEventPageModel::indexOfNode(const Node *ANode, int AColumn) const
{
    const auto &siblings = ANode->Parent ? ANode->Parent->Children : FRoot;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == ANode)
            return createIndex(int(i), AColumn, const_cast<Node *>(ANode));
    return QModelIndex();
}

TSchedule *TEventPageModel::EventAt(const QModelIndex &AIndex) const
{
    const Node *n = nodeOf(AIndex);
    if (!n || !n->Event)
        return nullptr;
    // The pointer may refer to a freed event, so it is not followed: the caller gets null and a
    // rebuild is queued.
    if (Stale()) {
        queueRebuild();
        return nullptr;
    }
    return n->Event;
}

bool TEventPageModel::IsGroup(const QModelIndex &AIndex) const
{
    const Node *n = nodeOf(AIndex);
    return n && !n->Event;
}

QString TEventPageModel::GroupAt(const QModelIndex &AIndex) const
{
    const Node *n = nodeOf(AIndex);
    return n && !n->Event ? n->Group : QString();
}

QModelIndex TEventPageModel::IndexOfEvent(const TSchedule *AEvent) const
{
    if (!AEvent || Stale())
        return QModelIndex();
    for (const QModelIndex &i : AllRows())
        if (nodeOf(i)->Event == AEvent)
            return i;
    return QModelIndex();
}

QModelIndex TEventPageModel::IndexOfGroup(const QString &AStoredName) const
{
    for (std::size_t i = 0; i < FRoot.size(); ++i)
        if (!FRoot[i]->Event && FRoot[i]->Group.compare(AStoredName, Qt::CaseInsensitive) == 0)
            return createIndex(int(i), 0, FRoot[i].get());
    return QModelIndex();
}

bool TEventPageModel::GroupExpanded(const QString &AStoredName) const
{
    return !MinimizedGroups.contains(AStoredName, Qt::CaseInsensitive);
}

void TEventPageModel::SetGroupCollapsed(const QString &AStoredName, bool ACollapsed)
{
    if (ACollapsed) {
        if (!MinimizedGroups.contains(AStoredName, Qt::CaseInsensitive))
            MinimizedGroups << AStoredName;
    } else {
        MinimizedGroups.removeIf([&](const QString &S) { return S.compare(AStoredName, Qt::CaseInsensitive) == 0; });
    }
}

QList<QModelIndex> TEventPageModel::AllRows() const
{
    QList<QModelIndex> rows;
    for (std::size_t i = 0; i < FRoot.size(); ++i) {
        rows << createIndex(int(i), 0, FRoot[i].get());
        for (std::size_t k = 0; k < FRoot[i]->Children.size(); ++k)
            rows << createIndex(int(k), 0, FRoot[i]->Children[k].get());
    }
    return rows;
}

void TEventPageModel::ResetFind()
{
    FFindPos = QPersistentModelIndex();
}

QModelIndex TEventPageModel::FindNext(const QString &AText, bool ADown)
{
    const QString text = AText.toLower();
    // A search text that differs once lower-cased starts again from the first row.
    if (text != FFindPrevText)
        FFindPos = QPersistentModelIndex();
    FFindPrevText = text;
    if (Stale())
        return QModelIndex();
    QList<QModelIndex> rows = AllRows();
    // Reversing the rows turns an upward search into the same forward scan.
    if (!ADown)
        std::reverse(rows.begin(), rows.end());
    qsizetype start = 0;
    if (FFindPos.isValid()) {
        // The last hit is compared at column 0, as AllRows gives it, and a hit no longer listed
        // restarts at 0. With rows [G, e1, e2] and e1 found last, a downward search starts at e2
        // and an upward one at G.
        const qsizetype at = rows.indexOf(QModelIndex(FFindPos).siblingAtColumn(0));
        start = at < 0 ? 0 : at + 1;
    }
    for (qsizetype i = start; i < rows.size(); ++i) {
        const Node *n = nodeOf(rows[i]);
        const bool match = n->Event ? EventMatchesSearch(*n->Event, text) : n->Group.toLower().contains(text);
        if (match) {
            FFindPos = rows[i];
            return rows[i];
        }
    }
    // Clearing the position makes the next call wrap to the first row.
    FFindPos = QPersistentModelIndex();
    return QModelIndex();
}

int TEventPageModel::rowCount(const QModelIndex &AParent) const
{
    if (AParent.column() > 0)
        return 0;
    const Node *n = nodeOf(AParent);
    return int(n ? n->Children.size() : FRoot.size());
}

int TEventPageModel::columnCount(const QModelIndex &) const
{
    return ecColumnCount;
}

QModelIndex TEventPageModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    if (ARow < 0 || AColumn < 0 || AColumn >= ecColumnCount)
        return QModelIndex();
    const Node *p = nodeOf(AParent);
    const auto &list = p ? p->Children : FRoot;
    if (std::size_t(ARow) >= list.size())
        return QModelIndex();
    return createIndex(ARow, AColumn, list[std::size_t(ARow)].get());
}

QModelIndex TEventPageModel::parent(const QModelIndex &AChild) const
{
    const Node *n = nodeOf(AChild);
    if (!n || !n->Parent)
        return QModelIndex();
    return indexOfNode(n->Parent);
}

QVariant TEventPageModel::data(const QModelIndex &AIndex, int ARole) const
{
    const Node *n = nodeOf(AIndex);
    if (!n)
        return {};
    if (!n->Event) {
        // A copy, so ExtractGroupColor can work on it while GroupNameRole still returns the stored
        // name.
        QString name = n->Group;
        const TColor color = ExtractGroupColor(name);
        switch (ARole) {
        case Qt::DisplayRole:
            return AIndex.column() == 0 ? name : QString();
        case IsGroupRole:
            return true;
        case GroupNameRole:
            return n->Group;
        case RowColorRole:
            return color;
        default:
            return {};
        }
    }
    const TSchedule *e = EventAt(AIndex);
    if (!e)
        return {};
    switch (ARole) {
    case Qt::DisplayRole:
        return EventColumnText(*e, AIndex.column(), Format);
    case IsGroupRole:
        return false;
    case BackColorRole:
        return e->BackColor;
    case FontColorRole:
        return e->FontColor;
    case FlashingRole:
        return e->Flashing;
    case EnabledRole:
        return e->EnabledEvent;
    case ImageIndexRole:
        return e->ItemImageIndex;
    default:
        return {};
    }
}

QVariant TEventPageModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0 && ASection < ecColumnCount)
        return FCaptions.at(ASection);
    return {};
}

void TEventPageModel::SetColumnCaption(int AColumn, const QString &ACaption)
{
    if (AColumn < 0 || AColumn >= ecColumnCount)
        return;
    FCaptions[AColumn] = ACaption;
    Q_EMIT headerDataChanged(Qt::Horizontal, AColumn, AColumn);
}

Qt::ItemFlags TEventPageModel::flags(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace orvanta::scheduler
