/*
 * Chooses an automatic intro jingle for a track being started. ChooseAutoIntro walks the profile's
 * rules in order and takes the first one AutoIntroRuleMatches accepts: enabled, past the file-type
 * skips, up to two field conditions and the tag filter. It then draws against that rule's
 * probability and, on success, fetches a jingle from GetAutoJingleTrack and places it relative to
 * the track's cue-in, intro or fade-in mark. GetAutoJingleTrack lists candidates from a folder, an
 * M3U file or a single path, shuffles them and returns the first existing file allowed today.
 * Every draw goes through randomBelow, so an injected generator makes the results repeatable.
 */
#include "audio/playback/audio_autointro.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_files.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "core/items/ov_tags.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Searching a large jingle source for an allowed file gives up after this long.
constexpr qint64 kJingleSearchLimitMs = 1000;

int randomBelow(const orvanta::RandomBelowFn &ARandom, int ANumber)
{
    // A range of one or none leaves only 0, and no generator is asked.
    if (ANumber <= 1)
        return 0;
    // The injected function's answer is clamped, so a scripted value outside 0..ANumber-1 still
    // gives a valid index.
    if (ARandom)
        return std::clamp(ARandom(ANumber), 0, ANumber - 1);
    return int(QRandomGenerator::global()->bounded(ANumber));
}

// Lists candidate file names: none for an empty path, playable files for a folder, every entry
// name in file order for an M3U playlist, and otherwise the path itself.
QStringList jingleCandidates(const QString &APath)
{
    if (APath.isEmpty())
        return {};
    if (QFileInfo(APath).isDir()) {
        QStringList files = GetFilesInFolder(APath, false, [](const QString &FileName) {
            return IsPlayableSearchRec(QFileInfo(FileName));
        });
        // Listing order depends on the file system; a fixed order keeps a seeded draw reproducible.
        files.sort();
        return files;
    }
    if (IsM3UFile(APath)) {
        TPlaylistEntryArr entries;
        LoadM3UPlaylist(APath, entries);
        QStringList names;
        names.reserve(entries.size());
        for (const TPlaylistEntry &e : entries)
            names.append(e.Filename);
        return names;
    }
    return {APath};
}

// Fills an entry with the reader's tag data. If the reader leaves the file name empty, it is put
// back so the caller still knows which file was chosen.
TPlaylistEntry readJingleInfo(const QString &AFileName, const TReadTrackInfoFn &AReader)
{
    TPlaylistEntry entry;
    entry.Filename = AFileName;
    if (AReader) {
        AReader(AFileName, entry);
        if (entry.Filename.isEmpty())
            entry.Filename = AFileName;
    }
    return entry;
}

QString conditionFieldText(TAJConditionField AField, const TPlaylistEntry &AEntry)
{
    switch (AField) {
    case TAutoJingle::cfArtist:
        return AEntry.Artist;
    case TAutoJingle::cfGenre:
        return AEntry.Genre;
    case TAutoJingle::cfComment:
        return AEntry.Comment;
    case TAutoJingle::cfPath:
        // The path field compares the title derived from the file name, not the full path.
        return GetTitleFromFileName(AEntry.Filename);
    case TAutoJingle::cfYear:
        return AEntry.Year;
    case TAutoJingle::cfBpm:
        return AEntry.BPM;
    case TAutoJingle::cfRating:
        return QString::number(AEntry.Rating);
    case TAutoJingle::cfDuration:
        // Durations are milliseconds rounded to whole seconds: 185499 gives "185", 185500 gives
        // "186".
        return QString::number(std::llround(double(AEntry.Duration) / 1000.0));
    }
    return QString();
}

// Parses after trimming; any text that is not a whole number gives ADefault.
int toIntDef(const QString &S, int ADefault)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

bool prevTrackTypeSkipped(const TAutoJingle &ARule, const orvanta::AutoIntroContext &AContext)
{
    const int prev = AContext.PrevTrackFileType;
    const TFileTypesArray *types = AContext.Profile ? AContext.Profile->FileTypes : nullptr;
    // Types below 2, indexes past the profile's list and a missing profile never cause a skip.
    if (prev < 2 || !types || prev >= types->Count())
        return false;
    // The previous track's file type name is looked up in the rule's list, ignoring case.
    return ARule.SkipFTList.contains(types->Items(prev)->Name, Qt::CaseInsensitive);
}

