#pragma once

// An event as "name=value" lines named by its fields, the form the remote-control interface exchanges.

#include <QString>
#include <QStringList>

class TSchedule;

namespace orvanta::scheduler {

QStringList ScheduleToStrings(const TSchedule &AEvent);

// Sets the fields named in APairs (the others keep their values) on a copy and commits it whole: on a value
// that cannot be converted, AError holds "Deserialize failed (...)" with the field's name and AEvent is
// unchanged.
bool StringsToSchedule(TSchedule &AEvent, const QStringList &APairs, QString &AError);

} // namespace orvanta::scheduler
