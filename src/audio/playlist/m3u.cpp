/*
 * Reads extended M3U playlists into items and writes them back. Reading runs ReadPlaylistText
 * (size limit, byte-order mark or default encoding, NUL replacement, line split) into
 * parseM3ULines, which pairs each "#EXTINF" line with the line after it and makes relative names
 * absolute against the playlist's folder; ParseM3UPlaylist then widens the items to
 * TPlaylistEntry. Writing runs buildM3UText, which can strip the playlist's folder from every
 * name, into encodeM3UText and saveM3UFile. The only shared state is the UTF-8 switch, which each
 * readM3UFile call reads anew.
 */
#include "audio/playlist/m3u.h"

#include "core/util/ansi_text.h"
#include "audio/playlist/trim_blanks.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <atomic>

namespace {

// Process-wide default for ".m3u" files without a mark, read by every readM3UFile call; atomic, so
// it may be set from another thread.
std::atomic<bool> M3UUtf8{false};

const QChar Nul(u'\0');
const QChar NulReplacement(u'\x14');

bool isDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Whole-number text as the station's programs accept it: leading blanks, a sign, decimal digits, or
// hexadecimal after "$" or "0x"; anything else, or a value outside 32 bits, is 0.
int64_t strToIntDef0(const QString &S)
{
    qsizetype i = 0;
    while (i < S.size() && S[i] == QLatin1Char(' '))
        ++i;
    bool neg = false;
    if (i < S.size() && (S[i] == QLatin1Char('-') || S[i] == QLatin1Char('+')))
        neg = S[i++] == QLatin1Char('-');
    int base = 10;
    if (i < S.size() && S[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < S.size() && S[i] == QLatin1Char('0') && (S[i + 1] == QLatin1Char('x') || S[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= S.size())
        return 0;
    int64_t v = 0;
    for (; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        const int d = c >= u'0' && c <= u'9' ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                               : 99;
        // A letter beyond the base, a blank after the digits or any other character makes the
        // whole text 0, so "12 " and "1A" both give 0.
        if (d >= base)
            return 0;
        v = v * base + d;
        // The bound is 2^31 rather than 2^31-1 so that "-2147483648" survives until the sign is
        // applied; a positive "2147483648" is then caught below. Example " -$1F": the blank is
        // skipped, then the minus, "$" picks base 16, and the digits 1 and F give 31, so the
        // result is -31.
        if (v > int64_t(0x80000000))
            return 0;
    }
    v = neg ? -v : v;
    return v > 0x7FFFFFFF ? 0 : v;
}

// Lines split at CR LF, LF or CR; a line break at the very end adds no empty line.
QStringList splitLines(const QString &Text)
{
    // Example "a\r\nb\n\nc\r" gives "a", "b", "" and "c": the empty line between two LFs is kept,
    // CR LF counts once, and the final CR adds nothing. Empty text gives an empty list.
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out << Text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && Text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        out << Text.mid(start);
    return out;
}

bool decodeStrict(QStringConverter::Encoding Enc, QByteArrayView Bytes, QString &Out)
{
    QStringDecoder d(Enc, QStringConverter::Flag::Stateless);
    Out = d.decode(Bytes);
    return !d.hasError();
}

QString decodePlaylistBytes(const QByteArray &Bytes, TM3UEncoding Default)
{
    QString text;
    bool ok = true;
    // Marks are checked before the default, so a marked UTF-8 or UTF-16 file is read by its mark
    // even when the default is ANSI; the mark itself never becomes part of the text.
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        ok = decodeStrict(QStringConverter::Utf8, QByteArrayView(Bytes).sliced(3), text);
    else if (Bytes.startsWith("\xFF\xFE"))
        ok = Bytes.size() % 2 == 0 && decodeStrict(QStringConverter::Utf16LE, QByteArrayView(Bytes).sliced(2), text);
    else if (Bytes.startsWith("\xFE\xFF"))
        ok = Bytes.size() % 2 == 0 && decodeStrict(QStringConverter::Utf16BE, QByteArrayView(Bytes).sliced(2), text);
    else if (Default == TM3UEncoding::Utf8)
        ok = decodeStrict(QStringConverter::Utf8, Bytes, text);
    else
        text = orvanta::ansiToUnicode(Bytes);
    // A failed decode gives empty text, which splitLines turns into no lines; the ANSI path never
    // fails.
    return ok ? text : QString();
}

QString driveOf(const QString &Path)
{
    // Examples: "C:/lists/a.m3u" gives "C:"; "//srv/share/lists/a.m3u" gives "//srv/share", cut at
    // the second delimiter after the leading pair; "//srv" is returned whole; "/home/a.m3u" gives
    // empty text.
    if (Path.size() >= 2 && Path[1] == QLatin1Char(':'))
        return Path.left(2);
    if (Path.size() > 2 && isDelimiter(Path[0]) && isDelimiter(Path[1])) {
        // Server and share of a network name.
        int seen = 0;
        for (qsizetype i = 2; i < Path.size(); ++i)
            if (isDelimiter(Path[i]) && ++seen == 2)
                return Path.left(i);
        return Path;
    }
    return {};
}

QString folderWithSlash(const QString &PlaylistFile)
{
    QString f = QFileInfo(PlaylistFile).absolutePath();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

void EnableM3UUtf8() { M3UUtf8 = true; }
void DisableM3UUtf8() { M3UUtf8 = false; }
bool IsM3UUtf8Enabled() { return M3UUtf8; }

int ReadPlaylistText(const QString &AFileName, TM3UEncoding ADefaultEncoding, QStringList &AList)
{
    QFile f(AFileName);
    if (!f.exists())
        return M3U_NOT_FOUND;
    if (!f.open(QIODevice::ReadOnly))
        return M3U_READ_ERROR;
    if (f.size() > M3U_MAX_FILE_SIZE)
        return M3U_TOO_LARGE;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return M3U_READ_ERROR;
    // A ".m3u8" extension in any case forces UTF-8 whatever the caller asked; a byte-order mark
    // still wins over both.
    const TM3UEncoding def =
        orvanta::itemExtension(AFileName).toLower() == QLatin1String(".m3u8") ? TM3UEncoding::Utf8 : ADefaultEncoding;
    QString text = decodePlaylistBytes(bytes, def);
    text.replace(Nul, NulReplacement);
    AList = splitLines(text);
    return M3U_OK;
}

bool IsRelativeTrackPath(const QString &S)
{
    // URLs never count as relative, and neither do names of two or more characters that have a
    // drive letter ("C:") or a pair of leading delimiters. So a single leading "/" or "\" still
    // counts as relative and is resolved against the playlist's drive.
    if (IsURL(S))
        return false;
    if (S.size() < 2)
        return true;
    return S[1] != QLatin1Char(':') && !(isDelimiter(S[0]) && isDelimiter(S[1]));
}

void ResolveRelativeTrackPath(QString &S, const QString &APlaylistFile)
{
    // Empty and one-character names stay as written. With playlist "/m/l.m3u", "sub\a.mp3" becomes
    // "/m/sub/a.mp3" and "/x/a.mp3" keeps its path, since that playlist has no drive; with
    // "C:/m/l.m3u" it becomes "C:/x/a.mp3".
    if (S.size() <= 1)
        return;
    // The relative part becomes a local path, so Windows separators written by other programs turn to "/".
    if (isDelimiter(S[0]))
        S = driveOf(APlaylistFile) + QLatin1Char('/') + S.mid(1).replace(QLatin1Char('\\'), QLatin1Char('/'));
    else
        S = folderWithSlash(APlaylistFile) + QString(S).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool IsPseudoItemPrefix(const QString &S)
{
    // Only the first seven characters, lowered, are compared, which is enough for the longest
    // word. A word matches as a prefix, so "SayTime 12" and "pause5" both count.
    const QString l = S.left(7).toLower();
    for (const char *p : {"tts", "saytime", "dtmf", "teaser", "pause"})
        if (l.startsWith(QLatin1String(p)))
            return true;
    return false;
}

int64_t M3UTotalSeconds(const QString &AFileName)
{
    QStringList lines;
    // ANSI is the default here whatever the UTF-8 switch says; a byte-order mark or a ".m3u8" name
    // still selects UTF-8.
    if (ReadPlaylistText(AFileName, TM3UEncoding::Ansi, lines) != M3U_OK)
        return 0;
    if (lines.isEmpty() || orvanta::trimBlanks(lines[0]) != QLatin1String("#EXTM3U"))
        return 0;
    int64_t total = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The seconds are the text between "#EXTINF:" and the first comma after it, so
        // "#EXTINF:185,Song" adds 185; a line without a comma adds nothing.
        const qsizetype p = lines[i].indexOf(QLatin1String("#EXTINF:"));
        if (p < 0)
            continue;
        const qsizetype c = lines[i].indexOf(QLatin1Char(','), p + 8);
        if (c >= 0)
            total += strToIntDef0(lines[i].mid(p + 8, c - p - 8));
        // The line after an "#EXTINF" line is its item and is skipped, so an item name that
        // contains "#EXTINF:" is never counted.
        ++i;
    }
    return total;
}

namespace {

TPlaylistEntryArr toEntries(const QVector<orvanta::M3UItem> &Items)
{
    TPlaylistEntryArr out;
    out.reserve(Items.size());
    for (const orvanta::M3UItem &it : Items) {
        TPlaylistEntry e;
        // A parsed entry carries no marks: they are 0 here, as the playlist's own readers expect.
        e.Intro = e.Outro = e.CueIn = e.CueOut = e.FadeIn = e.FadeOut = e.MixPoint = 0;
        e.HookIn = e.HookOut = e.VoiceIns = 0;
        e.Filename = it.Filename;
        e.Title = it.Title;
        e.Artist = it.Artist;
        e.Duration = it.Duration;
        // Every parsed entry gets TrackId -1; only the name, title, artist and duration come from
        // the file.
        e.TrackId = -1;
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

int ParseM3UPlaylist(const QString &AText, TPlaylistEntryArr &AEntries, bool ADirectInput)
{
    QVector<orvanta::M3UItem> items;
    const int rc = orvanta::parseM3UItems(AText, items, ADirectInput);
    if (rc == M3U_OK)
        AEntries = toEntries(items);
    return rc;
}

int orvanta::parseM3UItems(const QString &AText, QVector<M3UItem> &AItems, bool ADirectInput)
{
    if (ADirectInput) {
        AItems = parseM3ULines(splitLines(AText), QString());
        return M3U_OK;
    }
    return readM3UFile(AText, AItems);
}

int LoadM3UPlaylist(const QString &AFileName, TPlaylistEntryArr &AEntries)
{
    return ParseM3UPlaylist(AFileName, AEntries, false);
}

int ListFolderEntries(const QString &AFolder, TPlaylistEntryArr &AEntries)
{
    AEntries.clear();
    QString folder = AFolder;
    // Trailing slashes are dropped but "/" stays, so "/music//" lists "/music" and the root gives
    // "/a.mp3" rather than "//a.mp3".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!IsPlayableExt(orvanta::itemExtension(name)))
            continue;
        TPlaylistEntry e;
        e.Filename = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + name;
        AEntries.push_back(std::move(e));
    }
    return int(AEntries.size());
}

namespace orvanta {

QVector<M3UItem> parseM3ULines(const QStringList &ALines, const QString &APlaylistFile)
{
    QVector<M3UItem> out;
    out.reserve(ALines.size());
    for (qsizetype i = 0; i < ALines.size();) {
        const QString &line = ALines[i++];
        if (orvanta::trimBlanks(line) == QLatin1String("#EXTM3U"))
            continue;
        M3UItem e;
        QString item;
        // An "#EXTINF:" anywhere in the line makes it an info line, and the next line is its item
        // whatever that line says. Example: "#EXTINF:200,Song" followed by "a.mp3" gives Title
        // "Song", Duration 200000 ms and Filename "a.mp3"; "#EXTINF:-1,Live" gives -1000 ms.
        // Without a comma the seconds stay 0 and the whole rest is the title.
        const qsizetype p = line.indexOf(QLatin1String("#EXTINF:"));
        if (p >= 0) {
            QString rest = line.mid(p + 8);
            const qsizetype c = rest.indexOf(QLatin1Char(','));
            int64_t seconds = 0;
            if (c >= 0) {
                seconds = strToIntDef0(rest.left(c));
                rest = rest.mid(c + 1);
            }
            // Milliseconds in 64 bits: a long programme's seconds times 1000 does not fit 32.
            e.Duration = seconds * 1000;
            e.Title = rest;
            if (i < ALines.size())
                item = ALines[i++];
        } else {
            item = line;
            SplitArtistTitle(item, e.Artist, e.Title);
        }
        const QString ext = orvanta::itemExtension(item);
        // Command lines, comment items and pseudo items are not file names and are never resolved;
        // URLs are left alone by IsRelativeTrackPath.
        if (!APlaylistFile.isEmpty() && IsRelativeTrackPath(item) && ext != QLatin1String(".command")
            && ext != QLatin1String(".comment") && !IsPseudoItemPrefix(item))
            ResolveRelativeTrackPath(item, APlaylistFile);
        e.Filename = item;
        out.push_back(std::move(e));
    }
    return out;
}

int readM3UFile(const QString &AFileName, QVector<M3UItem> &AItems)
{
    QStringList lines;
    const int rc = ReadPlaylistText(AFileName, IsM3UUtf8Enabled() ? TM3UEncoding::Utf8 : TM3UEncoding::Ansi, lines);
    if (rc != M3U_OK)
        return rc;
    AItems = parseM3ULines(lines, QFileInfo(AFileName).absoluteFilePath());
    return M3U_OK;
}

QString buildM3UText(const QVector<M3UWriteItem> &AItems, const QString &APlaylistFile, bool ARelative)
{
    // A line break inside a title or an item would start a new item in the file.
    auto oneLine = [](QString s) {
        s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    };
    QStringList texts;
    texts.reserve(AItems.size());
    for (const M3UWriteItem &it : AItems)
        texts << oneLine(orvanta::trimBlanks(it.FN));

    // Example with playlist "/m/l.m3u" and names "/m/ab/x.mp3" and "/m/ac/y.mp3": the common
    // prefix "/m/a" is cut back to "/m/", which starts with the folder "/m/". So 3 characters are
    // stripped and "ab/x.mp3" and "ac/y.mp3" are written. One URL or pseudo item anywhere keeps
    // every name whole.
    qsizetype strip = 0;
    if (ARelative && !texts.isEmpty() && !APlaylistFile.isEmpty()) {
        // Paths are case-sensitive here, so the common folder is compared exactly.
        QString common = texts[0];
        bool special = false;
        for (const QString &t : std::as_const(texts)) {
            special = special || IsURL(t) || IsPseudoItemPrefix(t);
            qsizetype k = 0;
            while (k < common.size() && k < t.size() && common[k] == t[k])
                ++k;
            common.truncate(k);
        }
        // Cutting at the last "/" keeps a shared partial folder name from counting; with no "/" at
        // all the prefix becomes empty and nothing is stripped.
        common.truncate(common.lastIndexOf(QLatin1Char('/')) + 1);
        const QString folder = folderWithSlash(APlaylistFile);
        if (!special && common.startsWith(folder))
            strip = folder.size();
    }

    QString out = QStringLiteral("#EXTM3U\r\n");
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        // Durations are written as whole seconds, truncated, so 185999 ms gives 185. Titles are
        // put on one line but not trimmed.
        out += QStringLiteral("#EXTINF:%1,%2\r\n").arg(AItems[i].DurationMs / 1000).arg(oneLine(AItems[i].Title));
        out += texts[i].mid(strip) + QStringLiteral("\r\n");
    }
    return out;
}

QByteArray encodeM3UText(const QString &AText, const QString &AFileName, bool AUtf8)
{
    if (!AUtf8 && orvanta::itemExtension(AFileName).toLower() == QLatin1String(".m3u"))
        return unicodeToAnsi(AText);
    return QByteArray("\xEF\xBB\xBF") + AText.toUtf8();
}

bool saveM3UFile(const QString &AFileName, const QVector<M3UWriteItem> &AItems, bool ARelative, bool AUtf8,
                 QString &AError)
{
    const QByteArray bytes = encodeM3UText(buildM3UText(AItems, AFileName, ARelative), AFileName, AUtf8);
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        AError = f.errorString();
        return false;
    }
    return true;
}

} // namespace orvanta
