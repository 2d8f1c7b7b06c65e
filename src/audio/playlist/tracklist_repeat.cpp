/*
 * Decides whether a random pick may play under the repeat rules. For each rule that is on, it
 * derives the candidate's artist, file, album or title key. It refuses the candidate when its own
 * recorded last play, or any history entry within that rule's window, matches the key. The history
 * is walked newest first, and each walk stops at the first entry outside the window. With
 * SeparateArtists, artist matching splits credits by a separator list built once and guarded by a
 * mutex. The installed history reader lives in a service slot.
 */
#include "audio/playlist/tracklist_repeat.h"

#include "core/util/service_slot.h"

#include "audio/playlist/artist_credits.h"
#include "audio/playlist/trim_blanks.h"
#include "core/util/mz_text.h"

#include <QLocale>

#include <mutex>

namespace {

// Selections of different sources run in parallel threads, so the shared separator list is guarded.
std::mutex SeparatorLock;
QStringList Separators;

// The first caller's words build the list; different AWords are ignored until
// ClearArtistSeparators. A copy is returned so callers split outside the lock.
QStringList separatorsFor(const QStringList &Words)
{
    std::lock_guard<std::mutex> g(SeparatorLock);
    if (Separators.isEmpty())
        BuildArtistSeparators(Words, Separators);
    return Separators;
}

enum class Rule { Artist, File, Album, Title };

QString ruleValue(Rule R, const orvanta::TRepeatTrack &T)
{
    switch (R) {
    case Rule::Artist:
        return orvanta::trimBlanks(T.Artist);
    case Rule::File:
        return QLocale::system().toLower(T.Filename);
    case Rule::Album: {
        const QString artist = orvanta::trimBlanks(T.Artist), album = orvanta::trimBlanks(T.Album);
        // The album key joins artist and album with '%'. When either is blank the key is empty,
        // and the album rule skips that track.
        return artist.isEmpty() || album.isEmpty() ? QString() : artist + QLatin1Char('%') + album;
    }
    case Rule::Title:
        return orvanta::trimBlanks(T.Title);
    }
    return {};
}

bool sameValue(Rule R, const QString &History, const QString &Candidate, const orvanta::TRepeatSettings &S)
{
    switch (R) {
    case Rule::Artist:
        return orvanta::IsSameArtist(History, Candidate, S.SeparateArtists, S.ArtistSeparator);
    case Rule::File:
        // File keys are already lower-cased with the system locale, so exact equality is
        // case-insensitive.
        return History == Candidate;
    case Rule::Album:
    case Rule::Title:
        return CompareTextIgnoreAccents(History, Candidate) == 0;
    }
    return false;
}

// TDateTime counts days; 1440 turns them into minutes. For example 0.01 days is 14.4 minutes,
// inside a 15-minute window. A time in the future gives a negative difference and also counts as
// within.
bool withinMinutes(TDateTime Now, TDateTime Then, int Window) { return (Now - Then) * 1440.0 <= Window; }

} // namespace

namespace orvanta {

void SetPlayedHistoryReader(TPlayedHistoryReader *AReader)
{
    ServiceSlot<TPlayedHistoryReader>() = AReader;
}

TPlayedHistoryReader *PlayedHistoryReader()
{
    return ServiceSlot<TPlayedHistoryReader>();
}


bool PassesRepeatRules(const TRepeatTrack &ACandidate, const TPlayedHistoryReader &AHistory,
                       const TRepeatSettings &ASettings, TDateTime ANow)
{
    TDateTime lastPlayed = 0;
    // Without TrackListCheckLastPlayed, or with an unparsable date, lastPlayed stays 0 and the
    // own-play check is skipped.
    if (!ASettings.TrackListCheckLastPlayed || !TryStrToDateTimeISO(ACandidate.DateLastPlayed, lastPlayed))
        lastPlayed = 0;

    struct Check
    {
        Rule rule;
        bool on;
        int window;
    };
    const Check checks[] = {{Rule::Artist, ASettings.DoNotRepeatArtist, ASettings.DoNotRepeatArtistTime},
                            {Rule::File, ASettings.DoNotRepeatTrack, ASettings.DoNotRepeatTrackTime},
                            {Rule::Album, ASettings.DoNotRepeatAlbum, ASettings.DoNotRepeatAlbumTime},
                            {Rule::Title, ASettings.DoNotRepeatTrackTitle, ASettings.DoNotRepeatTrackTitleTime}};
    TRepeatTrack played;
    TDateTime ts = 0;
    for (const Check &c : checks) {
        if (!c.on)
            continue;
        const QString value = ruleValue(c.rule, ACandidate);
        // A rule whose key is empty for the candidate cannot refuse it.
        if (value.isEmpty())
            continue;
        // The candidate's own last play counts as a play of its artist, file, album and title, judged
        // against this rule's window only; history entries are judged by their own play times.
        if (lastPlayed != 0 && withinMinutes(ANow, lastPlayed, c.window))
            return false;
        for (int i = 0; i < AHistory.Count(); ++i) {
            AHistory.Entry(i, played, ts);
            if (!withinMinutes(ANow, ts, c.window))
                break;
            if (sameValue(c.rule, ruleValue(c.rule, played), value, ASettings))
                return false;
        }
    }
    return true;
}

bool IsSameArtist(const QString &A, const QString &B, bool ASeparateArtists, const QStringList &AWords)
{
    if (!ASeparateArtists)
        return CompareTextIgnoreAccents(A, B) == 0;
    const QStringList seps = separatorsFor(AWords);
    const QStringList a = SplitArtists(A, seps), b = SplitArtists(B, seps);
    // Any pair matching counts: "A & B" against "B" matches once "&" is a separator.
    for (const QString &x : a)
        for (const QString &y : b)
            if (CompareTextIgnoreAccents(x, y) == 0)
                return true;
    return false;
}

void ClearArtistSeparators()
{
    std::lock_guard<std::mutex> g(SeparatorLock);
    Separators.clear();
}

QStringList ArtistSeparatorCache()
{
    std::lock_guard<std::mutex> g(SeparatorLock);
    return Separators;
}

} // namespace orvanta
