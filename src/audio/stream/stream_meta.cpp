/*
 * Turns a stream's raw tags into text. The Shoutcast record and the Vorbis comments give the song
 * title, the header lines give the station name and the bitrate, and the item's address gives the
 * picture address. No state is kept between calls.
 */
#include "audio/stream/stream_meta.h"

#include "core/util/ansi_text.h"

#include <QStringDecoder>

#include <algorithm>

namespace orvanta {

namespace {

// Stateless, so no partial sequence is carried over and hasError reports any invalid byte in
// ABytes.
QString Utf8Strict(const QByteArray &ABytes, bool &AOk)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(ABytes);
    AOk = !dec.hasError();
    return s;
}

// "key: value" or "key:value" header entries, the key compared case-insensitively.
QString HeaderValue(const TTagList &AList, const char *AKey)
{
    // The key includes its colon and is matched as a prefix, so "ICY-NAME: Radio" looked up with
    // "icy-name:" gives "Radio". The first matching entry wins.
    const QByteArray key(AKey);
    for (const auto &e : AList) {
        const QByteArray line = QByteArray::fromStdString(e);
        if (line.size() >= key.size() && line.left(key.size()).compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(key.size())).trimmed();
    }
    return QString();
}

} // namespace

QString TitleFromShoutcastMeta(const QByteArray &AMeta, bool *AFound)
{
    const QByteArray key("StreamTitle=");
    const qsizetype p = AMeta.indexOf(key);
    if (AFound)
        *AFound = p >= 0;
    if (p < 0)
        return QString();
    qsizetype start = p + key.size();
    // For example, StreamTitle='It's;ok'; yields It's;ok, because the search for a quote followed
    // by ";" passes over the "'s" and the bare ";".
    const bool quoted = start < AMeta.size() && (AMeta[start] == '\'' || AMeta[start] == '"');
    if (quoted)
        ++start;
    // The value ends at its closing quote followed by ";" (a title may itself hold ";" or quotes).
    qsizetype end = quoted ? AMeta.indexOf(QByteArray(1, AMeta[start - 1]) + ';', start) : -1;
    // With no matching quote followed by ";", the value runs to the first ";" or to the record's
    // end, and a trailing quote is dropped.
    if (end < 0) {
        end = AMeta.indexOf(';', start);
        if (end < 0)
            end = AMeta.size();
        if (quoted && end > start && (AMeta[end - 1] == '\'' || AMeta[end - 1] == '"'))
            --end;
    }
    QByteArray raw = AMeta.mid(start, std::max<qsizetype>(0, end - start));
    while (raw.endsWith('\0'))
        raw.chop(1);
    bool ok = false;
    const QString s = Utf8Strict(raw, ok);
    // An invalid or empty UTF-8 result falls back to ansiToUnicode.
    if (ok && !s.isEmpty())
        return s;
    return ansiToUnicode(raw);
}

QString TitleFromVorbisComments(const TTagList &AComments)
{
    QString title, artist;
    // Keys are compared case-insensitively, and a later TITLE or ARTIST replaces an earlier one.
    // ARTIST=A with TITLE=T gives "A - T".
    for (const auto &c : AComments) {
        const QString s = QString::fromUtf8(c);
        const qsizetype eq = s.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = s.left(eq).trimmed().toLower();
        if (key == QLatin1String("title"))
            title = s.mid(eq + 1);
        else if (key == QLatin1String("artist"))
            artist = s.mid(eq + 1);
    }
    if (!artist.trimmed().isEmpty())
        return artist + QStringLiteral(" - ") + title;
    return title;
}

QString StreamNameFromHeaders(const TTagList &AIcy, const TTagList &AHttp, bool AIsPodcast,
                              const QString &AFeedTitle)
{
    // The HTTP headers are read only when the ICY list is empty.
    const TTagList &list = AIcy.empty() ? AHttp : AIcy;
    const QString name = HeaderValue(list, "icy-name:");
    if (!name.isEmpty())
        return name;
    const QString desc = HeaderValue(list, "icy-description:");
    if (desc.isEmpty() && AIsPodcast)
        return AFeedTitle;
    return desc;
}

bool IsShoutcastV2(const TTagList &AHttp)
{
    return std::any_of(AHttp.begin(), AHttp.end(), [](const std::string &h) {
        const QString s = QString::fromUtf8(h).toLower();
        return s.contains(QLatin1String("shoutcast")) && s.contains(QLatin1String("v2"));
    });
}

QString ArtworkUrl(const QString &AItemText)
{
    QString url = AItemText;
    const qsizetype cut = url.indexOf(QLatin1String(" #"));
    if (cut >= 0)
        url = url.left(cut);
    // Every "listen.pls", in any case, is replaced: "host/listen.pls" gives "host/playingart".
    if (url.toLower().contains(QLatin1String("listen.pls")))
        return url.replace(QLatin1String("listen.pls"), QLatin1String("playingart"), Qt::CaseInsensitive);
    if (url.isEmpty())
        return QString();
    const QChar last = url.back();
    // Otherwise the address must end in "/", "\" or a digit, and a digit gets "/" first, so
    // "host:8000 #Name" gives "host:8000/playingart?sid=1".
    if (last != u'/' && last != u'\\' && !last.isDigit())
        return QString();
    if (last != u'/' && last != u'\\')
        url += u'/';
    return url + QStringLiteral("playingart?sid=1");
}

int TitleDelayMs(int ANetBufferMs, std::int64_t ACurrent, std::int64_t ADownload)
{
    // Avoids dividing by zero. For example, a 5000 ms buffer with ACurrent 300000 and ADownload
    // 600000 gives 2500 ms.
    if (ADownload == 0)
        ADownload = 1;
    const double d = double(ANetBufferMs) * double(ACurrent) / double(ADownload);
    return int(std::clamp(d, 0.0, double(std::max(0, ANetBufferMs))));
}

int AnnouncedBitrate(const TTagList &AIcy)
{
    const QString v = HeaderValue(AIcy, "icy-br:");
    // Only the first comma-separated value counts; a missing or non-numeric value gives 0.
    return v.section(u',', 0, 0).trimmed().toInt();
}

} // namespace orvanta
