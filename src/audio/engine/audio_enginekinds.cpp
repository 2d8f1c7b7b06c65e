#include "audio/engine/audio_dtmf.h"
#include "audio/engine/audio_enginebass.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/items/ov_specialitems.h"
#include "platform/soundlib/soundlib.h"

#include <cstring>
#include <mutex>
#include <thread>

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
    if (FStream)
        FLength = int(sl::channelBytesToSeconds(FStream, sl::channelLength(FStream)) * 1000.0);
}

void TPlaybackEnginePause::DoCreate()
{
    FStream = CreateSilenceStream();
    FLength = int(GetItemDurationSuffix(FFN));
}

void TPlaybackEngineDTMF::DoCreate()
{
    FStream = CreateDtmfStream(FFN, sl::StreamFlag::Decode);
    FLength = int(GetDTMFSequence(FFN).left(128).size()) * 160 + 200;
}

int TPlaybackEngineBassCustomSeek::GetPlaybackPos() const
{
    return int(TPlaybackEngineBass::GetPlaybackPos() + FPosAdjust);
}

void TPlaybackEngineBassCustomSeek::SetPlaybackPos(int Value)
{
    FPosAdjust = 0;
    FPosAdjust = Value - GetPlaybackPos();
    SetAllSyncs();
}

namespace orvanta {
// A connection in progress: opened on its own thread, handed to the engine's source mixer unless the
// engine has let go of it meanwhile.
struct TUrlConnect
{
    std::mutex Lock;
    std::uint32_t Mixer = 0; // 0 once the engine freed its streams
    std::uint32_t Stream = 0;
    int Error = 0;
};
} // namespace orvanta

TPlaybackEngineURL::TPlaybackEngineURL(const QString &AFN, std::uint32_t AMixer) : TPlaybackEngineBassCustomSeek(AFN, AMixer)
{
}

TPlaybackEngineURL::~TPlaybackEngineURL()
{
    FreeStreams();
}

void TPlaybackEngineURL::DoCreate()
{
    FStream = sl::mixerCreate(96000, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!FStream)
        return;
    if (SilenceWhileLoading) {
        FSilence = CreateSilenceStream();
        sl::SourceOptions o;
        o.flags = sl::SourceFlag::AutoFree;
        sl::mixerAddChannel(FStream, FSilence, o);
    }
    Connect();
    FLength = int(GetItemDurationSuffix(FFN));
}

// Lets go of the connection: a stream still being opened is freed by its thread when it arrives.
void TPlaybackEngineURL::DropConnection()
{
    if (!FConnect)
        return;
    std::lock_guard g(FConnect->Lock);
    FConnect->Mixer = 0;
    if (FConnect->Stream)
        sl::channelFree(FConnect->Stream);
    FConnect->Stream = 0;
}

void TPlaybackEngineURL::Connect()
{
    DropConnection();
    auto c = std::make_shared<orvanta::TUrlConnect>();
    c->Mixer = FStream;
    FConnect = c;
    const std::string url = StripItemDurationSuffix(FFN).toStdString();
    std::thread([c, url] {
        pthread_setname_np(pthread_self(), "NSConnect");
        const sl::Handle s = sl::streamCreateUrl(url, sl::StreamFlag::Decode | sl::StreamFlag::Float);
        std::lock_guard g(c->Lock);
        if (!s) {
            c->Error = int(sl::lastError());
            return;
        }
        if (!c->Mixer) {
            sl::channelFree(s);
            return;
        }
        c->Stream = s;
        sl::SourceOptions o;
        o.flags = sl::SourceFlag::AutoFree;
        sl::mixerAddChannel(c->Mixer, s, o);
    }).detach();
}

void TPlaybackEngineURL::StartChecker()
{
    FChecking = true;
    if (FSilence)
        sl::channelFree(FSilence);
    FSilence = 0;
}

bool TPlaybackEngineURL::CheckStream() const
{
    if (!FConnect)
        return false;
    std::lock_guard g(FConnect->Lock);
    return FConnect->Stream && sl::channelState(FConnect->Stream) != sl::ChannelState::Stopped;
}

int TPlaybackEngineURL::NSErrCode() const
{
    if (!FConnect)
        return 0;
    std::lock_guard g(FConnect->Lock);
    return FConnect->Error;
}

void TPlaybackEngineURL::SetPlaybackPos(int Value)
{
    if (FChecking)
        TPlaybackEngineBassCustomSeek::SetPlaybackPos(Value);
}

void TPlaybackEngineURL::DoEnd()
{
    FChecking = false;
    TPlaybackEngineBass::DoEnd();
}

void TPlaybackEngineURL::DoMix()
{
    FChecking = false;
    TPlaybackEngineBass::DoMix();
}

void TPlaybackEngineURL::FreeStreams()
{
    DropConnection();
    FSilence = 0; // freed with the source mixer
    TPlaybackEngineBass::FreeStreams();
}
