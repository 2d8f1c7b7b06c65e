/*
 * Serves the main player's playlist to remote clients as XML without rebuilding it for every
 * request. CurrentPlaylistView copies the rows on the main thread, renders every TRACK line off it
 * into one byte buffer with an offset per line, and publishes the result as an immutable shared
 * snapshot. A snapshot stays usable while the playlist generation is unchanged and it is younger
 * than kPlaylistViewMaxAge. PlaylistWindowReply cuts a window of lines around the current track
 * out of a snapshot, adds the Playlist header and caches the last body per snapshot. Text goes
 * straight to UTF-8 bytes through AppendXmlEscaped rather than through QString.
 */
#include "remote/server/rs_playlist_view.h"

#include "remote/server/rs_actions.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_generation.h"
#include "core/items/basetype.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/hooks/track_hooks.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTime>

#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>

namespace orvanta::remote {

namespace {

// What one TRACK line needs, copied on the main thread.
struct TViewRow
{
    TPlaylistEntry T;
    QString FN;
    QString Caption;
    qint64 Duration = 0;
    // Negative means no start time, which Text turns into an empty STARTTIME.
    double StartTime = -1;
    int FileType = -1;
    // One-based first place in the playback queue; 0 when not queued.
    int QueuePlace = 0;
    const char *ItemType = "TRACK";
};

const char *itemTypeOf(const TPlaylistItem &AItem)
{
    // Four kinds: scheduled or not, each split by whether it has played.
    if (AItem.Scheduled)
        return AItem.Played ? "SCHEDULE" : "SCHEDULE_NP";
    return AItem.Played ? "TRACK_PLAYED" : "TRACK";
}

template <typename N>
void appendNumber(QByteArray &AOut, N AValue)
{
    // 24 bytes hold any 64-bit integer with its sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    AOut.append(buf, r.ptr - buf);
}

void appendTwoDigits(QByteArray &AOut, qint64 AValue)
{
    // Pads to two digits, e.g. 5 gives "05".
    if (AValue < 10)
        AOut.append('0');
    appendNumber(AOut, AValue);
}

// As DurationText, without a QString on the way.
void appendDuration(QByteArray &AOut, qint64 AMs, bool ADashes)
{
    // Zero or negative lengths show the dash placeholder when ADashes is set; other negatives fall
    // back to DurationText.
    if (AMs <= 0 && ADashes) {
        AOut.append("\xE2\x80\x93\xE2\x80\x93:\xE2\x80\x93\xE2\x80\x93");
        return;
    }
    if (AMs < 0) {
        AOut.append(DurationText(AMs, ADashes).toUtf8());
        return;
    }
    // E.g. 3725000 ms: s = 3725, m = 62, h = 1, giving "1:02:05"; 65000 ms has no hour part and
    // gives "01:05".
    const qint64 s = AMs / 1000, m = s / 60, h = m / 60;
    if (h >= 1) {
        appendNumber(AOut, h);
        AOut.append(':');
    }
    appendTwoDigits(AOut, m % 60);
    AOut.append(':');
    appendTwoDigits(AOut, s % 60);
}

void openAttr(QByteArray &AOut, const char *AName)
{
    AOut.append(' ');
    AOut.append(AName);
    AOut.append("=\"");
}

void textAttr(QByteArray &AOut, const char *AName, QStringView AValue)
{
    openAttr(AOut, AName);
    AppendXmlEscaped(AOut, AValue);
    AOut.append('"');
}

template <typename N>
void numberAttr(QByteArray &AOut, const char *AName, N AValue)
{
    openAttr(AOut, AName);
    appendNumber(AOut, AValue);
    AOut.append('"');
}

void durationAttr(QByteArray &AOut, const char *AName, qint64 AMs, bool ADashes)
{
    openAttr(AOut, AName);
    appendDuration(AOut, AMs, ADashes);
    AOut.append('"');
}

void renderRow(QByteArray &AOut, const TViewRow &R, int AIndex, const TStartTimeFormat &AClock)
{
    const TPlaylistEntry &T = R.T;
    AOut.append("<TRACK");
    textAttr(AOut, "STARTTIME", AClock.Text(R.StartTime));
    textAttr(AOut, "CASTTITLE", R.Caption);
    durationAttr(AOut, "DURATION", R.Duration, true);
    textAttr(AOut, "FILENAME", R.FN);
    numberAttr(AOut, "RATING", T.Rating);
    numberAttr(AOut, "PLAYCOUNT", T.PlayCount);
    // Negative intro and outro points show as a zero length.
    durationAttr(AOut, "INTRO", std::max(0, T.Intro), false);
    durationAttr(AOut, "OUTRO", std::max(0, T.Outro), false);
    textAttr(AOut, "BPM", T.BPM);
    numberAttr(AOut, "PLAYLISTINDEX", AIndex);
    numberAttr(AOut, "INDEX", AIndex + 1);
    numberAttr(AOut, "FT_IDX", R.FileType);
    openAttr(AOut, "ITEMTYPE");
    AOut.append(R.ItemType);
    AOut.append('"');
    numberAttr(AOut, "PQUEUE", R.QueuePlace);
    textAttr(AOut, "ARTIST", QStringView(T.Artist).trimmed());
    textAttr(AOut, "TITLE", QStringView(T.Title).trimmed());
    textAttr(AOut, "ALBUM", QStringView(T.Album).trimmed());
    textAttr(AOut, "YEAR", QStringView(T.Year).trimmed());
    textAttr(AOut, "GENRE", QStringView(T.Genre).trimmed());
    textAttr(AOut, "COMMENT", QStringView(T.Comment).trimmed());
    textAttr(AOut, "LASTPLAYED", T.DateLastPlayed);
    textAttr(AOut, "LANGUAGE", T.Language);
    static const char *const fields[] = {"F1", "F2", "F3", "F4", "F5"};
    for (std::size_t f = 0; f < 5; ++f)
        textAttr(AOut, fields[f], T.OVField[f]);
    AOut.append(" />\r\n");
}

// On the main thread: the rows and the header of the main player's playlist.
void copyPlaylist(TPlaylistView &AView, std::vector<TViewRow> &ARows)
{
    // The generation is read on the main thread together with the rows, so it matches what was
    // copied; fresh() compares it later.
    AView.Generation = PlaylistGeneration();
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    if (!pl)
        return;
    AView.HasPlaylist = true;
    AView.Count = pl->Count();
    AView.TS = pl->LastChanged();
    // When the playlist holds no file name, the loaded playlist file's name is used; it is escaped
    // once here for every reply.
    AView.FileEscaped = EscapeXml(pl->LoadedFileName().isEmpty() ? LoadedPlaylistFile() : pl->LoadedFileName()).toUtf8();
    const TPlaylistItem *cur = pl->CurrentTrack();
    AView.Current = cur ? pl->IndexOf(cur) : -1;
    // The first place of each item in the playback queue.
    QHash<const TPlaylistItem *, int> places;
    if (const TPlaybackQueue *q = MainPlayer->PlaybackQueue())
        for (int i = q->Count() - 1; i >= 0; --i) {
            const TPlaybackQueueItem e = q->GetItem(i);
            if (e.Playlist == pl)
                places.insert(e.Item, i + 1);
        }
    ARows.resize(std::size_t(pl->Count()));
    for (int i = 0; i < pl->Count(); ++i) {
        const TPlaylistItem *it = pl->GetPlaylistItem(i);
        TViewRow &r = ARows[std::size_t(i)];
        r.T = it->T;
        r.FN = it->FN;
        r.Caption = GetPlaylistItemCaption(*it, pl, MainPlayer);
        r.Duration = it->GetDuration();
        r.StartTime = it->StartTime;
        // The current item is typed by its tag's file name, the others by their playlist file
        // name.
        r.FileType = GetFileTypeIndex(it == cur ? it->T.Filename : it->FN, it->TrackTitle, it->T.Identifier, -1);
        r.QueuePlace = places.value(it, 0);
        r.ItemType = itemTypeOf(*it);
    }
}

std::mutex gPublishLock; // guards gView
// Immutable once published: readers holding an older snapshot keep it valid while a new one
// replaces it.
std::shared_ptr<const TPlaylistView> gView;
std::mutex gRebuildLock; // one copy at a time; the others wait for it and take it
std::atomic<bool> gRebuilding{false}; // a copy is being made

std::shared_ptr<const TPlaylistView> published()
{
    std::lock_guard g(gPublishLock);
    return gView;
}

bool fresh(const std::shared_ptr<const TPlaylistView> &AView)
{
    // A snapshot is stale when the playlist changed since the copy or when it has outlived
    // kPlaylistViewMaxAge.
    return AView && AView->Generation == PlaylistGeneration()
        && std::chrono::steady_clock::now() - AView->Made < kPlaylistViewMaxAge;
}

} // namespace

TStartTimeFormat::TStartTimeFormat()
{
    // With a forced 24-hour clock the format stays empty and Text uses "HH:mm:ss".
    if (Profile && Profile->ForceClock24h)
        return; // FFormat empty: "HH:mm:ss" in the C locale
    // The zone's name in the locale's long format becomes quoted text, so formatting a time no longer looks
    // the zone up (which read the zone file every time when TZ is not set).
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    const QTime noon(12, 0);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Apostrophes toggle quoting and are copied as they are; a "t" inside quotes stays literal
        // text.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            FFormat += c;
            continue;
        }
        // A run of "t" is formatted once at noon and put in as quoted text; apostrophes in the
        // result are doubled so they stay literal.
        qsizetype end = i;
        while (end < format.size() && format.at(end) == u't')
            ++end;
        QString zone = QLocale::system().toString(noon, format.mid(i, end - i));
        zone.replace(u'\'', QLatin1String("''"));
        FFormat += u'\'' + zone + u'\'';
        i = end - 1;
    }
}

