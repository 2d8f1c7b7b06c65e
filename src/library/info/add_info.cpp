/*
 * Maps a track's additional-information fields to APEv2 keys and moves them between a
 * TPlaylistEntry and a TAPETag. The key tables drive reading, writing and deleting alike, and a
 * few special keys are handled by hand. AddInfoStreamName picks whether the tag lives in the audio
 * file or in the separate info block. ReadAddInfoFromApe also moves a FLAC file's own items into
 * that block once. ReadApeTags reads the standard tags and front cover from a file's own APEv2
 * tag.
 */
#include "library/info/add_info.h"

#include "library/info/ape_tag.h"
#include "library/info/info_stream.h"

#include <QFileInfo>
#include <QLocale>

#include <atomic>

namespace orvanta::library {

namespace {

std::atomic<bool> g_apeForFlac{false};

QString ext(const QString &AFileName) { return QLatin1Char('.') + QFileInfo(AFileName).suffix().toLower(); }

QString text(const TAPETag &ATag, const char *AKey) { return QString::fromUtf8(ATag.SeekField(AKey)); }

// A missing key, or one whose trimmed value is not an integer, yields ADefault. That is 0 for
// Rating, Gender and PlayCount, and -1 for the cue and timing points.
int number(const TAPETag &ATag, const char *AKey, int ADefault)
{
    bool ok = false;
    const int v = QString::fromUtf8(ATag.SeekField(AKey)).trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

struct TTextKey { const char *key; QString TPlaylistEntry::*field; };
struct TIntKey { const char *key; int TPlaylistEntry::*field; int missing; };

// In the order they are written; texts and integers interleave in the stored order below.
const TTextKey TextKeysA[] = {{"BPM", &TPlaylistEntry::BPM}};
const TIntKey IntKeysA[] = {{"Rating", &TPlaylistEntry::Rating, 0}, {"Gender", &TPlaylistEntry::Gender, 0}};
const TTextKey TextKeysB[] = {{"Language", &TPlaylistEntry::Language},
                              {"OVLastPlayed", &TPlaylistEntry::DateLastPlayed},
                              {"OVLastPlayedHistory", &TPlaylistEntry::LastPlayedHistory},
                              {"OVDateAdded", &TPlaylistEntry::DateAdded}};
const TIntKey IntKeysB[] = {{"PlayCount", &TPlaylistEntry::PlayCount, 0}, {"Intro", &TPlaylistEntry::Intro, -1},
                            {"Outro", &TPlaylistEntry::Outro, -1},        {"CueIn", &TPlaylistEntry::CueIn, -1},
                            {"CueOut", &TPlaylistEntry::CueOut, -1},      {"FadeIn", &TPlaylistEntry::FadeIn, -1},
                            {"FadeOut", &TPlaylistEntry::FadeOut, -1},    {"MixPoint", &TPlaylistEntry::MixPoint, -1},
                            {"HookIn", &TPlaylistEntry::HookIn, -1},      {"HookOut", &TPlaylistEntry::HookOut, -1},
                            {"VoiceIns", &TPlaylistEntry::VoiceIns, -1}};
const TTextKey TextKeysC[] = {{"VoiceInsParams", &TPlaylistEntry::VoiceInsParams}};
// After PlaybackLevel.
const TTextKey TextKeysD[] = {{"OVIdentifier", &TPlaylistEntry::Identifier}};
// After DisableSong.
const TTextKey TextKeysE[] = {{"StartDate", &TPlaylistEntry::StartDate},
                              {"EndDate", &TPlaylistEntry::EndDate},
                              {"TagsList", &TPlaylistEntry::TagsList}};

QByteArray fieldKey(int I) { return "OVField" + QByteArray::number(I + 1); }

// Visits every text key, for reading and deleting where the interleaving with integers does not
// matter.
template <typename Fn> void forEachText(Fn AFn)
{
    for (const TTextKey &k : TextKeysA) AFn(k);
    for (const TTextKey &k : TextKeysB) AFn(k);
    for (const TTextKey &k : TextKeysC) AFn(k);
    for (const TTextKey &k : TextKeysD) AFn(k);
    for (const TTextKey &k : TextKeysE) AFn(k);
}

} // namespace

void SetApeForFlac(bool AValue) { g_apeForFlac = AValue; }
bool ApeForFlac() { return g_apeForFlac.load(); }

QString AddInfoStreamName(const QString &AFileName)
{
    const QString e = ext(AFileName);
    if (e == QLatin1String(".wav") || e == QLatin1String(".wave") || e == QLatin1String(".dff")
        || e == QLatin1String(".dsf") || (e == QLatin1String(".flac") && !ApeForFlac()))
        return AFileName + QLatin1String(InfoStreamSuffix);
    return AFileName;
}

void AddInfoFromTag(const TAPETag &ATag, TPlaylistEntry &T)
{
    forEachText([&](const TTextKey &k) { T.*k.field = text(ATag, k.key); });
    for (const TIntKey &k : IntKeysA) T.*k.field = number(ATag, k.key, k.missing);
    for (const TIntKey &k : IntKeysB) T.*k.field = number(ATag, k.key, k.missing);
    // PlaybackLevel is read as a C-locale number and is 0 when missing. DisableSong is set only by
    // the exact value "1".
    T.Level = ATag.SeekFieldD("PlaybackLevel");
    T.DisableSong = ATag.SeekField("DisableSong") == "1";
    for (int i = 0; i < 5; ++i)
        T.OVField[static_cast<size_t>(i)] = QString::fromUtf8(ATag.SeekField(fieldKey(i)));
    // ReplayGain values already on the entry are kept; the tag fills only the empty ones.
    if (T.ReplayGain_T.isEmpty())
        T.ReplayGain_T = text(ATag, "REPLAYGAIN_TRACK_GAIN");
    if (T.ReplayGain_A.isEmpty())
        T.ReplayGain_A = text(ATag, "REPLAYGAIN_ALBUM_GAIN");
}

void WriteAddInfoToApe(TAPETag &ATag, const TPlaylistEntry &T)
{
    // Texts are stored as UTF-8. EditField deletes a key whose value is empty, so an empty text
    // leaves no item.
    auto put = [&](const TTextKey &k) { ATag.EditField(QByteArray(k.key), (T.*k.field).toUtf8()); };
    auto putInt = [&](const TIntKey &k) { ATag.EditField(QString::fromLatin1(k.key), T.*k.field); };
    // The write order fixes the item order in a new tag. Keys already present keep their place,
    // and new keys are appended in this sequence.
    for (const TTextKey &k : TextKeysA) put(k);
    for (const TIntKey &k : IntKeysA) putInt(k);
    for (const TTextKey &k : TextKeysB) put(k);
    for (const TIntKey &k : IntKeysB) putInt(k);
    for (const TTextKey &k : TextKeysC) put(k);
    ATag.EditField(QStringLiteral("PlaybackLevel"), T.Level);
    for (const TTextKey &k : TextKeysD) put(k);
    ATag.EditField(QStringLiteral("DisableSong"), T.DisableSong ? 1 : 0);
    for (const TTextKey &k : TextKeysE) put(k);
    for (int i = 0; i < 5; ++i)
        ATag.EditField(fieldKey(i), T.OVField[static_cast<size_t>(i)].toUtf8());
}

void DeleteAddInfoFromApe(TAPETag &ATag)
{
    forEachText([&](const TTextKey &k) { ATag.DeleteField(k.key); });
    for (const TIntKey &k : IntKeysA) ATag.DeleteField(k.key);
    for (const TIntKey &k : IntKeysB) ATag.DeleteField(k.key);
    // TrackLen is only removed here; this file never reads or writes it.
    for (const char *k : {"TrackLen", "PlaybackLevel", "DisableSong"})
        ATag.DeleteField(k);
    for (int i = 0; i < 5; ++i)
        ATag.DeleteField(fieldKey(i));
}

bool ReadAddInfoFromApe(const QString &AFileName, TPlaylistEntry &T)
{
    TAPETag tag;
    bool move = false;
    const QString stream = AFileName + QLatin1String(InfoStreamSuffix);
    // A FLAC file has its own APEv2 tag read only when ApeForFlac is off and the file has no info
    // block yet. The move happens only when that tag exists.
    if (!ApeForFlac() && ext(AFileName) == QLatin1String(".flac") && InfoBlockPlace(AFileName) == TInfoPlace::None)
        move = tag.ReadFromFile(AFileName) && tag.Exists();
    bool result = true;
    if (!move)
        result = tag.ReadFromFile(AddInfoStreamName(AFileName));
    // This runs even when reading failed. ReadFromFile cleared the tag first, so every missing key
    // gets its default.
    AddInfoFromTag(tag, T);
    if (move) {
        // The entry's values are written back into the tag just read before it goes to the block.
        // The file's own tag is removed only after that write succeeded, so a failed write leaves
        // it in place.
        WriteAddInfoToApe(tag, T);
        result = tag.WriteToFile(stream);
        if (result)
            result = TAPETag::RemoveTagFromFile(AFileName);
    }
    return result;
}

bool ReadApeTags(const QString &AFileName, TPlaylistEntry &T, QByteArray *APicture)
{
    TAPETag tag;
    tag.ReadFromFile(AFileName);
    if (!tag.Exists())
        return true;
    const struct { const char *key; QString TPlaylistEntry::*field; } keys[] = {
        {"Title", &TPlaylistEntry::Title},     {"Artist", &TPlaylistEntry::Artist},
        {"Album", &TPlaylistEntry::Album},     {"Year", &TPlaylistEntry::Year},
        {"Comment", &TPlaylistEntry::Comment}, {"Genre", &TPlaylistEntry::Genre},
        {"REPLAYGAIN_TRACK_GAIN", &TPlaylistEntry::ReplayGain_T},
        {"REPLAYGAIN_ALBUM_GAIN", &TPlaylistEntry::ReplayGain_A}};
    for (const auto &k : keys)
        T.*k.field = text(tag, k.key);
    if (APicture) {
        // The cover item holds a text, a NUL and then the image bytes. APicture is left unchanged
        // when there is no NUL or nothing follows it.
        const QByteArray cover = tag.SeekField("Cover Art (Front)");
        const qsizetype zero = cover.indexOf('\0');
        if (zero >= 0 && zero + 1 < cover.size())
            *APicture = cover.mid(zero + 1);
    }
    return true;
}

} // namespace orvanta::library
