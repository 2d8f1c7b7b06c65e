/*
 * Fixed tables and small pure functions behind the event-log list: column definitions, the text of
 * each cell, the colour of a row, the double-click action and the filter menu items. None of them
 * touches a window; callers pass the entry, the list colour or the data folder.
 */
#include "mainwindow/status/log_list.h"

#include "core/util/mz_datetime.h"

#include <QDateTime>
#include <QLocale>

const std::array<TLogColumnDef, lcCount> &LogColumnDefs()
{
    // Order follows TLogColumn: only Time and Title start visible, and Title takes the spare
    // width.
    static const std::array<TLogColumnDef, lcCount> defs = {{
        {"Time", 80, true, false},
        {"Date", -1, false, false},
        {"Title", 220, true, true},
        {"File name", -1, false, false},
    }};
    return defs;
}

QString LogCellText(const TMainLogEntry *AEntry, int AColumn)
{
    if (!AEntry)
        return {};
    switch (AColumn) {
    case lcTime:
        return AEntry->Time;
    case lcDate:
        // The short date format followed by one blank.
        return QLocale().toString(DateTimeToQt(AEntry->Date).date(), QLocale::ShortFormat) + QLatin1Char(' ');
    case lcTitle:
        return AEntry->Event;
    case lcFileName:
        return AEntry->Filename;
    default:
        return {};
    }
}

bool IsErrorKind(const QString &AKind)
{
    return AKind == QLatin1String("error");
}

TColor LogRowColor(const QString &AKind, TColor AListColor)
{
    return IsErrorKind(AKind) ? clLogError : AListColor;
}

TLogOpenAction LogDoubleClickAction(const TMainLogEntry *AEntry, const QString &ADataFolder)
{
    TLogOpenAction a;
    // No entry, or an empty file name, leaves Kind at None.
    if (!AEntry || AEntry->Filename.isEmpty())
        return a;
    // The database marker opens the database log from the data folder with the shell; for example,
    // the folder "/d/" gives "/d/Log/databaselog.txt". Any other name is prelistened.
    if (AEntry->Filename == QLatin1String(kDatabaseLogMarker)) {
        a.Kind = TLogOpenAction::OpenWithShell;
        a.FileName = ADataFolder + QStringLiteral("Log/databaselog.txt");
    } else {
        a.Kind = TLogOpenAction::Prelisten;
        a.FileName = AEntry->Filename;
    }
    return a;
}

bool LogFileCommandsVisible(const TMainLogEntry *AEntry)
{
    return AEntry && !AEntry->Filename.isEmpty();
}

const std::array<TLogFilterItem, 4> &LogFilterItems()
{
    // The Name strings are kept exactly as written, next to the caption and filter of each item.
    static const std::array<TLogFilterItem, 4> items = {{
        {"All", "All1", rfAll},
        {"Tracks", "Tracks1", rfTracks},
        {"Errors", "Errors1", rfErrors},
        {"Scheduler", "Scheduler1", rfScheduler},
    }};
    return items;
}
