#pragma once

#include "core/items/basetype.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// Extended M3U and M3U8 playlist files: reading (with relative names made absolute) and the text written
// when a playlist is saved. Other programs of the station read and write the same files, so encodings,
// byte-order marks and CR LF line ends are kept exactly.

// Result codes of reading.
constexpr int M3U_OK = 0;
constexpr int M3U_TOO_LARGE = -1;   // larger than M3U_MAX_FILE_SIZE
constexpr int M3U_NOT_FOUND = -2;
constexpr int M3U_READ_ERROR = -3;
constexpr int64_t M3U_MAX_FILE_SIZE = 20971520; // a file of exactly this size is still read

enum class TM3UEncoding { Ansi, Utf8 };

// While on, ".m3u" files without a byte-order mark are read as UTF-8 instead of the ANSI code page.
void EnableM3UUtf8();
void DisableM3UUtf8();
bool IsM3UUtf8Enabled();

// Reads a text file into lines: a byte-order mark (UTF-8, UTF-16 LE/BE) selects the encoding, else
// ADefaultEncoding (".m3u8" always UTF-8). Undecodable bytes give no lines; NUL becomes U+0014.
// AList is replaced only on success.
int ReadPlaylistText(const QString &AFileName, TM3UEncoding ADefaultEncoding, QStringList &AList);

bool IsRelativeTrackPath(const QString &S);
void ResolveRelativeTrackPath(QString &S, const QString &APlaylistFile);
bool IsPseudoItemPrefix(const QString &S);

// Sum of the "#EXTINF" seconds of a playlist file; 0 when unreadable or without the "#EXTM3U" header.
int64_t M3UTotalSeconds(const QString &AFileName);

// Parses the playlist file AText (or, with ADirectInput, AText itself as playlist text) into AEntries. On a
// read error returns its code and leaves AEntries unchanged.
int ParseM3UPlaylist(const QString &AText, TPlaylistEntryArr &AEntries, bool ADirectInput);
int LoadM3UPlaylist(const QString &AFileName, TPlaylistEntryArr &AEntries);

// The playable files directly in AFolder, in listing order; the count (0 for a missing folder).
int ListFolderEntries(const QString &AFolder, TPlaylistEntryArr &AEntries);

namespace orvanta {

// One item as read from a playlist file.
struct M3UItem
{
    QString Filename;
    QString Title;
    QString Artist;
    int64_t Duration = 0; // ms
};

// Parses playlist lines. APlaylistFile resolves relative item lines; empty leaves them as written.
QVector<M3UItem> parseM3ULines(const QStringList &ALines, const QString &APlaylistFile);

// Reads and parses a playlist file completely; AItems is replaced only when the result is M3U_OK.
int readM3UFile(const QString &AFileName, QVector<M3UItem> &AItems);

// ParseM3UPlaylist without the conversion to full entries, for callers that need only names and titles.
int parseM3UItems(const QString &AText, QVector<M3UItem> &AItems, bool ADirectInput);

// One item as it is saved: its text, its title and its length.
struct M3UWriteItem
{
    QString FN;
    QString Title;
    int64_t DurationMs = 0;
};

// The playlist text as saved, CR LF after every line. With ARelative, items that all lie under the folder
// of APlaylistFile are written relative to it.
QString buildM3UText(const QVector<M3UWriteItem> &AItems, const QString &APlaylistFile, bool ARelative);

// The bytes of a saved playlist: UTF-8 with a byte-order mark, or the ANSI code page without a mark for a
// ".m3u" file when AUtf8 is false.
QByteArray encodeM3UText(const QString &AText, const QString &AFileName, bool AUtf8);

// Writes the playlist atomically (temporary file renamed over the old one). False with AError on failure;
// the old file is then untouched.
bool saveM3UFile(const QString &AFileName, const QVector<M3UWriteItem> &AItems, bool ARelative, bool AUtf8,
                 QString &AError);

} // namespace orvanta
