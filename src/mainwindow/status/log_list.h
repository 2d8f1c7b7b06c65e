#pragma once

// The event-log list's rules without a window: its columns, the text of each cell, the colour of a row,
// what a double click opens, when the file commands of its menu show, and the filter behind each
// "Show log entries" item.

#include "broadcast/reports/main_log.h"
#include "core/settings/com_colors.h"

#include <QString>

#include <array>

enum TLogColumn { lcTime = 0, lcDate, lcTitle, lcFileName, lcCount };

struct TLogColumnDef
{
    const char *Header;
    int Width;    // pixels at 96 dpi; -1 the list's default
    bool Visible; // initially
    bool Spare;   // takes the spare width
};

const std::array<TLogColumnDef, lcCount> &LogColumnDefs();

// The marker of database messages in an entry's file name.
inline constexpr const char *kDatabaseLogMarker = "DB_LOG";

// Error rows are drawn in red.
inline constexpr TColor clLogError = 0x0000FF;

// The text of one cell; empty without an entry.
QString LogCellText(const TMainLogEntry *AEntry, int AColumn);
// Only the kind "error", exactly as written, makes a row red; other rows keep AListColor.
bool IsErrorKind(const QString &AKind);
TColor LogRowColor(const QString &AKind, TColor AListColor);

// A double click on a row.
struct TLogOpenAction
{
    enum TKind { None, OpenWithShell, Prelisten } Kind = None;
    QString FileName;
};
// AEntry: the first selected row's entry, nullptr without a selection. ADataFolder ends with "/".
TLogOpenAction LogDoubleClickAction(const TMainLogEntry *AEntry, const QString &ADataFolder);
// "Open file location" and "Cue Bench..." show only for a selected row that names a file.
bool LogFileCommandsVisible(const TMainLogEntry *AEntry);

// The "Show log entries" items in menu order: All, Tracks, Errors, Scheduler.
struct TLogFilterItem
{
    const char *Caption;
    const char *Name;
    TReportFilter Filter;
};
const std::array<TLogFilterItem, 4> &LogFilterItems();
