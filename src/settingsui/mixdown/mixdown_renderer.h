#pragma once

// The offline mix-down: a private player on a decoding mixer renders the items of a playlist, cross-fades
// and rules included, as fast as a reader thread pulls it; the mixer's output goes to an archive encoder
// writing a temporary file, renamed when the encoder has finished, and a CUE sheet marks where each track
// begins. Main thread, except the reader.

#include "settingsui/mixdown/mixdown_cue.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class TPlayback;
class TPlaylist;
class TMixdownReader;

// The message for a playlist that holds network streams, commands or line inputs (or for no playlist).
extern const char *const kMixdownUnsupported;
// False when APlaylist is nullptr or holds an item the mix-down cannot render.
bool MixdownSupported(const TPlaylist *APlaylist);

class TRendererBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void DoRender(const TPlaylist &ASource) = 0;
    virtual bool CheckDone() const = 0;
};

class TRenderer : public TRendererBase
{
    Q_OBJECT
public:
    // AFormat: 0 MP3, 1 OGG, 2 AAC+, 3 FLAC, 4 OPUS; AChans 1 or 2. Makes the output's folder.
    TRenderer(int ARate, int AChans, int ABitrate, int AFormat, const QString &AFileName, QObject *AParent = nullptr);
    // Stops a render still running; its temporary file is removed, no CUE sheet is written.
    ~TRenderer() override;

    // Starts rendering copies of ASource's items; throws EAudioException when the mixer or the encoder
    // cannot be started.
    void DoRender(const TPlaylist &ASource) override;
    // The player ran out of items and the reader has pulled the last of it.
    bool CheckDone() const override;
    // The encoder wrote its file, which has its name now, and the CUE sheet is saved.
    bool Finished() const { return FFinished; }

    const QStringList &EncoderArguments() const { return FArgs; }
    const QStringList &CueLines() const { return FCueSheet.Lines(); }
    QString CueFileName() const;
    // Bytes of the mixer's format pulled so far.
    qint64 TotalBytes() const;

    // Report lines (text, type: 0 error, 1 information).
    std::function<void(const QString &, int)> OnReportEvent;
    // After the render ended, successfully or not.
    std::function<void()> OnFinished;

private:
    void Report(const QString &AText, int AType);
    void AfterPlay();
    void TimerTick();
    void FinishTick();
    void Complete();
    void StopAll();

    int FRate;
    QString FFileName, FTempName;
    QStringList FArgs;
    TCueSheet FCueSheet;
    QTimer *FTimer;
    QTimer *FFinishTimer = nullptr;
    quint32 FMixer = 0;
    quint32 FEncoder = 0;
    int FEncoderPid = -1;
    qint64 FFinishStarted = 0;
    std::unique_ptr<TPlaylist> FPlaylist;
    std::unique_ptr<TPlayback> FPlayback;
    std::unique_ptr<TMixdownReader> FReader;
    int FTrackIdx = 0;
    bool FFinished = false;
    // Set on the main thread when the private player stopped; read by the reader.
    std::atomic<bool> FStopped{false};
};
