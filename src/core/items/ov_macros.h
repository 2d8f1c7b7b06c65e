#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

struct TPlaylistEntry;

// Title macros ("%artist", "%yyyy") and date macros ("?dd", "?-1d", "?any"), plus the weather placeholders
// that both accept. Every expansion is one left-to-right pass over the template: a value that is put in (a
// tag, a weather value, the show name) is never read as a macro itself.

// The text cut at its first NUL and trimmed of characters below 33 at both ends.
QString TrimAtNull(const QString &S);

// The process-wide show name ("%showname"); guarded, any thread.
QString GetShowName();
void SetShowName(const QString &Name);

namespace orvanta {
// Bits of ExpandTitleMacros' Flags.
enum : int {
    tmfURLEncode = 1,       // URL-encode every substituted metadata value
    tmfUTF8 = 2,            // with tmfURLEncode: encode UTF-8 bytes, else the 8-bit code page
    tmfNoFileNameSplit = 4, // never derive artist and title from the file name
    tmfWeather = 8,         // also expand the weather placeholders written with "%"
};
} // namespace orvanta

// Format with the entry's metadata, the show name and the station time put in ("%artist", "%len",
// "%yyyy", ...). Case-sensitive. The caller's entry is not changed.
QString ExpandTitleMacros(const QString &Format, const TPlaylistEntry &Entry, int Flags);

// The title shown or sent for an item; an empty Format means the profile's title format.
QString GetTrackDisplayTitle(const TPlaylistEntry &Entry, const QString &Format, bool ForBroadcast);

// Date macros, offsets, weather placeholders and "?any" resolved against the station time; with
// ApplyPreload the time is advanced by the preload time when preloading is on. With AllowNoEval a text
// holding "?noeval" only loses that marker.
QString ExpandDateMacros(const QString &Text, bool AllowNoEval, bool ApplyPreload);

// Marker+name weather placeholders replaced from the data folder's weather file.
QString ExpandWeatherPlaceholders(const QString &Text, QChar Marker);

// Weather files below the data folder: kind 0 "Temp/weather.txt", 1 "Temp/weather-tomorrow.txt",
// 2 "Temp/weather.ini"; other kinds give an empty name.
QString GetWeatherFileName(int Kind);

// The weather display text of the main window: the template of the profile's unit, expanded unless Raw.
void UpdateWeatherText(bool Raw);
QString GetWeatherText();

// "%nextsong": the main player controller installs a provider of the next track's title while it is bound
// to the main player; without one the macro stays in the text. An empty function removes it.
void SetNextTrackTitleProvider(std::function<QString()> Provider);

// The path with "?any" resolved to the first matching file of its folder, or with "?any" removed.
QString ResolveAnyWildcard(const QString &Path);

namespace orvanta {

// "%listeners": the broadcasting side installs the provider of the total listener count of all outputs.
void setListenerCountProvider(std::function<int()> Provider);

struct TitleMacroContext
{
    QDateTime Now;                 // station time (its date and time fields count, no zone)
    QString WeatherIni;            // the weather file for tmfWeather
    std::function<QString()> NextTrack; // "%nextsong"; empty: the macro stays
    std::function<int()> Listeners;     // "%listeners"; empty: 0
};

QString expandTitleMacrosWith(const QString &Format, const TPlaylistEntry &Entry, int Flags,
                              const TitleMacroContext &Ctx);

// Placeholder names of the weather file, longer names before the names they begin with.
extern const char *const WeatherPlaceholderNames[12];

// Marker+name placeholders of Text replaced from the weather file WeatherIni (lines "?name=value").
// Only names present in Text exactly as written are replaced, in any case. A missing file leaves the
// text; an unreadable one gives "error" for the "?" marker when Text holds a placeholder (a text without
// one never reads the file and comes back as it is).
QString expandWeatherPlaceholdersFrom(const QString &Text, QChar Marker, const QString &WeatherIni);

struct DateMacroContext
{
    QDateTime Now;                // station time, already advanced by the preload time when asked for;
                                  // taken as a naive value (offsets add calendar days, no zone rules)
    bool WeekStartsMonday = true; // "?dw" counts from Monday, else from Sunday
    QString WeatherIni;           // the weather file; empty: no weather placeholders
};

QString expandDateMacrosWith(const QString &Text, bool AllowNoEval, const DateMacroContext &Ctx);

} // namespace orvanta
