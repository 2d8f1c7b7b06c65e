#include "core/items/ov_macros.h"

#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_text.h"
#include "core/items/ov_specialitems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <vector>

namespace orvanta {

const char *const WeatherPlaceholderNames[12] = {
    "wind_speed_tom_m", "wind_speed_m", "wind_name_tom", "wind_speed_tom", "temp_tom_f", "temp_f",
    "temp_tom",         "temp",         "wind_name",     "wind_speed",     "humidity_tom", "humidity",
};

} // namespace orvanta

namespace {

QMutex ShowNameLock;
QString ShowName;

// The weather display text and the providers of the higher layers.
QMutex SharedLock;
QString WeatherText;
std::function<QString()> NextTrackTitleProvider;
std::function<int()> ListenerCountProvider;

template <typename T>
T lockedCopy(const T &Value)
{
    QMutexLocker lock(&SharedLock);
    return Value;
}

constexpr QStringView DefaultTitleFormat = u"%artist - %title";

struct Token
{
    QString Key;
    QString Value;
    Qt::CaseSensitivity Cs = Qt::CaseSensitive;
};

// The first token, in priority order, that stands at Pos.
const Token *tokenAt(const QString &Text, qsizetype Pos, const std::vector<Token> &Tokens)
{
    const QStringView rest = QStringView(Text).mid(Pos);
    for (const Token &t : Tokens)
        if (rest.startsWith(t.Key, t.Cs))
            return &t;
    return nullptr;
}

// One pass: each token found is replaced by its value and the scan goes on after the value, so nothing
// that was put in is read again.
QString expandOnce(const QString &Text, const std::vector<Token> &Tokens)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size();) {
        if (const Token *t = tokenAt(Text, i, Tokens)) {
            out += t->Value;
            i += t->Key.size();
        } else {
            out += Text[i++];
        }
    }
    return out;
}

QString twoDigits(qint64 V)
{
    return QStringLiteral("%1").arg(V, 2, 10, QLatin1Char('0'));
}

QString formatLength(qint64 DurationMs)
{
    if (DurationMs < 1)
        return QStringLiteral("\u2013\u2013:\u2013\u2013");
    const qint64 s = DurationMs / 1000;
    if (s < 3600)
        return twoDigits(s / 60) + u':' + twoDigits(s % 60);
    return QString::number(s / 3600) + u':' + twoDigits(s / 60 % 60) + u':' + twoDigits(s % 60);
}

// Weather file lines "?name=value" by lower-cased key; nullopt when the file exists but cannot be read.
std::optional<QHash<QString, QString>> readWeatherFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QHash<QString, QString> values;
    QTextStream in(&f);
    in.setAutoDetectUnicode(true);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int eq = line.indexOf(u'=');
        // Keys are matched ignoring case, as in any INI file; the first of equal keys counts.
        const QString key = line.left(eq).trimmed().toLower();
        if (eq > 0 && !values.contains(key))
            values.insert(key, line.mid(eq + 1));
    }
    if (in.status() != QTextStream::Ok)
        return std::nullopt;
    return values;
}

// The weather placeholders Text holds as Marker+name (exactly as written), in the order of the names.
QStringList weatherKeysIn(const QString &Text, QChar Marker)
{
    QStringList keys;
    for (const char *name : orvanta::WeatherPlaceholderNames) {
        const QString key = Marker + QString::fromLatin1(name);
        if (Text.contains(key))
            keys << key;
    }
    return keys;
}

// Tokens with the weather values for the placeholders of Text. The file is read only when Text holds one.
// False when the file exists but cannot be read; Tokens is then left as it was.
bool weatherTokens(const QString &Text, QChar Marker, const QString &WeatherIni, std::vector<Token> &Tokens)
{
    const QStringList keys = weatherKeysIn(Text, Marker);
    if (keys.isEmpty() || WeatherIni.isEmpty() || !QFileInfo::exists(WeatherIni))
        return true;
    const auto values = readWeatherFile(WeatherIni);
    if (!values)
        return false;
    for (const QString &key : keys)
        Tokens.push_back({key, values->value(u'?' + key.mid(1)), Qt::CaseInsensitive});
    return true;
}

