/*
 * Measures a file's leading silence, trailing silence and a mix point by decoding it as float
 * samples, scaled by FAmp, in blocks of 262144 bytes. Scan opens the file, or uses a channel given
 * through SetChannel. It runs scanStart forward from the channel's position, then scanEnd and
 * scanMix backwards through lastLoudFrom. StartSec or EndSec at 0 or more count as known and skip
 * their search. All searches share FBuf and the channel position, so they run one after another.
 */
#include "audio/engine/audio_trackscanner.h"

#include "platform/soundlib/soundlib.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint32_t kBlockBytes = 262144;
} // namespace

TTrackScanner::TTrackScanner(double ASilenceThresholdStart, double ASilenceThresholdEnd, double AReplayGain,
                             double AMixThreshold, bool APrescan, double APlaybackLevel)
    : FMixThreshold(AMixThreshold), FSilenceThresholdStart(ASilenceThresholdStart),
      FSilenceThresholdEnd(ASilenceThresholdEnd),
      FAmp(std::pow(10.0, std::clamp(AReplayGain + APlaybackLevel, -50.0, 50.0) / 20.0)), FPrescan(APrescan),
      FBuf(kBlockBytes / 4)
{
}

TTrackScanner::~TTrackScanner()
{
    // A channel given through SetChannel belongs to the caller and stays open.
    if (FChan && !FSkipDeinit)
        sl::channelFree(FChan);
}

void TTrackScanner::SetLevel(double x)
{
    // Levels add in dB by multiplying the factor: a further +6 dB roughly doubles it.
    FAmp *= std::pow(10.0, x / 20.0);
}

void TTrackScanner::SetChannel(std::uint32_t C)
{
    FChan = C;
    FSkipDeinit = true;
}

TTrackScanData TTrackScanner::Scan(const QString &FN, TTrackScanType ScanType)
{
    FFN = FN;
    FScanData = TTrackScanData();
    FScanData.start_bytes = FScanData.end_bytes = 0;
    FScanData.start_sec = StartSec;
    // start_bytes -1 marks a preset start, so scanStart is skipped and scanEnd searches down to 0.
    if (StartSec >= 0)
        FScanData.start_bytes = -1;
    FScanData.end_sec = EndSec;
    if (EndSec >= 0)
        FScanData.end_bytes = -1;
    FStartBytesFound = 0;

    bool opened = FChan != 0 || QFileInfo::exists(FN);
    if (opened && !FChan) {
        std::uint32_t flags = sl::StreamFlag::Decode | sl::StreamFlag::Float;
        if (FPrescan)
            flags |= sl::StreamFlag::Prescan;
        FChan = sl::streamCreateFile(FN.toStdString(), 0, 0, flags);
        opened = FChan != 0;
    }
    if (opened) {
        FLen = std::max<std::int64_t>(0, sl::channelLength(FChan));
        FScanData.length_bytes = FLen;
        FScanData.length_sec = sl::channelBytesToSeconds(FChan, FLen);
        if (FPrescan)
            FScanData.PrescannedLength = FLen;
        if (ScanType & stSilence) {
            if (FScanData.start_sec < 0)
                scanStart();
            // The end search need not go below the first loud sample that scanStart found.
            if (FScanData.end_sec < 0)
                scanEnd(FScanData.start_bytes == -1 ? 0 : FStartBytesFound);
        }
    }
    // end_sec counts from the end, so a preset position is turned into the time left after it: a
    // 200 s file with EndSec 190 gets end_sec 10.
    if (FScanData.end_bytes == -1 && FScanData.end_sec >= 0)
        FScanData.end_sec = FScanData.length_sec - FScanData.end_sec;
    if (opened) {
        if (ScanType & stMix)
            scanMix();
        if (!FSkipDeinit) {
            sl::channelFree(FChan);
            FChan = 0;
        }
    }
    if (FScanData.start_sec == -1)
        FScanData.start_sec = 0;
    if (FScanData.end_sec == -1)
        FScanData.end_sec = 0;
    return FScanData;
}

