#pragma once

#include <QDateTime>
#include <QString>

// Title macros ("%artist", "%yyyy") and date macros ("?dd", "?-1d", "?any"), plus the weather placeholders
// that both accept. Every expansion is one left-to-right pass over the template: a value that is put in (a
// tag, a weather value, the show name) is never read as a macro itself.

// The text cut at its first NUL and trimmed of characters below 33 at both ends.
QString TrimAtNull(const QString &S);

// The process-wide show name ("%showname"); guarded, any thread.
QString GetShowName();
void SetShowName(const QString &Name);

// The path with "?any" resolved to the first matching file of its folder, or with "?any" removed.
QString ResolveAnyWildcard(const QString &Path);

namespace orvanta {

// Placeholder names of the weather file, longer names before the names they begin with.
extern const char *const WeatherPlaceholderNames[12];

// Marker+name placeholders of Text replaced from the weather file WeatherIni (lines "?name=value").
// Only names present in Text exactly as written are replaced, in any case. A missing file leaves the
// text; an unreadable one gives "error" for the "?" marker.
QString expandWeatherPlaceholdersFrom(const QString &Text, QChar Marker, const QString &WeatherIni);

struct DateMacroContext
{
    QDateTime Now;                // station time, already advanced by the preload time when asked for
    bool WeekStartsMonday = true; // "?dw" counts from Monday, else from Sunday
    QString WeatherIni;           // the weather file; empty: no weather placeholders
};

QString expandDateMacrosWith(const QString &Text, bool AllowNoEval, const DateMacroContext &Ctx);

} // namespace orvanta
