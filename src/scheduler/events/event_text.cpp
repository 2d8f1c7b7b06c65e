/*
 * Turns a scheduled event into the texts and numbers its list rows and log lines show: a one-line
 * caption, a log form of what it plays, an icon index, and a colour cut from a group name's
 * suffix. The functions share no state, and each works only on its own argument.
 */
#include "scheduler/events/event_text.h"

#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"

namespace orvanta::scheduler {

namespace {

// True when S holds a control character (code below 32) or any of AChars, so a text with a tab
// counts as a hit whatever AChars holds.
bool hasAny(const QString &S, QLatin1StringView AChars)
{
    for (const QChar c : S)
        if (c.unicode() < 32 || AChars.contains(c))
            return true;
    return false;
}

} // namespace

QString GetEventCaption(const TSchedule &AEvent)
{
    QString s = AEvent.TaskName.isEmpty() ? AEvent.FileName : AEvent.TaskName;
    // The pair is replaced before the lone '\n', so "a\r\nb" gives "a / b" rather than two
    // separators.
    s.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    s.replace(QLatin1Char('\n'), QLatin1String(" / "));
    return s;
}

QString FormatEventSourceForLog(const QString &AText)
{
    if (hasAny(AText, QLatin1StringView("\"<>|")) || IsURL(AText) || IsGeneratedItem(AText))
        return AText;
    const QString name = orvanta::itemNamePart(AText);
    if (hasAny(name, QLatin1StringView("\\/:*?\"<>|")))
        return AText;
    return name + QLatin1String(" (") + AText + QLatin1Char(')');
}

int EventImageIndex(const TSchedule &AEvent)
{
    if (AEvent.TaskName == QLatin1String("[SpotPlanner]"))
        return 85;
    int index = 11;
    // The tests run in this order, so a text with several lines counts as such even when its first
    // line is a command or a playlist.
    if (AEvent.FileName.contains(QLatin1Char('\r')))
        index = 5;
    else if (ParseCommandKind(AEvent.FileName) != 0)
        index = 2;
    else if (IsM3UFile(AEvent.FileName) && !IsURL(AEvent.FileName))
        index = 8;
    // A repeating playlist event gives 9, while the 85 case above returns before this offset is
    // added.
    return AEvent.bRepeat ? index + 1 : index;
}

TColor ExtractGroupColor(QString &AName)
{
    const qsizetype at = AName.indexOf(QLatin1String("[#"));
    if (at < 0)
        return clNone;
    QString value = AName.mid(at + 2);
    AName.truncate(at);
    if (const qsizetype close = value.indexOf(QLatin1Char(']')); close >= 0)
        value.remove(close, 1);
    if (value.isEmpty())
        return clNone;
    bool ok = false;
    TColor color = clNone;
    // AName has already lost the suffix, even when no colour is read. A hex value whose first
    // character is a letter needs a second '#', as in "[##FF0000]". Without it, "FF0000" is looked
    // up as the name "clFF0000".
    if (value.startsWith(QLatin1Char('#')))
        color = TColor(value.mid(1).toUInt(&ok, 16));
    else if (value.at(0).isDigit())
        color = TColor(value.toUInt(&ok, 16));
    else
        ok = ColorFromIdent(QLatin1String("cl") + value, color);
    return ok ? color : clNone;
}

} // namespace orvanta::scheduler
