/*
 * Translates between special playlist item texts and the field structs their dialogs edit. Each
 * ...Of function parses an item into fields, and each Build... function writes fields back into
 * item text, with durations as a " #" suffix in seconds. EditSpecialItem classifies an item by
 * testing its kinds in a fixed order and opens the matching dialog through ISpecialItemDialogs. A
 * function-local static holds the track-list event handler installed from outside.
 */
#include "player/items/item_texts.h"

#include "core/items/basetype.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

// For example, a suffix worth 3725000 gives 3725 seconds, so 1 hour, 2 minutes and 5 seconds;
// BuildUrlItem writes that back as " #3725".
TUrlFields UrlFieldsOf(const QString &AItem)
{
    TUrlFields f;
    f.Url = StripItemDurationSuffix(AItem);
    f.Podcast = IsPodcastItem(AItem);
    const qint64 s = GetItemDurationSuffix(AItem) / 1000;
    f.Hours = int(s / 3600);
    f.Minutes = int(s / 60 % 60);
    f.Seconds = int(s % 60);
    return f;
}

QString BuildUrlItem(const TUrlFields &F)
{
    // Any old suffix is stripped first, so rebuilding never stacks two. The suffix is always
    // written, " #0" for no duration, with " podcast" before it.
    return StripItemDurationSuffix(F.Url) + (F.Podcast ? QStringLiteral(" podcast") : QString()) +
           QStringLiteral(" #") + QString::number(F.Hours * 3600 + F.Minutes * 60 + F.Seconds);
}

QStringList UrlHistoryList(const QString &AHistory)
{
    QStringList out;
    // Splits on LF or CRLF and skips empty lines; a later duplicate that differs only in case or
    // duration is dropped, and the first spelling is kept.
    for (const QString &line : AHistory.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts)) {
        const QString u = StripItemDurationSuffix(line);
        if (!out.contains(u, Qt::CaseInsensitive))
            out << u;
    }
    return out;
}

int UrlTextMinutes(const QString &AText)
{
    // Whole minutes, truncated: 119 seconds gives 1.
    return int(GetItemDurationSuffix(AText) / 60000);
}

TLineInFields LineInFieldsOf(const QString &AItem)
{
    TLineInFields f;
    // Line-in index 1..3 maps to inputs 0..2; anything outside is clamped to the nearest input.
    f.Input = std::clamp(GetLineInIndex(AItem) - 1, 0, 2);
    const qint64 s = GetItemDurationSuffix(AItem) / 1000;
    // Minutes are not wrapped at 60: 3725 seconds gives 62 minutes and 5 seconds.
    f.Minutes = int(s / 60);
    f.Seconds = int(s % 60);
    return f;
}

QString BuildLineInItem(const TLineInFields &F)
{
    static const char *const names[] = {"line.in", "line2.in", "line3.in"};
    // The input picks one of three names in DataFolder; an out-of-range Input uses the first or
    // the last.
    return DataFolder + QLatin1String(names[std::clamp(F.Input, 0, 2)]) + QStringLiteral(" #") +
           QString::number(F.Minutes * 60 + F.Seconds);
}

