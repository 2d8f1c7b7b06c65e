#pragma once

// The stream archive: the main mix (or a line input), with the microphone when it is not part of the mix,
// encoded by an outside encoder into files named from a date-time template; split into files of a fixed
// length, limited to a duration when started by command, restarted when the encoder dies. Main thread.

#include "services/broadcast/stream_archive.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

struct TArchiveTap;

// Where the archive takes its sound; the defaults are the audio engine's.
struct TArchiveSources {
    std::function<quint32()> MainMixer;
    std::function<quint32()> MicMixer;
    // A channel of line input AIndex (0-based) that the archive frees; 0 when there is none.
    std::function<quint32(int AIndex)> LineChan;
};

class TStreamArchive : public QObject, public IStreamArchive
{
    Q_OBJECT
public:
    explicit TStreamArchive(QObject *AParent = nullptr);
    ~TStreamArchive() override;

    void SetArchiveMode(bool ARecord, bool AResetErrCnt, bool ASplit) override;
    void SetStreamArchiveParams(const QString &AFileName, int ADurationMs) override;
    void SetArchiveStateCallback(std::function<void()> ACallback) { FStateCallback = std::move(ACallback); }
    bool GetArchiveState() const override { return FMixer != 0; }
    qint64 GetRecordingStarted() const override { return FRecStarted; }
    void ArchiveMicStateChanged(bool AOn);

    void SetSources(TArchiveSources ASources) { FSources = std::move(ASources); }
    QString CurrentFileName() const { return FCurrentFile; }
    quint32 EncoderHandle() const { return FEncoder; }
    int ErrorCount() const { return FErrCnt; }
    // Seconds of source sound taken but not yet handed to the encoder.
    double BacklogSeconds() const;
    // Waits until the encoders of stopped recordings have finished their files, at most AMs.
    static bool WaitFilesFinished(int AMs);
    // For tests: the length of a "minute" of the split interval, and the wait before a restart.
    void SetTiming(int AMinuteMs, int ARestartDelayMs);

    static constexpr int kRestartDelayMs = 2000;

private:
    void StartRecording();
    void StopRecording(bool AKeepStopTimer);
    bool CreateSourceChain();
    QString PrepareFileName(QString &AError);
    void SplitRecording();
    void StopAfterDuration();
    void RestartArchiveAfterEncoderExit(quint32 AEncoder);
    bool AllowedPushedFile(const QString &AFileName) const;

    bool FState = false;
    quint32 FEncoder = 0;
    quint32 FMixer = 0;
    quint32 FSourceChan = 0;
    bool FSourceIsLine = false;
    std::unique_ptr<TArchiveTap> FMainTap;
    std::unique_ptr<TArchiveTap> FMicTap;
    class TReader;
    std::unique_ptr<TReader> FReader;
    QTimer FSplitTimer, FStopTimer, FRestartTimer;
    int FErrCnt = 0;
    bool FRestartWanted = false;
    qint64 FRecStarted = 0;
    QString FPushFileName;
    qint64 FPushDuration = -1;
    QString FExt;
    QString FCurrentFile;
    QSet<QString> FMadeFiles; // what this archive recorded: a name from outside may replace only these
    std::function<void()> FStateCallback;
    TArchiveSources FSources;
    int FMinuteMs = 60000;
};
