#pragma once

// What an ".m3u" file in the single-byte code page would lose: the entries whose name or title holds a
// character the code page has no place for (it would be written as "?").

#include <QString>
#include <QStringList>

class TPlaylist;

namespace orvanta::playlistview {

// True for a file name whose playlist is written in the code page (".m3u", any case) unless forced to UTF-8.
bool SavesInCodePage(const QString &AFileName);

// The names of the items the code page cannot hold, in playlist order.
QStringList CodePageLosses(const TPlaylist &APlaylist);

// The question put before such a save: the entries named (ten at most), ".m3u8" offered.
QString CodePageQuestion(const QStringList &ALosses);

} // namespace orvanta::playlistview
