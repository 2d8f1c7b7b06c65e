/*
 * Keeps the owned, ordered events of a schedule and reports each change through a generation
 * counter and the OnChanged callback. Add and Replace keep ids unique by giving a taken id's event
 * 20 random upper-case letters instead. Every mutating call ends in Changed, which bumps the
 * counter before the callback runs.
 */
#include "scheduler/events/schedule_list.h"

#include "core/schedule/schedule.h"
#include "core/util/random_letters.h"

#include <QSet>

#include <stdexcept>

namespace orvanta::scheduler {

TScheduleList::TScheduleList() = default;
TScheduleList::~TScheduleList() = default;

TSchedule &TScheduleList::At(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw std::out_of_range("scheduled event index out of range");
    return *FEvents[std::size_t(AIndex)];
}

int TScheduleList::IndexOf(const TSchedule *AEvent) const
{
    for (std::size_t i = 0; i < FEvents.size(); ++i)
        if (FEvents[i].get() == AEvent)
            return int(i);
    return -1;
}

bool TScheduleList::CheckUniqueId(const QString &AId) const
{
    for (const auto &e : FEvents)
        if (e->Id == AId)
            return false;
    return true;
}

TSchedule &TScheduleList::Add(std::unique_ptr<TSchedule> AEvent)
{
    if (!CheckUniqueId(AEvent->Id)) {
        QString id;
        do
            id = RandomUpperLetters(20);
        while (!CheckUniqueId(id));
        AEvent->Id = id;
    }
    FEvents.push_back(std::move(AEvent));
    Changed();
    return *FEvents.back();
}

void TScheduleList::Delete(int AIndex)
{
    // At is called only for its bounds check, so a bad index throws std::out_of_range before
    // anything is erased.
    At(AIndex);
    FEvents.erase(FEvents.begin() + AIndex);
    Changed();
}

void TScheduleList::Clear()
{
    FEvents.clear();
    Changed();
}

void TScheduleList::Replace(std::vector<std::unique_ptr<TSchedule>> ANew)
{
    // The ids seen so far in a set: a schedule of thousands of events would take seconds pairwise.
    QSet<QString> ids;
    ids.reserve(qsizetype(ANew.size()));
    std::vector<std::unique_ptr<TSchedule>> events;
    events.reserve(ANew.size());
    for (auto &e : ANew) {
        // Within ANew, the first event with an id keeps it, and each later duplicate gets a fresh
        // one.
        while (ids.contains(e->Id))
            e->Id = RandomUpperLetters(20);
        ids.insert(e->Id);
        events.push_back(std::move(e));
    }
    // After the swap, events holds the old list, which is freed only when this function returns,
    // after OnChanged has run.
    FEvents.swap(events);
    Changed();
}

void TScheduleList::Move(int AFrom, int ATo)
{
    At(AFrom);
    At(ATo);
    if (AFrom == ATo)
        return;
    auto e = std::move(FEvents[std::size_t(AFrom)]);
    FEvents.erase(FEvents.begin() + AFrom);
    // ATo indexes the list after the removal, so moving 0 to 2 in [a,b,c] gives [b,c,a].
    FEvents.insert(FEvents.begin() + ATo, std::move(e));
    Changed();
}

void TScheduleList::Changed()
{
    ++FGeneration;
    if (OnChanged)
        OnChanged();
}

} // namespace orvanta::scheduler
