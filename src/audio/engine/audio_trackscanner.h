#pragma once

// Finds where the audible part of a file starts and ends, and the last loud moment before the end.

#include <QString>

#include <cstdint>
#include <vector>

enum TTrackScanKind { stMix = 1, stSilence = 2 };
using TTrackScanType = int; // set of TTrackScanKind bits

struct TTrackScanData
{
    double start_sec = 0;
    double end_sec = 0;
    std::int64_t start_bytes = 0;
    std::int64_t end_bytes = 0;
    std::int64_t length_bytes = 0;
    double length_sec = 0;
    std::int64_t PrescannedLength = -1;
    std::int64_t DetectedMixPoint = -1;

    void SetEndSec(double x)
    {
        end_sec = x;
        end_bytes = -1;
    }
};

class TTrackScanner
{
public:
    // Thresholds are linear magnitudes; AReplayGain + APlaybackLevel (dB, limited to -50..50) scale samples.
    TTrackScanner(double ASilenceThresholdStart, double ASilenceThresholdEnd, double AReplayGain,
                  double AMixThreshold, bool APrescan, double APlaybackLevel);
    ~TTrackScanner();
    TTrackScanner(const TTrackScanner &) = delete;
    TTrackScanner &operator=(const TTrackScanner &) = delete;

    // Adds a further level in dB.
    void SetLevel(double x);
    // Scans the caller's channel from its position; the channel stays open.
    void SetChannel(std::uint32_t C);
    double StartSec = -1;
    double EndSec = -1;

    TTrackScanData Scan(const QString &FN, TTrackScanType ScanType);

private:
    // Reads one block at the channel's position, scaled; samples read, -1 on error.
    std::int64_t readBlock();
    void scanStart();
    void scanEnd(std::int64_t ALower);
    void scanMix();
    // Scans backwards from AFrom to ALower for the byte after the last sample louder than AThreshold.
    std::int64_t lastLoudFrom(std::int64_t AFrom, std::int64_t ALower, double AThreshold);

    std::uint32_t FChan = 0;
    QString FFN;
    std::int64_t FLen = 0;
    TTrackScanData FScanData;
    double FMixThreshold;
    double FSilenceThresholdStart;
    double FSilenceThresholdEnd;
    double FAmp;
    bool FSkipDeinit = false;
    bool FPrescan;
    std::int64_t FStartBytesFound = 0;
    std::vector<float> FBuf;
};
