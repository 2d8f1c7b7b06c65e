#pragma once

// The rows of one scheduler page: group rows at the root and event rows under them (or at the root), built
// whole from the event list with the page's groups, filter and sort. A row never follows an event pointer
// once the list has changed since the rows were built (events may have been freed): such a row reads as
// empty until the rebuild, which is queued then. Main thread only.

#include "core/settings/com_colors.h"
#include "scheduler/page/event_columns.h"

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>
#include <vector>

class TSchedule;

namespace orvanta::scheduler {

class TScheduleList;

class TEventPageModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Data roles beside the display text.
    enum Roles {
        IsGroupRole = Qt::UserRole + 1, // bool
        GroupNameRole,                  // the stored name, colour suffix included
        RowColorRole,                   // group rows: the suffix's colour (clNone for none)
        BackColorRole,                  // event rows: the event's BackColor
        FontColorRole,                  // event rows: the event's FontColor
        FlashingRole,                   // event rows
        EnabledRole,                    // event rows
        ImageIndexRole,                 // event rows: ItemImageIndex
    };

    explicit TEventPageModel(TScheduleList &AList, QObject *AParent = nullptr);
    ~TEventPageModel() override;

    // View settings of the page.
    bool ShowGroups = true;
    QStringList MinimizedGroups;  // collapsed group rows by stored name, without case
    bool FilterShown = false;
    bool FilterDays[7] = {true, true, true, true, true, true, true}; // Sunday first
    bool FilterOnlyEnabled = false;
    bool SkipListUpdate = false;  // the next rebuild is skipped once
    TColumnFormat Format;

    // Rebuilds every row from the list (Q_EMITs AboutToRebuild and Rebuilt around it).
    void Rebuild();
    // Empties the rows (before events are freed).
    void Clear();
    bool Stale() const;

    // The sort column (-1 none) and direction; sorting only while AllowSort.
    int SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortDescending; }
    bool AllowSort = true;
    void SetSort(int AColumn, bool ADescending);
    // A header click: a new column sorts ascending; the same column again (or any other click) moves
    // ascending to descending and descending to unsorted.
    void HeaderClicked(int AColumn, bool ALeftButton);
    void DoSort();

    TSchedule *EventAt(const QModelIndex &AIndex) const;
    bool IsGroup(const QModelIndex &AIndex) const;
    QString GroupAt(const QModelIndex &AIndex) const;
    QModelIndex IndexOfEvent(const TSchedule *AEvent) const;
    QModelIndex IndexOfGroup(const QString &AStoredName) const;
    bool GroupExpanded(const QString &AStoredName) const;
    void SetGroupCollapsed(const QString &AStoredName, bool ACollapsed);
    // Every row in display order (group rows before their events).
    QList<QModelIndex> AllRows() const;

    // The page's search: the next row after the last one found (a new text starts at the top) whose group
    // name, FileName or TaskName holds the text, without case; invalid (and the search starts over) when
    // none is left.
    QModelIndex FindNext(const QString &AText, bool ADown = true);
    void ResetFind();

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &AChild) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    void SetColumnCaption(int AColumn, const QString &ACaption);

Q_SIGNALS:
    void AboutToRebuild();
    void Rebuilt();

private:
    struct Node;
    Node *nodeOf(const QModelIndex &AIndex) const;
    QModelIndex indexOfNode(const Node *ANode, int AColumn = 0) const;
    void sortNodes(std::vector<std::unique_ptr<Node>> &ANodes);
    void queueRebuild() const;

    TScheduleList &FList;
    std::vector<std::unique_ptr<Node>> FRoot;
    quint64 FBuiltGeneration = 0;
    int FSortColumn = -1;
    bool FSortDescending = false;
    mutable bool FRebuildQueued = false;
    QPersistentModelIndex FFindPos;
    QString FFindPrevText;
    QStringList FCaptions;
};

} // namespace orvanta::scheduler
