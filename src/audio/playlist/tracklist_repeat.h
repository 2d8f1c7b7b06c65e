#pragma once

#include "core/util/mz_datetime.h"

#include <QString>
#include <QStringList>

// Repeat protection of random track-list picks: a candidate is refused while its artist, file, album or
// title was played within that rule's window.

namespace orvanta {

// The settings the rules read, taken at the moment of each check.
struct TRepeatSettings
{
    bool DoNotRepeatArtist = false;
    int DoNotRepeatArtistTime = 0; // minutes
    bool DoNotRepeatTrack = false;
    int DoNotRepeatTrackTime = 0;
    bool DoNotRepeatAlbum = false;
    int DoNotRepeatAlbumTime = 0;
    bool DoNotRepeatTrackTitle = false;
    int DoNotRepeatTrackTitleTime = 0;
    bool TrackListCheckLastPlayed = false;
    bool SeparateArtists = false;
    QStringList ArtistSeparator;
};

// What the rules compare of a track.
struct TRepeatTrack
{
    QString Artist;
    QString Title;
    QString Album;
    QString Filename;
    QString DateLastPlayed; // "yyyy-mm-dd hh:nn:ss", empty when unknown
};

// The played history, newest first, as the rules walk it, between BeginRead and EndRead (its read lock).
class TPlayedHistoryReader
{
public:
    virtual ~TPlayedHistoryReader() = default;
    virtual void BeginRead() const {}
    virtual void EndRead() const {}
    virtual int Count() const = 0;
    // Entry AIndex (0 = newest): the played track and when it was played.
    virtual void Entry(int AIndex, TRepeatTrack &ATrack, TDateTime &ATS) const = 0;
};

// The program's played history, installed by the broadcasting side (not owned; nullptr: none). The track
// list and the sweepers read it unless they were given another.
void SetPlayedHistoryReader(TPlayedHistoryReader *AReader);
TPlayedHistoryReader *PlayedHistoryReader();

// True when the candidate passes every rule that is on. A rule refuses the candidate when a history entry
// within its window matches, or when the candidate's own recorded last play (with TrackListCheckLastPlayed)
// lies within that window.
bool PassesRepeatRules(const TRepeatTrack &ACandidate, const TPlayedHistoryReader &AHistory,
                       const TRepeatSettings &ASettings, TDateTime ANow);

// Whether two artist credits name the same artist; with ASeparateArtists any single artist of one credit
// matching any of the other counts. The separators are built from AWords on first use and kept until
// ClearArtistSeparators.
bool IsSameArtist(const QString &A, const QString &B, bool ASeparateArtists, const QStringList &AWords);
void ClearArtistSeparators();
QStringList ArtistSeparatorCache();

} // namespace orvanta
