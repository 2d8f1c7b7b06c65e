/*
 * Renders the event list as an HTML page from a template. The text between the start and end
 * markers is the item, repeated once per event with its placeholders filled, and the text around
 * the markers is kept. Event text is HTML-escaped on the way in, and WriteSchedulePage hands the
 * building to WriteTemplatePage along with the two file names.
 */
#include "scheduler/print/schedule_print.h"

#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/util/template_page.h"
#include "scheduler/events/schedule_list.h"
#include "scheduler/page/event_columns.h"


#include <array>

namespace orvanta::scheduler {

namespace {

const QString kStart = QStringLiteral("<!--EVENTITEMSTART-->");
const QString kEnd = QStringLiteral("<!--EVENTITEMEND-->");

QString esc(const QString &S)
{
    return S.toHtmlEscaped();
}

QString printTime(const TSchedule &E, const TPrintFormat &F)
{
    // TimeType 0 prints the time of day in the locale's format, TimeType 1 prints the hour, minute
    // and second patterns, and any other type prints nothing.
    if (E.TimeType == 0) {
        TColumnFormat cf;
        cf.Locale = F.Locale;
        return esc(DateTimeToQt(E.Time).time().toString(TimeColumnFormat(cf)));
    }
    if (E.TimeType != 1)
        return QString();
    QString s = QStringLiteral("Hours: ");
    // One flag character per hour: "0110" followed by zeros gives "Hours: 1, 2, ", which trimming
    // and the chop turn into "Hours: 1, 2".
    for (int h = 0; h < E.Hours.size() && h < 24; ++h)
        if (E.Hours.at(h) == QLatin1Char('1'))
            s += QStringLiteral("%1, ").arg(h);
    s = s.trimmed();
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return s + QStringLiteral("<br />Minutes: %1<br />Seconds: %2").arg(esc(E.Minutes), esc(E.Seconds));
}

QString printRepeats(const TSchedule &E)
{
    // For example, a period of 5 with a limit of 3 gives "Every 5 min 3 times"; without a limit, a
    // trailing space stays.
    if (!E.bRepeat || E.TimeType == 1)
        return QString();
    QString s = QStringLiteral("Every %1 min ").arg(E.nRepeatPer);
    if (E.RepeatLimit)
        s += QStringLiteral("%1 times").arg(E.nRepeat);
    return s;
}

QString trimItem(const QString &S)
{
    qsizetype b = 0, e = S.size();
    auto blank = [](QChar C) { return C == QLatin1Char(' ') || C == QLatin1Char('\r') || C == QLatin1Char('\n') || C == QLatin1Char('\t'); };
    while (b < e && blank(S.at(b)))
        ++b;
    while (e > b && blank(S.at(e - 1)))
        --e;
    return S.mid(b, e - b);
}

} // namespace

QString PrintTemplateFileName()
{
    return DataFolder + QStringLiteral("Templates/PrintScheduler.htm");
}

QString PrintOutputFileName()
{
    return DataFolder + QStringLiteral("Temp/Scheduler.htm");
}

QString PrintWeekdays(const TSchedule &E, const TPrintFormat &F)
{
    if (!E.UseDaysOfWeek)
        return QString();
    // All seven flags set prints "All" instead of the day names.
    if (ScheduleFlagsText(E.Days) == QLatin1String("1111111"))
        return QStringLiteral("All");
    QString s;
    for (int i = 0; i < 7; ++i) {
        // With WeekStartsMonday, i = 0 gives 1 and i = 6 gives 0, so Sunday comes last. QLocale
        // numbers Monday 1 to Sunday 7, hence 0 maps to 7. Each name is preceded by a space.
        const int day = F.WeekStartsMonday ? (i + 1) % 7 : i; // Sunday 0
        if (E.Days[std::size_t(day)] == '1')
            s += QLatin1Char(' ') + esc(F.Locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat));
    }
    return s;
}

QString PrintEventItem(const QString &AItemTemplate, const TSchedule &E, const TPrintFormat &F)
{
    const std::array<std::pair<QString, QString>, 6> values{{
        {QStringLiteral("%filename"), esc(E.FileName)},
        {QStringLiteral("%name"), esc(E.TaskName)},
        {QStringLiteral("%date"),
         E.UseDate ? esc(DateTimeToQt(E.Time).date().toString(F.Locale.dateFormat(QLocale::ShortFormat))) : QString()},
        {QStringLiteral("%time"), printTime(E, F)},
        {QStringLiteral("%repeats"), printRepeats(E)},
        {QStringLiteral("%weekdays"), PrintWeekdays(E, F)},
    }};
    // One pass over the template: a value is never searched for placeholders again.
    QString out;
    out.reserve(AItemTemplate.size() * 2);
    for (qsizetype i = 0; i < AItemTemplate.size();) {
        bool replaced = false;
        // No key is a prefix of another, so their order does not matter; a % that starts no key is
        // copied as is.
        if (AItemTemplate.at(i) == QLatin1Char('%')) {
            for (const auto &[key, value] : values) {
                if (QStringView(AItemTemplate).mid(i).startsWith(key)) {
                    out += value;
                    i += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += AItemTemplate.at(i++);
    }
    return out;
}

bool BuildSchedulePage(const QString &ATemplate, const TScheduleList &AList, const TPrintFormat &AFormat,
                       QString &APage, QString &AError)
{
    // The end marker counts only after the start marker.
    const qsizetype s = ATemplate.indexOf(kStart);
    const qsizetype e = s < 0 ? -1 : ATemplate.indexOf(kEnd, s + kStart.size());
    if (s < 0 || e < 0) {
        AError = QStringLiteral("the template has no %1 ... %2 part").arg(kStart, kEnd);
        return false;
    }
    // One character right after the start marker, such as a line break, is left out of the item.
    // qMin stops the item start from passing an end marker that follows directly.
    const qsizetype itemStart = qMin(s + kStart.size() + 1, e);
    const QString item = ATemplate.mid(itemStart, e - itemStart);
    QStringList lines;
    lines << ATemplate.left(s);
    // The markers are dropped. Head, trimmed items and tail are joined by CRLF, so an empty list
    // gives the head and tail with one CRLF between them.
    for (int i = 0; i < AList.Count(); ++i)
        lines << trimItem(PrintEventItem(item, AList.At(i), AFormat));
    lines << ATemplate.mid(e + kEnd.size());
    APage = lines.join(QStringLiteral("\r\n"));
    return true;
}

bool WriteSchedulePage(const QString &ATemplateFile, const QString &AOutputFile, const TScheduleList &AList,
                       const TPrintFormat &AFormat, QString &AError)
{
    return WriteTemplatePage(
        ATemplateFile, AOutputFile,
        [&](const QString &ATemplate, QString &APage, QString &AWhy) {
            return BuildSchedulePage(ATemplate, AList, AFormat, APage, AWhy);
        },
        QStringLiteral("Failed to create HTML file for scheduler. Error: "), AError);
}

} // namespace orvanta::scheduler
