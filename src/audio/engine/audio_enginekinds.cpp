/*
 * Creates the decoding sources behind several playback engine kinds: local files, pauses of
 * silence, DTMF tone sequences and network streams. Each DoCreate sets FStream and FLength, in
 * milliseconds, for the base engine to play. The URL engine makes a 96 kHz float mixer, can give
 * it silence while loading, and hands it to a TNetworkStream that feeds it. After StartChecker, a
 * 300 ms timer polls that stream and either ends the item or reconnects. The custom-seek engine
 * moves the reported position only through an offset added to the base position.
 */
#include "audio/engine/audio_dtmf.h"
#include "audio/engine/audio_enginebass.h"
#include "audio/stream/network_stream.h"
#include "audio/stream/netstream_options.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/items/ov_specialitems.h"
#include "platform/soundlib/soundlib.h"

#include <QTimer>

#include <cstring>

// An endless source of zeros: every call fills all requested bytes and reports all of them, so the
// stream never ends by itself.
std::uint32_t CreateSilenceStream()
{
    return sl::streamCreate(44100, 2, sl::StreamFlag::Decode, [](void *buf, std::uint32_t bytes) {
        std::memset(buf, 0, bytes);
        return bytes;
    });
}

void TPlaybackEngineFile::DoCreate()
{
    FStream = sl::streamCreateFile(FFN.toStdString(), 0, 0,
                                   sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::AsyncFile);
    // When the file cannot be opened, FLength is left as it was; otherwise the byte length becomes
    // whole milliseconds, truncated.
    if (FStream)
        FLength = int(sl::channelBytesToSeconds(FStream, sl::channelLength(FStream)) * 1000.0);
}

void TPlaybackEnginePause::DoCreate()
{
    FStream = CreateSilenceStream();
    // The silence has no end, so a pause's length comes only from the item's duration suffix.
    FLength = int(GetItemDurationSuffix(FFN));
}

void TPlaybackEngineDTMF::DoCreate()
{
    FStream = CreateDtmfStream(FFN, sl::StreamFlag::Decode);
    // Allows 160 ms for each of at most 128 sequence characters, plus 200 ms; a 10-character
    // sequence gives 10*160+200 = 1800 ms.
    FLength = int(GetDTMFSequence(FFN).left(128).size()) * 160 + 200;
}

int TPlaybackEngineBassCustomSeek::GetPlaybackPos() const
{
    return int(TPlaybackEngineBass::GetPlaybackPos() + FPosAdjust);
}

void TPlaybackEngineBassCustomSeek::SetPlaybackPos(int Value)
{
    // Zeroing first makes the next call return the base position alone, so the offset becomes the
    // distance to Value: a base at 5000 and Value 12000 give 7000, and GetPlaybackPos then returns
    // 12000.
    FPosAdjust = 0;
    FPosAdjust = Value - GetPlaybackPos();
    // The syncs are set again only after the offset is final.
    SetAllSyncs();
}

TPlaybackEngineURL::TPlaybackEngineURL(const QString &AFN, std::uint32_t AMixer)
    : TPlaybackEngineBassCustomSeek(AFN, AMixer), FCheckTimer(std::make_unique<QTimer>())
{
    FCheckTimer->setInterval(300);
    // The timer is the connection's context, so the lambda goes away with the timer that this
    // engine owns.
    QObject::connect(FCheckTimer.get(), &QTimer::timeout, FCheckTimer.get(), [this] { CheckTimerTick(); });
}

TPlaybackEngineURL::~TPlaybackEngineURL()
{
    FCheckTimer->stop();
    // The network stream is passed to deferred deletion rather than destroyed here.
    TNetworkStream::DeleteLater(std::move(FNetworkStream));
}

void TPlaybackEngineURL::DoCreate()
{
    FStream = sl::mixerCreate(96000, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!FStream)
        return;
    // The silence is added with AutoFree, so the mixer frees it; it gives the mixer a source
    // before network data arrives.
    if (SilenceWhileLoading) {
        FLoadingSilence = CreateSilenceStream();
        sl::SourceOptions o;
        o.flags = sl::SourceFlag::AutoFree;
        sl::mixerAddChannel(FStream, FLoadingSilence, o);
    }
    Connect();
    FLength = int(GetItemDurationSuffix(FFN));
}

