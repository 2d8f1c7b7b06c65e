#pragma once

// The texts by which logs and lists name an event and what it plays.

#include "core/settings/com_colors.h"

#include <QString>

class TSchedule;

namespace orvanta::scheduler {

// TaskName, or FileName when it is empty, with each line break shown as " / ".
QString GetEventCaption(const TSchedule &AEvent);
// "name (full text)" for a file; the text as it is for URLs, generated items and texts that are no path.
QString FormatEventSourceForLog(const QString &AText);
// The icon of the event's row: several lines 5, a command 2, a playlist 8, anything else 11, each one more
// for a repeating event; 85 (no icon) for the advertisement tool's events.
int EventImageIndex(const TSchedule &AEvent);
// Cuts a trailing colour suffix ("[#Red]", "[#0080FF40]") off AName and returns its colour, or clNone.
TColor ExtractGroupColor(QString &AName);

} // namespace orvanta::scheduler
