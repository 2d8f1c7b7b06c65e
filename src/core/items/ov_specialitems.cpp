/*
 * Reads the text syntax of playlist, event and cart items. Prefix tests sort an item into URL,
 * line or mic input, pause, speech, spoken time, DTMF, teaser, comment, command file or track
 * list, and matching getters pull out its rate, text, sequence, folder, flags, duration suffix or
 * teaser fields. The path helpers itemNamePart, itemFolderPart and itemExtension treat "/" and "\"
 * alike, and the other functions build on them. SplitArtistTitle and GetTitleFromFileName derive
 * display text from a file name. IsVoiceTrack also consults the settings and the current profile's
 * file types.
 */
#include "core/items/ov_specialitems.h"

#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/util/mz_files.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTextStream>

namespace {

bool startsWithCI(const QString &S, QLatin1StringView Prefix)
{
    return S.startsWith(Prefix, Qt::CaseInsensitive);
}

// Whichever of "/" or "\" comes later; -1 when there is neither, so callers that add 1 start at
// index 0.
int lastSeparator(const QString &S)
{
    return std::max(S.lastIndexOf(u'/'), S.lastIndexOf(u'\\'));
}

bool isUpperHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// Index of the last "*" when it is one of the last three characters, else -1.
int trackListStar(const QString &S)
{
    // In "D:/Music*5" the star is one of the last three characters; in "a*b/song.mp3" it lies too
    // far back and the result is -1.
    const int p = S.lastIndexOf(u'*');
    return p >= 0 && p >= S.size() - 3 ? p : -1;
}

// Decimal integer with an optional sign; anything else gives Def.
int toIntDef(const QString &S, int Def)
{
    bool ok = false;
    // Blanks around the number are ignored, so " 12 " gives 12, while "12a" or an empty text gives
    // Def.
    const int v = S.trimmed().toInt(&ok, 10);
    return ok ? v : Def;
}

QString replaceSeparators(QString S)
{
    // Encoded blanks and underscores become spaces. The two passes shrink runs of up to four
    // blanks to one (five leave two), and then the ends are trimmed.
    S.replace(QLatin1StringView("%20"), QLatin1StringView(" "));
    S.replace(u'_', u' ');
    for (int i = 0; i < 2; ++i)
        S.replace(QLatin1StringView("  "), QLatin1StringView(" "));
    return S.trimmed();
}

} // namespace