void TPlaybackEngineURL::Connect()
{
    // Any earlier stream is released first, so a reconnect builds a fresh stream that feeds the
    // same mixer FStream.
    TNetworkStream::DeleteLater(std::move(FNetworkStream));
    // Without a playback owner, the options come from From(nullptr).
    const TNetStreamOptions o = TNetStreamOptions::From(FPlayback ? FPlayback->EngineSettings() : nullptr);
    FNetworkStream = std::make_unique<TNetworkStream>(FFN, FItemId, GetWnd(), o.NetBuffer, o.NetReadTimeout);
    FNetworkStream->OnError = [this] {
        // Ending frees the stream before its error notice is handled: the notice reads the code kept here.
        FLastErrCode = FNetworkStream->ErrCode();
        DoEnd();
    };
    FNetworkStream->DisableTitleSync = o.DisableTitleSync;
    // The network stream decodes into the mixer FStream, which stays the engine's playing source
    // across reconnects.
    FNetworkStream->StreamCreate(sl::StreamFlag::Decode | sl::StreamFlag::Float, o.StreamRestartAttempts,
                                 o.StreamRestartTimeoutMS, FStream);
    FNetworkStream->StallTimeout = o.StreamStallTimeout;
}

void TPlaybackEngineURL::StartChecker()
{
    FCheckTimer->start();
    if (FNetworkStream)
        FNetworkStream->BufferStateCheckEnabled = true;
    // Once checking starts, the loading silence is removed from the mixer; the handle is cleared
    // in every case so it is never freed twice.
    if (FLoadingSilence)
        sl::channelFree(FLoadingSilence);
    FLoadingSilence = 0;
}

void TPlaybackEngineURL::CheckTimerTick()
{
    // A healthy stream needs nothing done on this tick.
    if (FNetworkStream && FNetworkStream->CheckStream())
        return;
    // With no positive length, a failed check ends the item; otherwise it is reported and
    // reconnected.
    if (GetPlaybackLen() <= 0) {
        DoEnd();
        return;
    }
    if (FPlayback)
        FPlayback->DoReportEvent(QStringLiteral("Stream connection lost/unstable: reconnecting"), 0);
    // The timer is stopped before reconnecting and restarts only through StartChecker.
    FCheckTimer->stop();
    Connect();
}

bool TPlaybackEngineURL::CheckStream() const
{
    return FNetworkStream && FNetworkStream->CheckStream();
}

QString TPlaybackEngineURL::NSStatus() const
{
    return FNetworkStream ? FNetworkStream->Status() : QString();
}

QString TPlaybackEngineURL::NSSongTitle() const
{
    return FNetworkStream ? FNetworkStream->SongTitle() : QString();
}

QString TPlaybackEngineURL::NSStreamName() const
{
    return FNetworkStream ? FNetworkStream->StreamName() : QString();
}

int TPlaybackEngineURL::NSErrCode() const
{
    const int code = FNetworkStream ? FNetworkStream->ErrCode() : 0;
    // Once the stream is gone or reports 0, this falls back to the code kept by the error handler.
    return code != 0 ? code : FLastErrCode;
}

QByteArray TPlaybackEngineURL::NSArtwork() const
{
    return FNetworkStream ? FNetworkStream->Artwork() : QByteArray();
}

void TPlaybackEngineURL::SetPlaybackPos(int Value)
{
    // Seeks are ignored until the checker has been started.
    if (FCheckTimer->isActive())
        TPlaybackEngineBassCustomSeek::SetPlaybackPos(Value);
}

void TPlaybackEngineURL::DoEnd()
{
    // The timer is stopped first, so no later tick can reconnect an ended item.
    FCheckTimer->stop();
    TPlaybackEngineBass::DoEnd();
}

void TPlaybackEngineURL::DoMix()
{
    FCheckTimer->stop();
    TPlaybackEngineBass::DoMix();
}

void TPlaybackEngineURL::FreeStreams()
{
    TNetworkStream::DeleteLater(std::move(FNetworkStream));
    FLoadingSilence = 0; // freed with the source mixer
    TPlaybackEngineBass::FreeStreams();
}