bool tagsMatch(const TAutoJingle &ARule, const TPlaylistEntry &AEntry)
{
    // No filter, or an empty tag list, lets every entry through.
    if (!ARule.TagsFilter || ARule.TagsList.trimmed().isEmpty())
        return true;
    // A stray tab in the stored list is no tag of its own.
    const QStringList ruleTags = ARule.TagsList.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    // TagsType 0 needs every rule tag on the entry, 1 needs any one of them, and any other value
    // accepts.
    switch (ARule.TagsType) {
    case 0:
        return TOVTags::ContainsAllTags(ruleTags, AEntry.TagsList);
    case 1:
        return TOVTags::ContainsAnyTags(ruleTags, AEntry.TagsList);
    default:
        return true;
    }
}

} // namespace

namespace orvanta {

bool isTrackAllowedOn(const TPlaylistEntry &AEntry, int AMonth, int ADay)
{
    if (AEntry.DisableSong)
        return false;
    // The season check takes the month and day, so a StartDate..EndDate range repeats every year.
    return IsInYearlyDateRange(AEntry.StartDate, AEntry.EndDate, AMonth, ADay);
}

} // namespace orvanta

void ChooseAutoIntro(TAJParams &AParams, const TPlaylistEntry &AEntry, const orvanta::AutoIntroContext &AContext)
{
    // AParams is cleared first, so each early return leaves the intro disabled.
    AParams.Init();
    if (!AContext.Profile)
        return;
    const TAutoJingles &rules = *AContext.Profile->AutoJingles;
    const TAutoJingle *rule = nullptr;
    // Rules are tried in list order and the first match ends the search, even if its draw later
    // fails.
    for (int i = 0; i < rules.Count(); ++i) {
        if (AutoIntroRuleMatches(AEntry, *rules.Items(i), AContext)) {
            rule = rules.Items(i);
            break;
        }
    }
    if (!rule)
        return;

    // r runs from 1 to 100, so a Probability of 100 always passes, 0 never does, and 30 passes for
    // draws 1..30.
    const int r = randomBelow(AContext.Random, 100) + 1;
    AParams.Enabled = r <= rule->Probability;
    // An intro timed to the intro or fade-in mark needs that mark; a negative mark disables it.
    if (AParams.Enabled && rule->PosSpecial == TAutoJingle::psIntro)
        AParams.Enabled = AEntry.Intro >= 0;
    else if (AParams.Enabled && rule->PosSpecial == TAutoJingle::psFadeIn)
        AParams.Enabled = AEntry.FadeIn >= 0;
    if (!AParams.Enabled)
        return;

    AParams.T = GetAutoJingleTrack(rule->Path, AContext.Random);
    AParams.FN = AParams.T.Filename;
    // psNone offsets PosValue from cue-in. psIntro uses the Intro mark unchanged. psFadeIn adds
    // cue-in to the FadeIn mark.
    switch (rule->PosSpecial) {
    case TAutoJingle::psNone:
        AParams.Pos = qint64(rule->PosValue) + AEntry.CueIn;
        break;
    case TAutoJingle::psIntro:
        AParams.Pos = AEntry.Intro;
        break;
    case TAutoJingle::psFadeIn:
        AParams.Pos = qint64(AEntry.FadeIn) + AEntry.CueIn;
        break;
    }
    // Whether Pos is where the jingle starts is taken from PosType.
    AParams.StartAt = rule->PosType == TAutoJingle::ptStartAt;

    WriteLog(QStringLiteral("Inserting auto-intro \"%1\" (%2)").arg(rule->Name, orvanta::itemNamePart(AParams.FN)));
}

