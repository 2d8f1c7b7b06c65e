/*
 * Fills the playlist print template. The page is cut at the start and end markers, the text
 * between them is expanded once per row, and the header and footer are copied unchanged. Each
 * block is scanned left to right: the four placeholders are replaced directly with escaped values,
 * and the literal text between them goes through the title macros with an escaped copy of the
 * entry. WritePlaylistPage passes BuildPlaylistPage to WriteTemplatePage as the builder, so file
 * reading and writing stay outside the page logic.
 */
#include "frames/playlist/playlist_print.h"

#include "audio/playlist/playlist.h"
#include "audio/playlist/trim_blanks.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_datetime.h"
#include "core/util/template_page.h"

#include <array>

namespace orvanta::playlistview {

namespace {

const QString kStart = QStringLiteral("<!--PLAYLISTITEMSTART-->");
const QString kEnd = QStringLiteral("<!--PLAYLISTITEMEND-->");

QString esc(const QString &S)
{
    return S.toHtmlEscaped();
}

// The macros see escaped metadata, so what they put into the page is escaped too.
TPlaylistEntry escapedEntry(const TPlaylistEntry &E)
{
    // Every listed text field and each OVField entry is escaped; all other fields of the entry are
    // copied as they are.
    TPlaylistEntry out = E;
    for (QString *s : {&out.Title, &out.Artist, &out.Album, &out.Year, &out.Comment, &out.Genre, &out.Filename,
                       &out.BPM, &out.Language, &out.Identifier, &out.TagsList})
        *s = esc(*s);
    for (QString &s : out.OVField)
        s = esc(s);
    return out;
}

} // namespace

QString PlaylistPrintTemplateFileName()
{
    return DataFolder + QStringLiteral("Templates/PrintPlaylist.htm");
}

QString PlaylistPrintOutputFileName()
{
    return DataFolder + QStringLiteral("Temp/Playlist.htm");
}

QVector<TPrintRow> PlaylistPrintRows(const TPlaylist &APlaylist)
{
    QVector<TPrintRow> rows;
    rows.reserve(APlaylist.Count());
    for (int i = 0; i < APlaylist.Count(); ++i) {
        const TPlaylistItem &it = *APlaylist.GetPlaylistItem(i);
        // Each row holds its own copies of the entry, title and times, so the page can be built
        // without the playlist.
        rows.push_back({it.T, it.TrackTitle, it.StartTime, it.LastPlayed});
    }
    return rows;
}

QString PrintPlaylistItem(const QString &ABlock, const TPrintRow &ARow, int AIndex, bool AClock24h)
{
    // The index is 1-based: AIndex 0 prints "1". A start time of -1 and a last-played of 0 both
    // print nothing. No key is a prefix of another, so the first startsWith hit is the only
    // possible one.
    const std::array<std::pair<QString, QString>, 4> values{{
        {QStringLiteral("%index"), QString::number(AIndex + 1)},
        {QStringLiteral("%starttime"), ARow.StartTime == -1 ? QString() : esc(FormatTimeForDisplay(ARow.StartTime, AClock24h))},
        {QStringLiteral("%lastplayed"),
         ARow.LastPlayed == 0 ? QString() : esc(FormatDateForDisplay(DateTimeToStrISO(ARow.LastPlayed), AClock24h))},
        {QStringLiteral("%tracktitle"), esc(ARow.TrackTitle)},
    }};
    const TPlaylistEntry entry = escapedEntry(ARow.Entry);
    // The placeholders cut the block first: "%starttime" must not be read as the seconds macro "%s", and
    // no value is searched for macros.
    QString out, literal;
    // Only literal runs reach ExpandTitleMacros, so a value already appended to out is never
    // scanned for macros. An empty run skips the call.
    auto flush = [&] {
        if (!literal.isEmpty())
            out += ExpandTitleMacros(literal, entry, 0);
        literal.clear();
    };
    // At a '%', the first key matching at i is emitted and skipped. Any other '%' stays in the
    // literal for the macros. Example: "No. %index: " with AIndex 2 gives "No. " expanded, then
    // "3", then ": " expanded.
    for (qsizetype i = 0; i < ABlock.size();) {
        bool replaced = false;
        if (ABlock.at(i) == QLatin1Char('%')) {
            for (const auto &[key, value] : values) {
                if (QStringView(ABlock).mid(i).startsWith(key)) {
                    flush();
                    out += value;
                    i += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            literal += ABlock.at(i++);
    }
    flush();
    return trimBlanks(out);
}

bool BuildPlaylistPage(const QString &ATemplate, const QVector<TPrintRow> &ARows, bool AClock24h, QString &APage,
                       QString &AError)
{
    const qsizetype s = ATemplate.indexOf(kStart);
    if (s < 0) {
        AError = QStringLiteral("the template has no %1 marker").arg(kStart);
        return false;
    }
    // The end marker is searched only after the start marker, so an end marker before the start is
    // part of the header.
    const qsizetype e = ATemplate.indexOf(kEnd, s + kStart.size());
    if (e < 0) {
        AError = QStringLiteral("the template has no %1 marker after %2").arg(kEnd, kStart);
        return false;
    }
    // Example: "H" + start marker + "B" + end marker + "F" gives header "H", block "B" and footer
    // "F".
    const QString block = ATemplate.mid(s + kStart.size(), e - s - kStart.size());
    QString page = ATemplate.left(s);
    for (int i = 0; i < ARows.size(); ++i)
        page += PrintPlaylistItem(block, ARows[i], i, AClock24h);
    page += ATemplate.mid(e + kEnd.size());
    APage = page;
    return true;
}

bool WritePlaylistPage(const QString &ATemplateFile, const QString &AOutputFile, const QVector<TPrintRow> &ARows,
                       bool AClock24h, QString &AError)
{
    return WriteTemplatePage(
        ATemplateFile, AOutputFile,
        [&](const QString &ATemplate, QString &APage, QString &AWhy) {
            // The lambda captures the rows by reference and is used only during this call.
            return BuildPlaylistPage(ATemplate, ARows, AClock24h, APage, AWhy);
        },
        QStringLiteral("Failed to create HTML file for playlist. Error: "), AError);
}

} // namespace orvanta::playlistview