QString TStartTimeFormat::Text(double AStart) const
{
    if (AStart < 0)
        return QString();
    // Only the fractional part of AStart counts as the time of day, e.g. 2.75 gives 0.75 ×
    // 86400000 = 64800000 ms, i.e. 18:00:00. The modulo turns a value that rounds up to a full day
    // into midnight.
    const qint64 ms = qint64(std::llround((AStart - std::floor(AStart)) * 86400000.0)) % 86400000;
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(ms));
    if (FFormat.isEmpty())
        return t.toString(QStringLiteral("HH:mm:ss"));
    return QLocale::system().toString(t, FFormat);
}

void AppendXmlEscaped(QByteArray &AOut, QStringView AText)
{
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = AText[i].unicode();
        // ASCII: the five XML specials and CR, LF and TAB become references, other controls below
        // 0x20 are dropped, and the rest is copied as one byte.
        if (u < 0x80) {
            switch (u) {
            case '&': AOut.append("&amp;"); break;
            case '<': AOut.append("&lt;"); break;
            case '>': AOut.append("&gt;"); break;
            case '"': AOut.append("&quot;"); break;
            case '\'': AOut.append("&#39;"); break;
            case '\r': AOut.append("&#13;"); break;
            case '\n': AOut.append("&#10;"); break;
            case '\t': AOut.append("&#09;"); break;
            default:
                if (u >= 0x20)
                    AOut.append(char(u));
            }
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && AText[i + 1].isLowSurrogate()) {
            // A high and low surrogate are joined into one code point and written as four UTF-8
            // bytes.
            const char32_t cp = QChar::surrogateToUcs4(u, AText[++i].unicode());
            const char b[4] = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
                               char(0x80 | (cp & 0x3F))};
            AOut.append(b, 4);
        } else if (!IsValidXmlChar(QChar(u))) {
            // Characters IsValidXmlChar rejects are left out.
            continue;
        } else if (u < 0x800) {
            // Two bytes up to U+07FF (e.g. U+00E9 gives C3 A9); three bytes above that.
            const char b[2] = {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
            AOut.append(b, 2);
        } else {
            const char b[3] = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)), char(0x80 | (u & 0x3F))};
            AOut.append(b, 3);
        }
    }
}

