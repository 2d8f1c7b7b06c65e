#pragma once

// The printable page of the schedule: the template "Templates/PrintScheduler.htm" cut into head, item and
// tail at its two markers, the item repeated for every event with its placeholders filled. Every value is
// HTML-escaped and put in once (a value that holds a placeholder's text is not expanded again).

#include <QLocale>
#include <QString>

class TSchedule;

namespace orvanta::scheduler {

class TScheduleList;

struct TPrintFormat
{
    QLocale Locale;
    bool WeekStartsMonday = false;
};

// DataFolder + "Templates/PrintScheduler.htm" and DataFolder + "Temp/Scheduler.htm".
QString PrintTemplateFileName();
QString PrintOutputFileName();

// The item with "%filename", "%name", "%date", "%time", "%repeats" and "%weekdays" filled for the event.
QString PrintEventItem(const QString &AItemTemplate, const TSchedule &AEvent, const TPrintFormat &AFormat);
// The "%weekdays" text: empty without weekdays, "All" for every day, else " Mon Tue ..." (a blank first).
QString PrintWeekdays(const TSchedule &AEvent, const TPrintFormat &AFormat);

// The page's lines for every event in list order (CR LF between them). False with AError when the template
// lacks a marker.
bool BuildSchedulePage(const QString &ATemplate, const TScheduleList &AList, const TPrintFormat &AFormat,
                       QString &APage, QString &AError);

// Reads the template, builds the page and writes it (UTF-8 with a byte-order mark, atomically) to
// AOutputFile. False with the operator's message: "Template file not found!" or "Failed to create HTML file
// for scheduler. Error: ...".
bool WriteSchedulePage(const QString &ATemplateFile, const QString &AOutputFile, const TScheduleList &AList,
                       const TPrintFormat &AFormat, QString &AError);

} // namespace orvanta::scheduler
