#pragma once

// What the commands of a scheduler page do to the event list, apart from asking the operator: new and
// duplicated events, deleting a selection, moving dragged events, enabling, groups. Main thread only.

#include "core/util/mz_datetime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TSchedule;

namespace orvanta::scheduler {

class TScheduleList;
class TScheduler;
class TSchedulerPages;

// The distinct non-empty group names of the events, without case, in list order (suffix included).
QStringList EventGroupNames(const TScheduleList &AList);

// A new event: a copy of ADuplicateOf with cleared start marks, else the stored default event with an empty
// action and today's date at 00:00 for its time and expiry. A default file that cannot be read gives the
// error text "Error loading default option set for event: ..." in AError; the event is returned all the same.
std::unique_ptr<TSchedule> PrepareNewEvent(const TSchedule *ADuplicateOf, TDateTime ANow, QString *AError);

// Appends an event the editor confirmed, marked as just started so that the tick leaves it alone for its
// first seconds.
TSchedule &AppendEditedEvent(TScheduler &AScheduler, std::unique_ptr<TSchedule> AEvent);

// The delete question: "Are you sure?", with the event's caption (20 characters at most) when asked for one.
QString DeleteQuestion(const TSchedule *AOnlyEvent, bool AShowName);

// Deletes the events (group rows contribute none); false with "Deleting non existing scheduled event." when
// one is no longer in the list (those before it are deleted).
bool DeleteEvents(TSchedulerPages &APages, const QList<TSchedule *> &AEvents, QString *AError);

// A drop of dragged events: each takes AGroup; with 0 <= ATarget < count each is moved, in the order given,
// to position ATarget of the list. False with "Event does not exist in the list." for one that is gone.
bool DropEvents(TScheduleList &AList, const QList<TSchedule *> &AEvents, const QString &AGroup, int ATarget,
                QString *AError);

// Every event whose GroupName equals AStoredName exactly (case and suffix included).
void EnableGroup(TScheduleList &AList, const QString &AStoredName, bool AEnable);
void RenameGroup(TScheduleList &AList, const QString &AStoredName, const QString &ANewName);

} // namespace orvanta::scheduler