// A date offset "?-Nl" or "?+Nl" at Pos: its length (0 when there is none) and its effect on T.
qsizetype dateOffsetAt(const QString &Text, qsizetype Pos, QDateTime *T)
{
    if (Pos + 1 >= Text.size() || Text[Pos] != u'?' || (Text[Pos + 1] != u'-' && Text[Pos + 1] != u'+'))
        return 0;
    const int sign = Text[Pos + 1] == u'-' ? -1 : 1;
    qsizetype i = Pos + 2;
    // Saturated: an absurd count must not overflow; it still moves the date out of any useful range.
    int n = 0;
    for (; i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9'; ++i)
        n = std::min(n * 10 + (Text[i].unicode() - u'0'), 99999);
    if (i >= Text.size())
        return i - Pos;
    const int offset = sign * n;
    if (T) {
        switch (Text[i].unicode()) {
        case u'y': *T = T->addMonths(offset * 12); break;
        case u'm': *T = T->addMonths(offset); break;
        case u'd': *T = T->addDays(offset); break; // calendar days, also on a clock-change day
        case u'h': *T = T->addSecs(qint64(offset) * 3600); break;
        case u'n': *T = T->addSecs(qint64(offset) * 60); break;
        default: break;
        }
    }
    return i + 1 - Pos;
}

QString expandTitleMacrosImpl(const QString &Format, const TPlaylistEntry &Entry, int Flags,
                              const orvanta::TitleMacroContext &Ctx)
{
    TPlaylistEntry e = Entry;
    if (!(Flags & orvanta::tmfNoFileNameSplit) && TrimAtNull(e.Artist).isEmpty() && TrimAtNull(e.Title).isEmpty())
        SplitArtistTitle(e.Filename, e.Artist, e.Title);

    const auto encoded = [Flags](const QString &V) {
        if (!(Flags & orvanta::tmfURLEncode))
            return V;
        // Without UTF-8 the 8-bit form is Latin-1: this system has no ANSI code page.
        return URLEncode((Flags & orvanta::tmfUTF8) ? V.toUtf8() : V.toLatin1());
    };

    // Only the keys the format holds are worked out: titles are made for every item of a loaded playlist.
    std::vector<Token> tokens;
    const auto add = [&tokens, &Format](const char *Key, auto &&Value) {
        if (Format.contains(QLatin1StringView(Key)))
            tokens.push_back({QString::fromLatin1(Key), Value(), Qt::CaseSensitive});
    };
    add("%artist", [&] { return encoded(TrimAtNull(e.Artist)); });
    add("%title", [&] { return encoded(TrimAtNull(e.Title)); });
    add("%album", [&] { return encoded(TrimAtNull(e.Album)); });
    add("%year", [&] { return encoded(TrimAtNull(e.Year)); });
    add("%len", [&] { return encoded(formatLength(e.Duration)); });
    add("%comment", [&] { return encoded(e.Comment); });
    add("%genre", [&] { return encoded(e.Genre); });
    add("%rating", [&] { return encoded(QString::number(e.Rating)); });
    add("%filename_ext", [&] { return encoded(orvanta::itemNamePart(e.Filename)); });
    add("%filename", [&] { return encoded(GetTitleFromFileName(e.Filename)); });
    add("%seconds", [&] { return encoded(QString::number(e.Duration / 1000)); });
    add("%playcount", [&] { return encoded(QString::number(e.PlayCount)); });
    add("%bpm", [&] { return encoded(e.BPM); });
    add("%listeners", [&] { return QString::number(Ctx.Listeners ? Ctx.Listeners() : 0); });
    add("%path", [&] { return encoded(e.Filename); });
    add("%showname", [&] { return encoded(GetShowName()); });
    if (Format.contains(QLatin1StringView("%user")))
        for (int i = 0; i < int(e.OVField.size()); ++i)
            tokens.push_back({QStringLiteral("%user%1").arg(i + 1), encoded(e.OVField[i]), Qt::CaseSensitive});
    if (Ctx.NextTrack)
        add("%nextsong", [&] { return encoded(Ctx.NextTrack()); });

    const QDate d = Ctx.Now.date();
    const QTime t = Ctx.Now.time();
    int hour = t.hour();
    QString ampm;
    if (Format.contains(QLatin1StringView("%ampm"))) {
        ampm = hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    // An unreadable weather file costs only the weather values: the placeholders stay as written (and so are
    // not taken apart by "%h" and the like), everything else expands.
    if ((Flags & orvanta::tmfWeather) && !weatherTokens(Format, u'%', Ctx.WeatherIni, tokens))
        for (const QString &key : weatherKeysIn(Format, u'%'))
            tokens.push_back({key, key, Qt::CaseSensitive});
    add("%yyyy", [&] { return QString::number(d.year()); });
    add("%yy", [&] { return twoDigits(d.year() % 100); });
    add("%mm", [&] { return twoDigits(d.month()); });
    add("%m", [&] { return QString::number(d.month()); });
    add("%dd", [&] { return twoDigits(d.day()); });
    add("%d", [&] { return QString::number(d.day()); });
    add("%hh", [&] { return twoDigits(hour); });
    add("%h", [&] { return QString::number(hour); });
    add("%nn", [&] { return twoDigits(t.minute()); });
    add("%ss", [&] { return twoDigits(t.second()); });
    add("%ampm", [&] { return ampm; });
    return expandOnce(Format, tokens);
}

// Whether a title format holds a date or time key.
bool usesClock(const QString &Format)
{
    for (const char *key : {"%yy", "%m", "%d", "%h", "%nn", "%ss", "%ampm"})
        if (Format.contains(QLatin1StringView(key)))
            return true;
    return false;
}

QDateTime stationNowQt()
{
    return DateTimeToQt(StationNow());
}

} // namespace

QString TrimAtNull(const QString &S)
{
    qsizetype end = S.indexOf(QChar(0));
    if (end < 0)
        end = S.size();
    qsizetype begin = 0;
    while (begin < end && S[begin].unicode() < 33)
        ++begin;
    while (end > begin && S[end - 1].unicode() < 33)
        --end;
    return S.mid(begin, end - begin);
}

QString GetShowName()
{
    QMutexLocker lock(&ShowNameLock);
    return ShowName;
}

void SetShowName(const QString &Name)
{
    QMutexLocker lock(&ShowNameLock);
    ShowName = Name;
}

QString ResolveAnyWildcard(const QString &Path)
{
    static const QRegularExpression anyMarker(QStringLiteral("\\?any"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString fallback = Path;
    fallback.remove(anyMarker);

    const int sep = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    const QString folder = Path.left(sep + 1);
    const QString name = Path.mid(sep + 1);
    // The name is literal text around the wildcards: a "." in it is a dot, not any character.
    QStringList literal = name.split(anyMarker);
    for (QString &part : literal)
        part = QRegularExpression::escape(part);
    const QRegularExpression pattern(literal.join(QStringLiteral("(.*)")));
    if (!pattern.isValid())
        return fallback;

    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = pattern.match(entry);
        if (m.hasMatch() && m.capturedLength(0) > 0)
            return folder + entry;
    }
    return fallback;
}

namespace orvanta {

QString expandWeatherPlaceholdersFrom(const QString &Text, QChar Marker, const QString &WeatherIni)
{
    std::vector<Token> tokens;
    if (!weatherTokens(Text, Marker, WeatherIni, tokens))
        return Marker == u'?' ? QStringLiteral("error") : Text;
    return tokens.empty() ? Text : expandOnce(Text, tokens);
}

QString expandDateMacrosWith(const QString &Text, bool AllowNoEval, const DateMacroContext &Ctx)
{
    if (AllowNoEval && Text.contains(QLatin1StringView("?noeval"))) {
        QString rest = Text;
        return rest.remove(QLatin1StringView("?noeval"), Qt::CaseInsensitive);
    }

    std::vector<Token> tokens;
    if (!weatherTokens(Text, u'?', Ctx.WeatherIni, tokens))
        return QStringLiteral("error");

    // Offsets add up in the order written, before any date is put in; the time is naive, so no zone rule
    // moves it.
    QDateTime t = NaiveDateTime(Ctx.Now);
    for (qsizetype i = 0; i < Text.size();) {
        const qsizetype n = dateOffsetAt(Text, i, &t);
        i += n > 0 ? n : 1;
    }

    const QDate d = t.date();
    const QTime tm = t.time();
    const int dow = d.dayOfWeek(); // 1 Monday .. 7 Sunday
    const int weekDay = Ctx.WeekStartsMonday ? dow : dow % 7 + 1;
    const std::pair<const char *, QString> dateValues[] = {
        {"?yyyy", QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'))},
        {"?yy", twoDigits(d.year() % 100)},
        {"?mm", twoDigits(d.month())},
        {"?dd", twoDigits(d.day())},
        {"?hh", twoDigits(tm.hour())},
        {"?nn", twoDigits(tm.minute())},
        {"?wk", twoDigits(d.weekNumber())},
        {"?dw", twoDigits(weekDay)},
        {"?wd", twoDigits(weekDay)},
    };
    for (const auto &[key, value] : dateValues)
        tokens.push_back({QString::fromLatin1(key), value, Qt::CaseInsensitive});

    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size();) {
        if (const qsizetype n = dateOffsetAt(Text, i, nullptr)) {
            i += n;
        } else if (const Token *tok = tokenAt(Text, i, tokens)) {
            out += tok->Value;
            i += tok->Key.size();
        } else {
            out += Text[i++];
        }
    }
    if (out.contains(QLatin1StringView("?any")))
        out = ResolveAnyWildcard(out);
    return out;
}

} // namespace orvanta

namespace orvanta {

void setListenerCountProvider(std::function<int()> Provider)
{
    QMutexLocker lock(&SharedLock);
    ListenerCountProvider = std::move(Provider);
}

QString expandTitleMacrosWith(const QString &Format, const TPlaylistEntry &Entry, int Flags,
                              const TitleMacroContext &Ctx)
{
    return expandTitleMacrosImpl(Format, Entry, Flags, Ctx);
}

} // namespace orvanta

void SetNextTrackTitleProvider(std::function<QString()> Provider)
{
    QMutexLocker lock(&SharedLock);
    NextTrackTitleProvider = std::move(Provider);
}

QString ExpandTitleMacros(const QString &Format, const TPlaylistEntry &Entry, int Flags)
{
    orvanta::TitleMacroContext ctx;
    // Reading the clock means a time-zone look-up; most formats have no date or time in them.
    if (usesClock(Format))
        ctx.Now = stationNowQt();
    ctx.WeatherIni = GetWeatherFileName(2);
    // Copies: a provider is called without the lock, since it may wait for the main thread.
    ctx.NextTrack = lockedCopy(NextTrackTitleProvider);
    ctx.Listeners = lockedCopy(ListenerCountProvider);
    return expandTitleMacrosImpl(Format, Entry, Flags, ctx);
}

QString GetTrackDisplayTitle(const TPlaylistEntry &Entry, const QString &Format, bool ForBroadcast)
{
    QString format = Format;
    const bool ownFormat = format.isEmpty();
    if (ownFormat)
        format = Profile ? Profile->TitleFormat : DefaultTitleFormat.toString();

    QString result;
    if (ownFormat && !ForBroadcast && PlayerIni && IsSayTimeItem(Entry.Filename)) {
        result = PlayerIni->StrTimeAnnouncement;
    } else if (ownFormat && !ForBroadcast && PlayerIni && IsTeaserItem(Entry.Filename)) {
        result = PlayerIni->StrTeaser;
    } else if (!TrimAtNull(Entry.Artist).isEmpty() || !TrimAtNull(Entry.Title).isEmpty()) {
        result = ExpandTitleMacros(format, Entry, ForBroadcast ? orvanta::tmfWeather : 0);
    } else if (IsURL(Entry.Filename) && !ForBroadcast) {
        result = StripItemDurationSuffix(Entry.Filename);
    } else {
        TPlaylistEntry e = Entry;
        SplitArtistTitle(e.Filename, e.Artist, e.Title);
        result = ExpandTitleMacros(format, e, ForBroadcast ? orvanta::tmfWeather : 0);
    }

    qsizetype b = 0, n = result.size();
    while (b < n && (result[b] == u' ' || result[b] == u'-'))
        ++b;
    while (n > b && (result[n - 1] == u' ' || result[n - 1] == u'-'))
        --n;
    return result.mid(b, n - b);
}

QString ExpandDateMacros(const QString &Text, bool AllowNoEval, bool ApplyPreload)
{
    orvanta::DateMacroContext ctx;
    ctx.Now = stationNowQt();
    if (ApplyPreload && PlayerIni && PlayerIni->Preload)
        ctx.Now = ctx.Now.addMSecs(PlayerIni->PreloadTime);
    ctx.WeekStartsMonday = WeekStartsMonday;
    ctx.WeatherIni = GetWeatherFileName(2);
    return orvanta::expandDateMacrosWith(Text, AllowNoEval, ctx);
}

QString ExpandWeatherPlaceholders(const QString &Text, QChar Marker)
{
    return orvanta::expandWeatherPlaceholdersFrom(Text, Marker, GetWeatherFileName(2));
}

QString GetWeatherFileName(int Kind)
{
    switch (Kind) {
    case 0: return DataFolder + QStringLiteral("Temp/weather.txt");
    case 1: return DataFolder + QStringLiteral("Temp/weather-tomorrow.txt");
    case 2: return DataFolder + QStringLiteral("Temp/weather.ini");
    default: return QString();
    }
}

void UpdateWeatherText(bool Raw)
{
    const int unit = Profile ? Profile->WeatherUnit : 0;
    QString text;
    if (unit == 0)
        text = QStringLiteral("?temp\u00B0C ?humidity%");
    else if (unit == 1)
        text = QStringLiteral("?temp_f\u00B0F ?humidity%");
    if (!Raw)
        text = ExpandWeatherPlaceholders(text, u'?');
    QMutexLocker lock(&SharedLock);
    WeatherText = text;
}

QString GetWeatherText()
{
    return lockedCopy(WeatherText);
}