TPlaylistEntry GetAutoJingleTrack(const QString &APath, const orvanta::RandomBelowFn &ARandom)
{
    QStringList candidates = jingleCandidates(APath);
    // Fisher–Yates shuffle: each position from the end down to 1 swaps with a random one at or
    // before it, so every order is possible. With sorted folder lists and a seeded ARandom, the
    // order repeats.
    for (qsizetype last = candidates.size() - 1; last > 0; --last)
        candidates.swapItemsAt(randomBelow(ARandom, int(last + 1)), last);

    const TReadTrackInfoFn reader = orvanta::trackInfoReader();
    const qint64 started = TickCount64();
    // Candidates are tried in shuffled order until one exists and is allowed today.
    for (const QString &name : std::as_const(candidates)) {
        // The engine can only play a jingle that is there; a missing one counts as no jingle.
        if (QFileInfo(name).isFile()) {
            TPlaylistEntry entry = readJingleInfo(name, reader);
            if (IsTrackAllowedToday(entry))
                return entry;
        }
        // The clock is checked only after a candidate is tried, so at least one is always
        // examined.
        if (TickCount64() - started > kJingleSearchLimitMs)
            break;
    }
    return TPlaylistEntry();
}

bool AutoIntroRuleMatches(const TPlaylistEntry &AEntry, const TAutoJingle &ARule,
                          const orvanta::AutoIntroContext &AContext)
{
    if (!ARule.Enabled)
        return false;
    // File types 0 and 1 of the track being started never trigger this skip; any higher type does.
    if (ARule.SkipFileTypes && AContext.LastStartedFileType >= 2)
        return false;
    if (ARule.SkipAfterFileTypes && prevTrackTypeSkipped(ARule, AContext))
        return false;
    // Each enabled condition must hold, in turn, before the tag filter is consulted.
    if (ARule.Condition && !MatchAutoIntroCondition(ARule.CondField, ARule.CondRule, ARule.CondText, AEntry))
        return false;
    if (ARule.Condition2 && !MatchAutoIntroCondition(ARule.CondField2, ARule.CondRule2, ARule.CondText2, AEntry))
        return false;
    return tagsMatch(ARule, AEntry);
}

bool MatchAutoIntroCondition(TAJConditionField AField, TAJConditionRule ARule, const QString &AText,
                             const TPlaylistEntry &AEntry)
{
    const QString field = conditionFieldText(AField, AEntry).trimmed().toLower();
    const QString text = AText.trimmed().toLower();
    switch (ARule) {
    // Qt finds nothing in a null string, not even the empty text; every field holds the empty text.
    case TAutoJingle::crStarts:
        // An empty text matches every field for starts, ends and contains.
        return text.isEmpty() || field.startsWith(text);
    case TAutoJingle::crEnds:
        return text.isEmpty() || field.endsWith(text);
    case TAutoJingle::crContains:
        return text.isEmpty() || field.contains(text);
    case TAutoJingle::crNotContains:
        // For not-contains, an empty text matches no field.
        return !text.isEmpty() && !field.contains(text);
    case TAutoJingle::crEquals:
        // Equality is tested on the trimmed, lower-cased forms, so " Rock" equals "rock".
        return field == text;
    case TAutoJingle::crNotEquals:
        return field != text;
    case TAutoJingle::crRange:
        return IsInNumberRange(field, text);
    }
    return false;
}

bool IsInNumberRange(const QString &AValue, const QString &ARange)
{
    // Exactly one '-' is allowed, so negative bounds cannot be written: "-5-10" splits into three
    // parts and fails.
    const QStringList parts = ARange.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    // Example: "10-20" with value "15" gives lo 10 and hi 20, and matches. A value that does not
    // parse becomes -1 and misses every range, because lo is never below 0. An empty hi becomes -1
    // and matches nothing.
    const int v = toIntDef(AValue, -1);
    const int lo = toIntDef(parts.at(0), 0);
    const int hi = toIntDef(parts.at(1), -1);
    return lo <= v && v <= hi;
}

bool IsTrackAllowedToday(const TPlaylistEntry &AEntry)
{
    // Today is taken from station time, not the computer's local clock.
    const QDate today = DateTimeToQt(StationNow()).date();
    return orvanta::isTrackAllowedOn(AEntry, today.month(), today.day());
}