namespace orvanta {

QString itemNamePart(const QString &S)
{
    // With no separator, lastSeparator gives -1, so the whole text is the name.
    return S.mid(lastSeparator(S) + 1);
}

QString itemFolderPart(const QString &S)
{
    const int p = lastSeparator(S);
    return p < 0 ? QString() : S.left(p);
}

QString itemExtension(const QString &S)
{
    const QString name = itemNamePart(S);
    // The dot is searched only in the name part, so "a.dir/readme" has no extension and "song.mp3"
    // gives ".mp3".
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString GetTTSTextAt(const QString &S, const QDateTime &LocalNow)
{
    const int semi = S.indexOf(u';');
    // The spoken text follows the first ";", or without one it starts after the first seven
    // characters.
    QString t = semi >= 0 ? S.mid(semi + 1) : S.mid(7);
    const QLocale locale = QLocale::system();
    const QDate d = LocalNow.date();
    const QTime tm = LocalNow.time();
    // Case-sensitive and in this order: "%D" must not eat the "%d" of "%dw".
    t.replace(QLatin1StringView("%M"), locale.monthName(d.month(), QLocale::LongFormat));
    t.replace(QLatin1StringView("%D"), QString::number(d.day()));
    t.replace(QLatin1StringView("%dw"), locale.dayName(d.dayOfWeek(), QLocale::LongFormat));
    // Numbers are not padded, so at 9:05:07 "%h:%m" becomes "9:5".
    t.replace(QLatin1StringView("%h"), QString::number(tm.hour()));
    t.replace(QLatin1StringView("%m"), QString::number(tm.minute()));
    t.replace(QLatin1StringView("%s"), QString::number(tm.second()));
    return t;
}

} // namespace orvanta

bool IsURL(const QString &S)
{
    return startsWithCI(S, QLatin1StringView("http://")) || startsWithCI(S, QLatin1StringView("ftp://"))
           || startsWithCI(S, QLatin1StringView("mms://")) || startsWithCI(S, QLatin1StringView("https://"));
}

int GetLineInIndex(const QString &S)
{
    // Only the name part is tested, so "/dev/line2.in" gives 2. A name starting "line2.in" never
    // starts with "line.in", so the order is safe.
    const QString name = orvanta::itemNamePart(S);
    if (startsWithCI(name, QLatin1StringView("line.in")))
        return 1;
    if (startsWithCI(name, QLatin1StringView("line2.in")))
        return 2;
    if (startsWithCI(name, QLatin1StringView("line3.in")))
        return 3;
    return 0;
}

bool IsLineIn(const QString &S)
{
    return GetLineInIndex(S) > 0;
}

bool IsMicIn(const QString &S)
{
    return orvanta::itemNamePart(S).compare(QLatin1StringView("mic.in"), Qt::CaseInsensitive) == 0;
}

bool IsPauseItem(const QString &S)
{
    // Either the whole item or just its name part may start with "pause ", so a folder may stand
    // in front.
    return startsWithCI(S, QLatin1StringView("pause "))
           || startsWithCI(orvanta::itemNamePart(S), QLatin1StringView("pause "));
}

bool IsTTSItem(const QString &S)
{
    return startsWithCI(S, QLatin1StringView("tts="));
}

bool IsSayTimeItem(const QString &S)
{
    return startsWithCI(S, QLatin1StringView("saytime="));
}

bool IsDTMFItem(const QString &S)
{
    return startsWithCI(S, QLatin1StringView("dtmf="));
}

bool IsTeaserItem(const QString &S)
{
    return startsWithCI(S, QLatin1StringView("teaser="));
}

bool IsCommentItem(const QString &S)
{
    // Tested on the whole text, unlike IsCommandFile, which looks only at the name part's
    // extension.
    return S.endsWith(QLatin1StringView(".comment"), Qt::CaseInsensitive);
}

bool IsCommandFile(const QString &S)
{
    return orvanta::itemExtension(S).compare(QLatin1StringView(".command"), Qt::CaseInsensitive) == 0;
}

bool IsTrackListItem(const QString &S)
{
    // At least one character must follow the star, and each must be 0-9 or A-F: "Music*1C" passes,
    // but "Music*1c" and "Music*" do not.
    const int p = trackListStar(S);
    if (p < 0 || S.size() - p < 2)
        return false;
    for (int i = p + 1; i < S.size(); ++i)
        if (!isUpperHexDigit(S[i]))
            return false;
    return true;
}

QString GetTrackListPath(const QString &S)
{
    const int p = trackListStar(S);
    return p < 0 ? QString() : S.left(p);
}

int GetTrackListFlags(const QString &S)
{
    const int p = trackListStar(S);
    if (p < 0)
        return 0;
    bool ok = false;
    // Read as hexadecimal without the uppercase check: "*5" gives 5, which is tlfRandom plus
    // tlfSubfolders, and unreadable text gives 0.
    const int v = S.mid(p + 1).toInt(&ok, 16);
    return ok ? v : 0;
}

qint64 GetItemDurationSuffix(const QString &S)
{
    // Only the token after the last blank counts. "x.mp3 #30" gives 30000 ms and "x.mp3 5" gives
    // 300000 ms, while "my song.mp3" gives 0 because "song.mp3" is not a number.
    const int p = S.lastIndexOf(u' ');
    if (p < 0)
        return 0;
    const QString t = S.mid(p).trimmed();
    if (t.startsWith(u'#'))
        return qint64(toIntDef(t.mid(1), 0)) * 1000;
    return qint64(toIntDef(t, 0)) * 60000;
}

QString StripItemDurationSuffix(const QString &S)
{
    const int p = S.lastIndexOf(u' ');
    // The last blank-separated token is dropped whether or not it is a number; a text without a
    // blank comes back unchanged.
    return p < 0 ? S : S.left(p).trimmed();
}

bool IsPodcastItem(const QString &S)
{
    const int p = S.lastIndexOf(u' ');
    if (p < 0)
        return false;
    const QString s2 = S.left(p).trimmed();
    const int p2 = s2.lastIndexOf(u' ');
    if (p2 < 0)
        return false;
    return s2.mid(p2 + 1).compare(QLatin1StringView("podcast"), Qt::CaseInsensitive) == 0;
}

int GetTTSRate(const QString &S)
{
    // The two characters after "TTS=" as a decimal number, so "TTS=05;hi" gives 5.
    return toIntDef(S.mid(4, 2), 0);
}

QString GetTTSText(const QString &S)
{
    return orvanta::GetTTSTextAt(S, QDateTime::currentDateTime());
}

QString ResolveTTSTextFile(const QString &S)
{
    const int semi = S.indexOf(u';');
    const QString name = semi >= 0 ? S.mid(semi + 1) : S.mid(7);
    if (!name.startsWith(u'/'))
        return S;
    // Only the speech-text folder is read, by whole path components after resolving links, as the speech
    // engine does: an item text from a playlist or a remote client must not open any file of the station.
    // A name outside it is left as it is (the engine then speaks the text itself).
    const QString folder = GetTTSTextFolder();
    if (folder.isEmpty() || !IsPathInside(name, folder))
        return S;
    QString content;
    QFile f(name);
    // A file that cannot be opened leaves content empty.
    if (f.open(QIODevice::ReadOnly)) {
        QTextStream in(&f);
        in.setAutoDetectUnicode(true);
        content = in.readAll().trimmed();
    }
    // The first seven characters of the item are kept, and the file's text follows.
    return S.left(7) + content;
}

QString GetDTMFSequence(const QString &S)
{
    // Everything after "DTMF=", upper-cased, so "dtmf=12ab" yields "12AB".
    return S.mid(5).toUpper();
}

QString GetSayTimeFolder(const QString &S)
{
    return S.mid(8).trimmed();
}

void SplitArtistTitle(const QString &FileName, QString &Artist, QString &Title)
{
    // A URL is not split: it becomes the artist whole, and the title stays empty.
    if (IsURL(FileName)) {
        Artist = FileName;
        Title.clear();
        return;
    }
    const QString name = orvanta::itemNamePart(FileName);
    const QString ext = orvanta::itemExtension(FileName);
    const QString n = name.left(name.size() - ext.size());
    // The separators are tried in this order, and the first one found anywhere wins. In "AC_DC -
    // Song", " - " matches before "_" is tried, giving artist "AC DC" and title "Song".
    static const QString separators[] = {
        QStringLiteral(" - "), QStringLiteral("_-_"), QStringLiteral("-"),  QStringLiteral(" _ "),
        QStringLiteral("_ "),  QStringLiteral(" _"),  QStringLiteral("_"),  QStringLiteral(" \u2013 "),
        QStringLiteral(" \u2013"), QStringLiteral("\u2013 "), QStringLiteral("\u2013"),
    };
    Artist = n;
    Title.clear();
    for (const QString &sep : separators) {
        const int p = n.indexOf(sep);
        if (p >= 0) {
            Artist = n.left(p);
            Title = n.mid(p + sep.size());
            break;
        }
    }
    Artist = replaceSeparators(Artist);
    Title = replaceSeparators(Title);
}

QString GetTitleFromFileName(const QString &S)
{
    if (IsURL(S))
        return S;
    const QString name = orvanta::itemNamePart(S);
    return name.left(name.size() - orvanta::itemExtension(S).size());
}

int LastPos(const QString &Sub, const QString &S)
{
    // A 1-based position of the last match; 0 when Sub is absent (lastIndexOf gives -1) and also
    // when Sub is empty.
    return Sub.isEmpty() ? 0 : int(S.lastIndexOf(Sub)) + 1;
}

bool IsNonFileItem(const QString &S)
{
    return IsURL(S) || IsKnownCommand(S) || IsCommandFile(S) || IsTrackListItem(S) || IsSayTimeItem(S)
           || IsLineIn(S) || IsPauseItem(S) || IsTTSItem(S) || IsDTMFItem(S) || IsTeaserItem(S)
           || IsCommentItem(S);
}

bool IsGeneratedItem(const QString &S)
{
    // A subset of IsNonFileItem's tests that leaves out URLs, track lists, line input, pauses and
    // comments.
    return IsKnownCommand(S) || IsCommandFile(S) || IsTTSItem(S) || IsSayTimeItem(S) || IsDTMFItem(S)
           || IsTeaserItem(S);
}

bool ParseTeaserString(const QString &S, TTeaser &Teaser)
{
    const QStringList f = S.mid(7).split(u'|');
    if (f.size() != 9 && f.size() != 10)
        return false;
    bool aheadOk = false, cntOk = false, hookOk = false;
    const int ahead = f[4].toInt(&aheadOk);
    const int cnt = f[6].toInt(&cntOk);
    const int hook = f[8].toInt(&hookOk);
    // Both failure paths return before Teaser is written.
    if (!aheadOk || !cntOk || !hookOk)
        return false;
    Teaser.S = f[0];
    Teaser.T = f[1];
    Teaser.E = f[2];
    Teaser.TrackSrcType = f[3];
    Teaser.TrackAhead = ahead;
    Teaser.TrackSrc = f[5];
    Teaser.Cnt = cnt;
    // Only an exact "R" turns shuffle on.
    Teaser.Shuffle = f[7] == u'R';
    Teaser.AutoHook = hook;
    // With nine fields, the transition shuffles.
    Teaser.ShuffleTransition = f.size() < 10 || f[9] == u'R';
    return true;
}

bool ParseVIParams(const QString &S, TVIParams &Params)
{
    // A path containing "|" yields more than three parts and is refused.
    const QStringList parts = S.split(u'|');
    if (parts.size() != 3)
        return false;
    Params.Path = parts[0];
    Params.Position = toIntDef(parts[1], 0);
    Params.Probability = toIntDef(parts[2], 100);
    return true;
}

bool IsVoiceTrack(const QString &FileName, const TPlaylistEntry *Item)
{
    QString vt = GetVoiceTracksFolder();
    // Trailing slashes are dropped to match itemFolderPart, which has none; a lone "/" is kept.
    while (vt.endsWith(u'/') && vt.size() > 1)
        vt.chop(1);
    if (orvanta::itemFolderPart(FileName).compare(vt, Qt::CaseInsensitive) == 0)
        return true;
    if (!Profile || !Item)
        return false;
    const TFileTypesArray &types = *Profile->FileTypes;
    bool anyVoiceTrackType = false;
    // File types 0 and 1 are never checked. If no later type is marked, the lookup below is
    // skipped.
    for (int i = 2; i < types.Count() && !anyVoiceTrackType; ++i)
        anyVoiceTrackType = types.Items(i)->VoiceTrack;
    if (!anyVoiceTrackType)
        return false;
    const int idx = orvanta::fileTypeIndexIn(types, Item->Filename, GetTrackDisplayTitle(*Item, QString(), false),
                                             Item->Identifier, 1);
    return idx >= 2 && idx < types.Count() && types.Items(idx)->VoiceTrack;
}
