#pragma once

// The printable page of a playlist: the template "Templates/PrintPlaylist.htm" cut at its two markers into
// header, item block and footer, the block repeated for every item with the title macros and "%index",
// "%starttime", "%lastplayed" and "%tracktitle" filled. Every value is HTML-escaped and put in once: a
// value that holds a placeholder's or a macro's text is not expanded again.

#include "core/items/basetype.h"

#include <QString>
#include <QVector>

class TPlaylist;

namespace orvanta::playlistview {

// What one item gives the page.
struct TPrintRow
{
    TPlaylistEntry Entry;
    QString TrackTitle;
    TDateTime StartTime = -1; // -1: none
    TDateTime LastPlayed = 0; // 0: never
};

// DataFolder + "Templates/PrintPlaylist.htm" and DataFolder + "Temp/Playlist.htm".
QString PlaylistPrintTemplateFileName();
QString PlaylistPrintOutputFileName();

QVector<TPrintRow> PlaylistPrintRows(const TPlaylist &APlaylist);

// The block for the item at AIndex (0-based), trimmed. Times in "hh:mm:ss" with AClock24h, else in the
// user's long time format.
QString PrintPlaylistItem(const QString &ABlock, const TPrintRow &ARow, int AIndex, bool AClock24h);

// Header, one block per row, footer. The block is the text up to the first end marker after the start
// marker; a second block stays in the footer as it is. False with AError naming the missing marker.
bool BuildPlaylistPage(const QString &ATemplate, const QVector<TPrintRow> &ARows, bool AClock24h, QString &APage,
                       QString &AError);

// Reads the template, builds the page and writes it (UTF-8 with a byte-order mark, atomically, its folder
// made) to AOutputFile. False with the operator's message: "Template file not found!" or "Failed to create
// HTML file for playlist. Error: ...".
bool WritePlaylistPage(const QString &ATemplateFile, const QString &AOutputFile, const QVector<TPrintRow> &ARows,
                       bool AClock24h, QString &AError);

} // namespace orvanta::playlistview
