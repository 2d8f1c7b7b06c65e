#pragma once

// The one ordered list of scheduled events. It owns them; list order is the order in which the tick visits
// them. Every event added gets an id no other event of the list has. Main thread only.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TSchedule;

namespace orvanta::scheduler {

class TScheduleList
{
public:
    TScheduleList();
    ~TScheduleList();
    TScheduleList(const TScheduleList &) = delete;
    TScheduleList &operator=(const TScheduleList &) = delete;

    int Count() const { return int(FEvents.size()); }
    // Throws std::out_of_range outside 0..Count-1.
    TSchedule &At(int AIndex) const;
    int IndexOf(const TSchedule *AEvent) const;
    // True when no event of the list has the id (compared with case).
    bool CheckUniqueId(const QString &AId) const;

    // Adds at the end; an id another event has already is replaced by a new one.
    TSchedule &Add(std::unique_ptr<TSchedule> AEvent);
    void Delete(int AIndex);
    void Clear();
    // Replaces every event by ANew, which was built whole beforehand.
    void Replace(std::vector<std::unique_ptr<TSchedule>> ANew);

    // Called after the list changed (added, deleted, cleared, replaced): the views rebuild.
    std::function<void()> OnChanged;
    // Counts the changes above (not moves of single events' fields): a view that holds events compares it
    // with the value it was built at, so that it never follows a pointer to an event freed since.
    quint64 Generation() const { return FGeneration; }
    // Moves the event at AFrom to position ATo (both inside the list).
    void Move(int AFrom, int ATo);

private:
    void Changed();
    quint64 FGeneration = 0;
    std::vector<std::unique_ptr<TSchedule>> FEvents;
};

} // namespace orvanta::scheduler