QString BuildTtsItem(int ASpeed, const QString &AText)
{
    QString text = AText;
    // CRLF is replaced first, so it yields one space, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Joined, not formatted: the text may hold "%" signs of its own.
    return QStringLiteral("TTS=") + (ASpeed < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QString::number(std::abs(ASpeed)) + QLatin1Char(';') + text;
}

int TtsSpeedOf(const QString &AItem)
{
    const int r = GetTTSRate(AItem);
    return r >= -9 && r <= 9 ? r : 0;
}

QString BuildSayTimeItem(const QString &AFolder)
{
    return QStringLiteral("saytime=") + AFolder;
}

QString BuildDtmfItem(const QString &ASequence)
{
    return QStringLiteral("DTMF=") + ASequence;
}

QString BuildPauseItem(int ASeconds)
{
    return QStringLiteral("pause #") + QString::number(ASeconds);
}

int PauseSecondsOf(const QString &AItem)
{
    // A zero or missing duration becomes 1 second, and longer ones stop at 30000.
    return int(std::clamp<qint64>(GetItemDurationSuffix(AItem) / 1000, 1, 30000));
}

QString CommentTextOf(const QString &AItem)
{
    return GetTitleFromFileName(AItem);
}

QString BuildCommentItem(const QString &AText)
{
    return AText + QStringLiteral(".comment");
}

TTrackListFields TrackListFieldsOf(const QString &AItem)
{
    TTrackListFields f;
    f.Source = GetTrackListPath(AItem);
    const int flags = GetTrackListFlags(AItem);
    // Series wins over random when both bits are set, and neither bit gives in order.
    // ApplyTrackListRules then forces IgnoreRepeat for ordered modes.
    f.Mode = (flags & orvanta::tlfSeries) ? tlmSeries : (flags & orvanta::tlfRandom) ? tlmRandom : tlmInOrder;
    f.Recurse = flags & orvanta::tlfSubfolders;
    f.IgnoreRepeat = flags & orvanta::tlfIgnoreRepeatRules;
    ApplyTrackListRules(f);
    return f;
}

void ApplyTrackListRules(TTrackListFields &F)
{
    if (F.Mode != tlmRandom)
        F.IgnoreRepeat = true;
}

int BuildTrackListFlags(const TTrackListFields &F)
{
    // The inverse of TrackListFieldsOf: one mode bit plus the two option bits.
    int flags = F.Mode == tlmSeries ? orvanta::tlfSeries : F.Mode == tlmRandom ? orvanta::tlfRandom : 0;
    if (F.Recurse)
        flags |= orvanta::tlfSubfolders;
    if (F.IgnoreRepeat)
        flags |= orvanta::tlfIgnoreRepeatRules;
    return flags;
}

QString BuildTrackListItem(const TTrackListFields &F)
{
    // Source is used as it stands, followed by '*' and the flags in uppercase hex.
    return F.Source + QLatin1Char('*') + QString::number(BuildTrackListFlags(F), 16).toUpper();
}

QString SeriesAdvanceCommand(const TTrackListFields &F)
{
    return QStringLiteral("series advance ") + BuildTrackListItem(F);
}

namespace {
// As a function-local static, the handler exists on first use whatever the initialisation order,
// and it starts empty.
std::function<void(const QString &)> &trackListEventHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}
} // namespace

void SetTrackListEventHandler(std::function<void(const QString &ACommand)> AHandler)
{
    trackListEventHandler() = std::move(AHandler);
}

const std::function<void(const QString &ACommand)> &TrackListEventHandler()
{
    return trackListEventHandler();
}

QString GetTeaserString(const TTeaserFields &F)
{
    const QString src = F.TrackFolder + (F.Subfolders ? QStringLiteral("*") : QString());
    // Auto-hook is stored in milliseconds and is negative when off: 5 seconds gives 5000 when on
    // and -5000 when off. With 0 seconds the sign is lost, and SetTeaserString reads auto-hook
    // back as off.
    const int hook = F.AutoHookSec * 1000 * (F.AutoHook ? 1 : -1);
    const QStringList fields{F.Start,
                             F.Transition,
                             F.End,
                             F.ComingUpNext ? QStringLiteral("P") : QStringLiteral("F"),
                             QString::number(F.TracksAhead),
                             src,
                             QString::number(F.TrackCount),
                             F.Shuffle ? QStringLiteral("R") : QStringLiteral("S"),
                             QString::number(hook),
                             F.ShuffleTransition ? QStringLiteral("R") : QStringLiteral("S")};
    return QStringLiteral("TEASER=") + fields.join(QLatin1Char('|'));
}