std::shared_ptr<const TPlaylistView> FreshPlaylistView()
{
    // Never waits: returns a snapshot only when it can answer now, and nothing otherwise.
    auto view = published();
    if (fresh(view))
        return view;
    // Only its age ran out and its successor is on the way: it still answers rather than every request
    // waiting for the main thread meanwhile.
    if (view && gRebuilding.load() && view->Generation == PlaylistGeneration())
        return view;
    return nullptr;
}

std::shared_ptr<const TPlaylistView> CurrentPlaylistView()
{
    auto view = published();
    if (fresh(view))
        return view;
    // Only one thread rebuilds; the others wait here and, once they get the lock, find the new
    // snapshot fresh and return it.
    std::lock_guard g(gRebuildLock);
    view = published();
    if (fresh(view))
        return view;
    gRebuilding = true;
    // Clears gRebuilding on every way out, exceptions from RunInMainThread included.
    struct TRebuilt
    {
        ~TRebuilt() { gRebuilding = false; }
    } rebuilt;
    auto next = std::make_shared<TPlaylistView>();
    std::vector<TViewRow> rows;
    std::unique_ptr<TStartTimeFormat> clock;
    // Stamped before the copy, so the age counts from when the copy began.
    next->Made = std::chrono::steady_clock::now();
    // Only the copying, and the clock format that reads the profile and locale, run on the main
    // thread.
    RunInMainThread([&] {
        copyPlaylist(*next, rows);
        clock = std::make_unique<TStartTimeFormat>();
    });
    // Rendered here, off the main thread; about 400 bytes a line.
    next->Lines.reserve(qsizetype(rows.size()) * 512);
    // Offsets gets one more entry than there are rows: line i spans Offsets[i] up to Offsets[i+1].
    next->Offsets.reserve(rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        next->Offsets.push_back(next->Lines.size());
        renderRow(next->Lines, rows[i], int(i), *clock);
    }
    next->Offsets.push_back(next->Lines.size());
    {
        std::lock_guard p(gPublishLock);
        gView = next;
    }
    return next;
}

