#pragma once

// A network stream item (internet radio, plain audio address or the newest episode of a podcast feed)
// played into a mixer without ever holding the main thread. The connect thread ("NSConnect") resolves a
// feed, connects with a bounded number of attempts, waits for the download buffer, reads the station's
// name and hands the channel over; the object then follows the stream's titles, delays each title until the
// audio carrying it is heard, and tells its owner's window about every change with a TNetworkStream::TNotice.
// The object lives on the main thread; so do all its fields.

#include "audio/engine/audio_msgthread.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvanta {
struct TNSShared;
}

class TNetworkStream
{
public:
    enum TNoticeKind : int { nkStatus = 0, nkConnected = 1, nkTitle = 3, nkError = 4 };
    // The owner's window gets one for every change; the stream's fields tell what it is now.
    struct TNotice
    {
        TNoticeKind Kind = nkStatus;
        int StreamID = 0;
    };
    // Error code when a connection failed without the library giving one.
    static constexpr int kUnknownError = 3999;

    // ABuffer and ATimeout (ms, -1 = leave as is) become the process-wide network buffer length and read
    // time-out; playlist addresses are followed and no pre-buffer is waited for by the library itself.
    TNetworkStream(const QString &AUrl, int AStreamID, orvanta::HWND ANotifyWnd, int ABuffer, int ATimeout);
    ~TNetworkStream();
    // Sends no more notices, frees the channel and lets the connect thread end by itself (idempotent).
    void Close();
    // Close at once, free the object once the current message has been handled (a stream may be let go
    // from inside its own notice or error handler).
    static void DeleteLater(std::unique_ptr<TNetworkStream> AStream);
    TNetworkStream(const TNetworkStream &) = delete;
    TNetworkStream &operator=(const TNetworkStream &) = delete;

    // Starts connecting (AAttempts tries, AAttemptTimeout ms apart) into AMixer, or into a new 96 kHz
    // stereo mixer made with AFlags when AMixer is 0; returns the mixer at once.
    std::uint32_t StreamCreate(std::uint32_t AFlags, int AAttempts, int AAttemptTimeout, std::uint32_t AMixer);
    // False when the stream is gone, has stopped, or has been stalled (or its buffer empty, when watched)
    // for more than StallTimeout ms.
    bool CheckStream();

    const QString &Status() const { return FStatus; }
    int ErrCode() const { return FErrCode; }
    const QString &StreamName() const { return FStreamName; }
    const QString &SongTitle() const { return FSongTitle; }
    const QByteArray &Artwork() const { return FArtwork; }
    std::uint32_t Chan() const { return FChan; }
    std::uint32_t Mixer() const { return FMixer; }
    bool IsPodcast() const { return FIsPodcast; }
    const QString &Url() const { return FUrl; }
    // How long the last title change waited before its notice (0: announced at once).
    int LastTitleDelay() const { return FLastTitleDelay; }

    bool DisableTitleSync = false;
    bool BufferStateCheckEnabled = false;
    int StallTimeout = 0;
    std::function<void()> OnError;

    // The stream's tags are read again (also called by the meta syncs through the internal window).
    void UpdateMeta();

private:
    // The handlers of what the connect thread and the syncs post to the internal window.
    void ListenToWorkers();
    void SetSongTitle(const QString &ATitle);
    void SetErrCode(int ACode);
    void SetStatus(const QString &AText);
    void Notify(TNoticeKind AKind);
    void FetchArtwork(const QString &AUrl);

    std::uint32_t FChan = 0;
    QString FUrl;
    int FStreamID;
    orvanta::HWND FNotifyWnd;
    int FAttempts = 1;
    int FAttemptTimeout = 0;
    std::uint32_t FFlags = 0;
    QString FStatus;
    std::unique_ptr<orvanta::TMsgWindow> FIntWnd;
    int FErrCode = 0;
    std::uint32_t FMixer = 0;
    QString FStreamName;
    QString FSongTitle;
    QByteArray FArtwork;
    std::int64_t FBufferEmptyStartTS = 0;
    std::int64_t FLastDownload = -1;
    std::int64_t FStrmStallTime = 0;
    bool FIsPodcast = false;
    QString FPodcastStreamTitle;
    int FLastTitleDelay = 0;
    std::shared_ptr<bool> FTitleTimer; // set to true to cancel the pending title notice
    std::shared_ptr<orvanta::TNSShared> FShared;
};
