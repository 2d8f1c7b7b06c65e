/*
 * Builds the sources of the special items: spoken text, line or microphone input, and a spoken
 * time made from sound files. Each DoCreate sets FStream and FLength for the base engine. For the
 * time announcement, checked turns sound-library failures into EAudioException, and THandles frees
 * every handle gathered so far when one is thrown, unless ownership was handed on with Forget.
 * Speech renders to a temporary wave file, sets a preamp level from its peak and deletes the file
 * in FreeStreams. GetSpecialEngineClass picks the engine factory from the item name.
 */
#include "audio/engine/audio_enginespecial.h"

#include "audio/engine/audio_engineteaser.h"
#include "audio/engine/audio_preamp.h"
#include "audio/engine/audio_tts.h"
#include "audio/device/mz_input.h"
#include "core/items/basetype.h"
#include "core/util/mz_datetime.h"
#include "core/items/ov_specialitems.h"
#include "platform/soundlib/soundlib.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr std::uint32_t kFileFlags = sl::StreamFlag::Decode | sl::StreamFlag::Float;

int lengthMs(sl::Handle AChan, std::int64_t ABytes)
{
    const double ms = sl::channelBytesToSeconds(AChan, ABytes) * 1000.0;
    // Results that are not positive, NaN included, give 0, and very long lengths are capped at the
    // int maximum.
    return ms > 0 ? int(std::min<double>(ms, std::numeric_limits<int>::max())) : 0;
}

// Frees the handles it holds unless released: the announcement is built from several, any of which may fail.
class THandles
{
public:
    ~THandles()
    {
        // Forgotten handles have become 0 and are skipped.
        for (sl::Handle h : FList)
            if (h)
                sl::channelFree(h);
    }
    sl::Handle Add(sl::Handle h)
    {
        FList.push_back(h);
        return h;
    }
    // Every copy of h is set to 0, so the destructor leaves it alone.
    void Forget(sl::Handle h) { std::replace(FList.begin(), FList.end(), h, sl::Handle(0)); }

private:
    std::vector<sl::Handle> FList;
};

// The sound library's error as an exception; codes 0 and 14 are no errors.
sl::Handle checked(sl::Handle AHandle)
{
    const int e = int(sl::lastError());
    // A null handle always throws, with the library's code when it is a real error and with
    // Unknown otherwise.
    if (!AHandle && e != 0 && e != 14)
        throw EAudioException(e);
    if (!AHandle)
        throw EAudioException(int(sl::Error::Unknown));
    return AHandle;
}

// Decodes AFile through a mixer of the push stream's format and queues all of it into APush.
void renderInto(sl::Handle APush, const QString &AFile, int &AErr)
{
    THandles h;
    const sl::Handle file = h.Add(sl::streamCreateFile(AFile.toStdString(), 0, 0, kFileFlags));
    // The file's error is stored before checked throws, so the caller reports this code and not a
    // later one.
    if (!file)
        AErr = int(sl::lastError());
    checked(file);
    const sl::Handle mixer =
        h.Add(checked(sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerEnd)));
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::Downmix | sl::SourceFlag::AutoFree;
    // On failure, checked(0) throws while the file is still listed in h, so it is freed.
    if (!sl::mixerAddChannel(mixer, file, o))
        checked(0);
    h.Forget(file); // the mixer frees it with itself
    std::vector<char> block(65536);
    for (;;) {
        // Reads 64 KiB blocks until the mixer returns no more data, and queues each block in
        // order.
        const std::int64_t n = sl::channelGetData(mixer, block.data(), std::uint32_t(block.size()));
        if (n <= 0)
            break;
        // A failed queue throws and ends the rendering.
        if (sl::streamPutData(APush, block.data(), std::uint32_t(n)) < 0)
            checked(0);
    }
}

} // namespace

// ---- speech ----

TPlaybackEngineTTS::~TPlaybackEngineTTS()
{
    // Deletes this engine's wave file when the engine is destroyed.
    FreeStreams();
}

void TPlaybackEngineTTS::DoCreate()
{
    const QString text = GetTTSText(FFN);
    const int rate = GetTTSRate(FFN);
    QString error, notice;
    FWaveFile = SpeakToWav(text, rate, error, &notice);
    // From here on FFN is the wave path, empty when speech failed, so the error event below shows
    // that path.
    FFN = FWaveFile;
    if (FPlayback && !notice.isEmpty())
        FPlayback->DoReportEvent(notice, 0);
    if (FPlayback && !error.isEmpty())
        FPlayback->DoReportEvent(QStringLiteral("TTS Error: %1 (%2)").arg(error, FFN), 0);
    if (FFN.isEmpty())
        return;
    // An all-silent text has no peak: it stays as it is.
    const float peak = PeakLevelDb(FFN);
    // The peak is negated into a gain: a peak of -6 dB gives a tag level of 6.
    FPreamp->SetByIndex(TPreampValues::TagLevel, std::isfinite(peak) ? -double(peak) : 0.0);
    FStream = sl::streamCreateFile(FFN.toStdString(), 0, 0, kFileFlags | sl::StreamFlag::AsyncFile);
    if (FStream)
        FLength = lengthMs(FStream, sl::channelLength(FStream));
}

void TPlaybackEngineTTS::FreeStreams()
{
    TPlaybackEngineBass::FreeStreams();
    // Only the file this engine made is removed, and the field is cleared so a second call removes
    // nothing.
    if (!FWaveFile.isEmpty())
        QFile::remove(FWaveFile);
    FWaveFile.clear();
}