TRemoteReply PlaylistWindowReply(const TPlaylistView &AView, int ACnt)
{
    // With no playlist an error is thrown to the caller.
    if (!AView.HasPlaylist)
        throw std::runtime_error("Playlist not assigned.");
    {
        std::lock_guard g(AView.ReplyLock);
        // A repeat request for the same window reuses the body built for it; the snapshot never
        // changes, so only ACnt matters.
        if (AView.ReplyCnt == ACnt)
            return {rkXml, 200, AView.ReplyBody, {}};
    }
    const int c = AView.Count - 1;
    // Clamps to 0..c; with an empty playlist c is -1 and the result is -1, so no lines are cut
    // out.
    const auto clampC = [c](int v) { return std::max(0, v) > c ? c : std::max(0, v); };
    const int k = AView.Current;
    int first = 0, last = c;
    if (ACnt != 0) {
        const int m = ACnt - 1;
        if (k < 0) {
            first = 0;
            last = clampC(m);
        } else {
            first = clampC(k - m / 2);
            last = clampC(first + m);
            if (last - first < m)
                first = clampC(last - m);
        }
    }
    const qsizetype from = first >= 0 && last >= first ? AView.Offsets[std::size_t(first)] : 0;
    const qsizetype to = first >= 0 && last >= first ? AView.Offsets[std::size_t(last) + 1] : 0;
    QByteArray body;
    body.reserve(to - from + AView.FileEscaped.size() + 160);
    // A UTF-8 byte order mark comes before the declaration.
    body.append("\xEF\xBB\xBF");
    static const QByteArray declaration = kXmlDeclaration.toUtf8();
    body.append(declaration);
    body.append("\r\n<Playlist COUNT=\"");
    appendNumber(body, AView.Count);
    body.append("\" TS=\"");
    appendNumber(body, AView.TS);
    body.append("\" FILE=\"");
    body.append(AView.FileEscaped);
    body.append("\">\r\n");
    body.append(AView.Lines.constData() + from, to - from);
    body.append("</Playlist>\r\n");
    {
        std::lock_guard g(AView.ReplyLock);
        // The body is kept for the next request with this ACnt.
        AView.ReplyCnt = ACnt;
        AView.ReplyBody = body;
    }
    return {rkXml, 200, body, {}};
}

} // namespace orvanta::remote
