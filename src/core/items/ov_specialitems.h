#pragma once

#include <QString>

class QDateTime;
struct TPlaylistEntry;
struct TTeaser;
struct TVIParams;

// Item texts: a playlist, event or cart item is one string, either a file name or a special item whose form
// selects another kind of source. These tests are the only place that reads that syntax. All are pure text
// functions except ResolveTTSTextFile (reads a file); safe on any thread.

bool IsURL(const QString &S);
int GetLineInIndex(const QString &S);
bool IsLineIn(const QString &S);
bool IsMicIn(const QString &S);
bool IsPauseItem(const QString &S);
bool IsTTSItem(const QString &S);
bool IsSayTimeItem(const QString &S);
bool IsDTMFItem(const QString &S);
bool IsTeaserItem(const QString &S);
bool IsCommentItem(const QString &S);
bool IsCommandFile(const QString &S);
bool IsTrackListItem(const QString &S);
QString GetTrackListPath(const QString &S);
int GetTrackListFlags(const QString &S);

namespace orvanta {
// Track-list flag bits.
enum : int {
    tlfRandom = 1,
    tlfSubfolders = 4,
    tlfIgnoreRepeatRules = 8,
    tlfSeries = 16,
};
} // namespace orvanta

// Duration in ms of the suffix after the last blank: "#N" seconds, "N" minutes, else 0 (unlimited).
// 64-bit, since a large suffix in ms does not fit 32 bits.
qint64 GetItemDurationSuffix(const QString &S);
QString StripItemDurationSuffix(const QString &S);
bool IsPodcastItem(const QString &S);

int GetTTSRate(const QString &S);
QString GetTTSText(const QString &S);
// The item with a text-file name replaced by the file's trimmed content (empty when it cannot be read).
// Only files inside the speech-text folder (GetTTSTextFolder) are read; any other name is kept.
QString ResolveTTSTextFile(const QString &S);
QString GetDTMFSequence(const QString &S);
QString GetSayTimeFolder(const QString &S);

// "TEASER=" and 9 or 10 fields separated by "|"; fields 5, 7 and 9 must be integers. False leaves
// Teaser partly filled.
bool ParseTeaserString(const QString &S, TTeaser &Teaser);
// "Path|Position|Probability": exactly three parts; Position 0 and Probability 100 when not numbers.
bool ParseVIParams(const QString &S, TVIParams &Params);

// A recorded voice track: the file lies in the voice-tracks folder, or the item's file type (found by its
// file name, display title and identifier in the current profile) is marked as voice track.
bool IsVoiceTrack(const QString &FileName, const TPlaylistEntry *Item);

void SplitArtistTitle(const QString &FileName, QString &Artist, QString &Title);
QString GetTitleFromFileName(const QString &S);
int LastPos(const QString &Sub, const QString &S);

bool IsNonFileItem(const QString &S);
bool IsGeneratedItem(const QString &S);

namespace orvanta {

// Name part of an item: the text after its last path separator. Items written on other systems use "\",
// ours use "/"; both separate.
QString itemNamePart(const QString &S);
// The folder part, without a trailing separator.
QString itemFolderPart(const QString &S);
// The extension of the name part with its dot, or empty.
QString itemExtension(const QString &S);
// GetTTSText against a given local time.
QString GetTTSTextAt(const QString &S, const QDateTime &LocalNow);

} // namespace orvanta