std::int64_t TTrackScanner::readBlock()
{
    const std::int64_t got = sl::channelGetData(FChan, FBuf.data(), kBlockBytes);
    if (got < 0)
        return -1;
    // channelGetData counts bytes, and four bytes hold one float sample.
    const std::int64_t n = got / 4;
    if (FAmp != 1.0)
        for (std::int64_t i = 0; i < n; ++i)
            FBuf[i] = float(FBuf[i] * FAmp);
    return n;
}

void TTrackScanner::scanStart()
{
    std::int64_t bytes = 0;
    for (;;) {
        std::int64_t n = readBlock();
        if (n <= 0)
            break; // ran to the end: the whole file is silent
        std::int64_t i = 0;
        while (i < n && !(std::fabs(FBuf[i]) > FSilenceThresholdStart))
            ++i;
        // Each quiet sample adds 4 bytes, and a block with no loud sample adds all of its bytes
        // before the next read.
        bytes += 4 * i;
        if (i == n)
            continue;
        // Back over the soft onset before the first loud sample.
        while (i > 0 && std::fabs(FBuf[i]) > FSilenceThresholdStart / 4) {
            --i;
            bytes -= 2;
        }
        break;
    }
    FStartBytesFound = bytes;
    // The start goes 25 ms before the onset, or halfway to it when the onset is nearer. For
    // example, an onset at 4000 bytes with a 25 ms span of 9600 bytes gives start_bytes 2000.
    std::int64_t backOff = sl::channelSecondsToBytes(FChan, 0.025);
    if (bytes < backOff)
        backOff = bytes / 2;
    FScanData.start_bytes = bytes - backOff;
    FScanData.start_sec = sl::channelBytesToSeconds(FChan, FScanData.start_bytes);
}

// Each block read ends where the previous one began, and it is searched from its last sample. A
// loud sample below ALower in the final block still counts. For AFrom 1,000,000, the first read
// starts at 737,856, and a loud sample at index 100 returns 738,260.
std::int64_t TTrackScanner::lastLoudFrom(std::int64_t AFrom, std::int64_t ALower, double AThreshold)
{
    std::int64_t pos = AFrom;
    std::int64_t lower = ALower;
    while (pos > lower) {
        pos = std::max<std::int64_t>(0, pos - kBlockBytes);
        if (!sl::channelSetPosition(FChan, pos))
            pos = lower = FLen;
        const std::int64_t n = readBlock();
        // A read error gives FLen, which leaves no trailing silence.
        if (n < 0)
            return FLen;
        if (n == 0)
            return pos + kBlockBytes;
        for (std::int64_t i = n - 1; i >= 0; --i)
            if (std::fabs(FBuf[i]) > AThreshold)
                return pos + 4 * (i + 1);
    }
    return lower;
}

void TTrackScanner::scanEnd(std::int64_t ALower)
{
    const std::int64_t end = lastLoudFrom(FLen, ALower, FSilenceThresholdEnd);
    // A loud sample past the reported length extends FLen, so end_bytes stays at 0 or more.
    if (end > FLen)
        FLen = end;
    FScanData.end_bytes = FLen - end;
    FScanData.end_sec = sl::channelBytesToSeconds(FChan, FScanData.end_bytes);
}

void TTrackScanner::scanMix()
{
    // Searches the 60 s before the trailing silence for the last sample above FMixThreshold.
    // DetectedMixPoint is the distance in ms from there to the file end; with nothing loud it
    // falls at the window start.
    std::int64_t scanEnd = FLen;
    if (FScanData.end_sec > 0)
        scanEnd = FLen - sl::channelSecondsToBytes(FChan, FScanData.end_sec);
    const std::int64_t window = std::max<std::int64_t>(0, scanEnd - sl::channelSecondsToBytes(FChan, 60.0));
    const std::int64_t found = lastLoudFrom(scanEnd, window, FMixThreshold);
    FScanData.DetectedMixPoint = std::int64_t(sl::channelBytesToSeconds(FChan, FLen - found) * 1000.0);
}