bool SetTeaserString(const QString &S, TTeaserFields &F)
{
    if (S.isEmpty()) {
        F.Shuffle = true;
        F.ShuffleTransition = true;
        return true;
    }
    TTeaser t;
    if (!ParseTeaserString(S, t))
        return false;
    F.Start = t.S;
    F.Transition = t.T;
    F.End = t.E;
    F.ShuffleTransition = t.ShuffleTransition;
    // Coming-up-next is true for any source type except "F". The auto-hook magnitude is cut to
    // whole seconds.
    F.ComingUpNext = t.TrackSrcType != QLatin1String("F");
    F.Shuffle = t.Shuffle;
    F.TracksAhead = t.TrackAhead;
    F.Subfolders = t.TrackSrc.endsWith(QLatin1Char('*'));
    F.TrackFolder = F.Subfolders ? t.TrackSrc.chopped(1) : t.TrackSrc;
    F.TrackCount = t.Cnt;
    F.AutoHookSec = std::abs(t.AutoHook) / 1000;
    F.AutoHook = t.AutoHook > 0;
    return true;
}

int EditSpecialItem(ISpecialItemDialogs &Dialogs, const QString &Item, const QString &ItemTitle, QString &NewName,
                    QString &NewTitle, bool HideTitle, bool CheckOnly)
{
    // Outputs are cleared first, so a non-special item returns 0 with both empty.
    NewName.clear();
    NewTitle.clear();
    enum Kind { kNone, kTts, kTrackList, kUrl, kPause, kDtmf, kTeaser, kComment, kLineIn };
    // The first matching kind wins, so this order decides for any item that more than one test
    // accepts.
    const Kind k = IsTTSItem(Item)         ? kTts
                   : IsTrackListItem(Item) ? kTrackList
                   : IsURL(Item)           ? kUrl
                   : IsPauseItem(Item)     ? kPause
                   : IsDTMFItem(Item)      ? kDtmf
                   : IsTeaserItem(Item)    ? kTeaser
                   : IsCommentItem(Item)   ? kComment
                   : IsLineIn(Item)        ? kLineIn
                                           : kNone;
    if (k == kNone)
        return 0;
    if (CheckOnly)
        return 1;
    bool ok = false;
    QString ignored;
    switch (k) {
    case kTts:
        ok = Dialogs.AddTts(NewName, Item);
        break;
    case kTrackList:
        ok = Dialogs.AddTrackList(NewName, Item);
        break;
    case kUrl:
        // Only the stream dialog gets the profile's URL history, and an accepted stream is added
        // to it through AddToRecentList.
        ok = Dialogs.AddUrl(NewName, NewTitle, Profile ? Profile->UrlHistory : QString(), HideTitle, Item, ItemTitle);
        if (ok && Profile)
            Profile->UrlHistory = AddToRecentList(NewName, Profile->UrlHistory);
        break;
    case kPause:
        ok = Dialogs.AddPause(NewName, NewTitle, Item, ItemTitle);
        break;
    case kDtmf:
        ok = Dialogs.DtmfGen(NewName, Item);
        break;
    case kTeaser:
        ok = Dialogs.Teaser(NewName, ignored, Item, ItemTitle);
        break;
    case kComment: {
        QString text = CommentTextOf(Item);
        ok = Dialogs.InputQuery(QStringLiteral("Comment"), QString(), text);
        NewTitle = ItemTitle;
        // On cancel, NewName holds the bare comment text instead of being cleared, and the old
        // title is kept either way.
        NewName = ok ? BuildCommentItem(text) : text;
        break;
    }
    case kLineIn:
        ok = Dialogs.AddLineIn(NewName, NewTitle, false, Item, ItemTitle);
        break;
    case kNone:
        break;
    }
    // Every kind except the comment clears both outputs when the dialog is cancelled.
    if (!ok && k != kComment) {
        NewName.clear();
        NewTitle.clear();
    }
    // A cancelled dialog still returns 1: the item was special but not changed.
    return ok ? 2 : 1;
}