// ---- line and microphone input ----

void TPlaybackEngineLineIn::DoCreate()
{
    FStream = 0;
    TInputManager *im = FPlayback ? FPlayback->InputManager() : nullptr;
    TMzInput *in = nullptr;
    if (im)
        in = IsMicIn(FFN) ? im->GetMicInput(0) : im->GetLineInput(GetLineInIndex(FFN) - 1);
    FHasInput = in != nullptr;
    if (!in)
        return;
    FStream = in->CreateChan(sl::StreamFlag::Decode | sl::StreamFlag::Float);
    const qint64 len = GetItemDurationSuffix(orvanta::itemNamePart(FFN));
    // A negative suffix clamps to 0, which means no duration.
    FLength = int(std::clamp<qint64>(len, 0, std::numeric_limits<int>::max()));
    FNoDuration = FLength == 0;
}

int TPlaybackEngineLineIn::GetLastError() const
{
    const int e = FHasInput ? int(sl::lastError()) : 0;
    // A library code of 0, or no input at all, reads as -1.
    return e != 0 ? e : -1;
}

// ---- time announcement ----

QString FindSoundFile(const QString &AFolder, const QStringList &APatterns)
{
    if (AFolder.isEmpty())
        return {};
    const QDir dir(AFolder);
    if (!dir.exists())
        return {};
    // Unsorted, so which file matches first depends on the directory's own order.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files, QDir::Unsorted)) {
        const QString name = GetTitleFromFileName(fi.filePath()).toLower();
        // An empty pattern list matches the first file.
        if (std::all_of(APatterns.begin(), APatterns.end(), [&name](const QString &p) { return name.contains(p); }))
            return fi.filePath();
    }
    return {};
}

std::uint32_t TPlaybackEngineTimeAnn::BuildTimeAnnouncement(const QString &AItem, int &AErr) const
{
    AErr = 0;
    const QString folder = GetSayTimeFolder(AItem);
    // Hour and minute of a date-time, as whole milliseconds of its day.
    const double t = FPlayback ? FPlayback->CurrentTime() : NowDateTime();
    const qint64 dayMs = 86400000;
    // The fraction of the day in ms; 0.75 gives 64800000, so 18:00. The clamp keeps a fraction
    // that rounds up to a whole day at 23:59:59.999.
    const qint64 ms = std::clamp<qint64>(std::llround(std::fabs(t - std::trunc(t)) * double(dayMs)), 0, dayMs - 1);
    const int h = int(ms / 3600000);
    const int m = int(ms / 60000 % 60);
    const auto twoDigits = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };

    // "-" means no minute file is needed and is skipped when rendering; on the hour, the hour file
    // must also contain "o".
    QString hourFile, minuteFile = QStringLiteral("-");
    if (m != 0) {
        hourFile = FindSoundFile(folder, {QStringLiteral("h"), twoDigits(h)});
        minuteFile = FindSoundFile(folder, {QStringLiteral("m"), twoDigits(m)});
    } else {
        hourFile = FindSoundFile(folder, {QStringLiteral("h"), twoDigits(h), QStringLiteral("o")});
    }
    if (hourFile.isEmpty())
        AErr = errNoHourFile;
    // When both files are missing, the minute error wins.
    if (minuteFile.isEmpty())
        AErr = errNoMinuteFile;
    if (AErr != 0)
        return 0;

    THandles handles;
    try {
        const sl::Handle push =
            handles.Add(checked(sl::streamCreatePush(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float)));
        for (const QString &f : {hourFile, minuteFile})
            if (f != QLatin1String("-"))
                renderInto(push, f, AErr);
        // The final empty put with the end flag marks the stream complete.
        sl::streamPutData(push, nullptr, 0, true);
        // The push stream now belongs to the caller and is not freed on return.
        handles.Forget(push);
        return push;
    } catch (const EAudioException &e) {
        // A failure not tied to a file still has to read as one.
        if (AErr == 0)
            AErr = e.ErrCode();
        return 0;
    }
}

void TPlaybackEngineTimeAnn::DoCreate()
{
    FStream = BuildTimeAnnouncement(FFN, FErrCode);
    // On error or without a stream, FLength is left as it was.
    if (FErrCode != 0 || !FStream)
        return;
    // The length comes from the byte count that an empty put returns.
    FLength = lengthMs(FStream, sl::streamPutData(FStream, nullptr, 0));
}

// ---- choice ----

TPlaybackEngineFactory GetSpecialEngineClass(const QString &AFN)
{
    // The checks run in order and the first match wins.
    if (IsTeaserItem(AFN))
        return [](const QString &fn, std::uint32_t mx) -> TPlaybackEngine * { return new TPlaybackEngineTeaser(fn, mx); };
    if (IsTTSItem(AFN))
        return [](const QString &fn, std::uint32_t mx) -> TPlaybackEngine * { return new TPlaybackEngineTTS(fn, mx); };
    if (IsLineIn(AFN) || IsMicIn(AFN))
        return [](const QString &fn, std::uint32_t mx) -> TPlaybackEngine * { return new TPlaybackEngineLineIn(fn, mx); };
    if (IsSayTimeItem(AFN))
        return [](const QString &fn, std::uint32_t mx) -> TPlaybackEngine * { return new TPlaybackEngineTimeAnn(fn, mx); };
    // Non-special items get an empty factory.
    return {};
}
