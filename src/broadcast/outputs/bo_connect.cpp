/*
 * Connects broadcast outputs and reacts when a connection is lost. For each attempt, StartEncoder
 * starts a TBroadcastInitThrd. Its run copies what it needs under the broadcast lock, does the
 * network setup without the lock (external server, built-in server, or nothing for statistics-only
 * outputs), then retakes the lock. If the output still runs the same encoder, it starts the feed
 * thread, the intro and the encoder notification, or else records the error. EncoderNotify stops
 * the encoder and feed and queues StartReconnectTimer on the main thread. That function's
 * single-shot timers, kept in one map keyed by output ID, call ReconnectTimerProc, which restarts
 * enabled outputs that have no encoder.
 */
#include "broadcast/outputs/bo_connect.h"

#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_feed.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_intserver.h"
#include "broadcast/outputs/bo_module.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_serverforms.h"
#include "core/settings/basetype_settings.h"
#include "core/util/ansi_text.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/mz_notice.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_notices.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

using namespace orvanta::broadcast;

namespace {

// What a connection attempt needs of its output, copied under the lock.
struct TOutputCopy {
    QString sServer, sPassword;
    int iFormat = 0, iBitrate = 0, iEncoding = 0, iSampleRate = 0, iChannels = 0;
    bool bPublic = false, OverrideInfo = false, StatsOnly = false, IsWMA = false;
    QString sStreamTitle, sStreamUrl, sStreamGenre, sStreamDescription;
    QString ICQ, AIM, IRC;
    sl::Handle hEncoder = 0;
    int BufferMs = 2000;
};

// Map from output ID to its pending timer. It has no lock of its own because it is used on the
// main thread only. StartReconnectTimer kills any old timer first, so each ID has at most one
// entry.
QHash<int, QTimer *> &Timers()
{
    static QHash<int, QTimer *> t;
    return t;
}

// Finds the ID of the firing timer and removes its entry; the timer is freed later because it is
// still emitting timeout. A timer stored under -1, or not found, leaves id at -1, which restarts
// every enabled output that has no encoder.
void ReconnectTimerProc(QTimer *ATimer)
{
    int id = -1;
    auto &timers = Timers();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it.value() == ATimer) {
            id = it.key();
            timers.erase(it);
            break;
        }
    }
    ATimer->deleteLater();
    orvanta::BroadcastLocker lock;
    const TBroadcastSettings *s = Module().Settings;
    // Broadcasting was switched off or torn down meanwhile, so nothing is restarted.
    if (!s || !s->bEnableBroadcast)
        return;
    for (int i = 0; i < OutputCount(); ++i) {
        TBroadcastOutput *o = OutputAt(i);
        // Only enabled outputs whose encoder is gone are restarted. An output that reconnected
        // some other way keeps running.
        if (o->bEnabled && !o->hEncoder && (id == -1 || OutputId(o) == id)) {
            StopEncoder(i);
            StartEncoder(i);
        }
    }
}

// The station intro on a fresh connection: the intro plays first, the programme follows it and fades in
// over one second. Under the broadcast lock, before the feed thread first pulls the mixer.
void PlayStationIntro(const TBroadcastOutput &AOutput)
{
    const TBroadcastSettings *s = Module().Settings;
    // Nothing happens without the intro setting, a file name or an output mixer.
    if (!s || !s->PlayIntro || s->IntroFile.isEmpty() || !AOutput.MixChan)
        return;
    const sl::Handle intro = sl::streamCreateFile(s->IntroFile.toStdString(), 0, 0,
                                                  sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!intro)
        return;
    const std::int64_t length = sl::channelLength(intro);
    sl::SourceOptions opts;
    opts.flags = sl::SourceFlag::AutoFree;
    // A zero length or a refused add frees the stream here, since the mixer never took it;
    // AutoFree only applies once it is in the mixer.
    if (length < 1 || !sl::mixerAddChannel(AOutput.MixChan, intro, opts)) {
        sl::channelFree(intro);
        return;
    }
    const sl::Handle push = AOutput.SplitChan;
    // Without the push stream taken out, the intro plays over the programme.
    if (!push || !sl::mixerRemoveChannel(push))
        return;
    sl::SourceOptions later;
    // The push stream comes back with a start offset of the intro's duration. The duration is
    // converted through seconds because the intro's format and the mixer's format can differ. For
    // example, a 5 s intro delays the programme by 5 s of mixer data.
    later.startBytes = sl::channelSecondsToBytes(AOutput.MixChan, sl::channelBytesToSeconds(intro, length));
    sl::ChannelInfo pushInfo, mixInfo;
    if (sl::channelInfo(push, pushInfo) && sl::channelInfo(AOutput.MixChan, mixInfo) && pushInfo.channels != mixInfo.channels)
        later.flags = sl::SourceFlag::Downmix; // as the feed was added

    sl::mixerAddChannel(AOutput.MixChan, push, later);
    // Gain envelope on the programme: 0 at the start, rising to full gain one second of mixer data
    // later.
    sl::mixerSetEnvelope(push, {{0, 0.0f}, {sl::channelSecondsToBytes(AOutput.MixChan, 1.0), 1.0f}});
}

} // namespace

// Replaces any pending timer for AId. With AId -1, every pending timer is cancelled first, and the
// new timer restarts all stopped outputs when it fires.
void StartReconnectTimer(int AMs, int AId)
{
    KillReconnectTimer(AId);
    // A notification queued before broadcasting ended must not start a timer that nothing stops any more.
    if (!Module().Settings)
        return;
    auto *t = new QTimer;
    t->setSingleShot(true);
    // The timer itself is the connection's context object, so deleting the timer also removes the
    // connection.
    QObject::connect(t, &QTimer::timeout, t, [t] { ReconnectTimerProc(t); });
    Timers().insert(AId, t);
    // A negative delay is clamped to 0, so the timer fires on the next pass of the event loop.
    t->start(std::max(AMs, 0));
}

// Timers are deleted directly, which also stops them. With -1 the whole map is emptied.
void KillReconnectTimer(int AId)
{
    auto &timers = Timers();
    if (AId == -1) {
        for (QTimer *t : std::as_const(timers))
            delete t;
        timers.clear();
        return;
    }
    if (QTimer *t = timers.take(AId))
        delete t;
}

int ReconnectTimerCount()
{
    return int(Timers().size());
}

// Runs on the creating thread under the lock. It records the output's ID and current encoder
// handle, which run uses to detect that the output was deleted or restarted, and snapshots the
// global station info. The finished connection makes the object free itself.
TBroadcastInitThrd::TBroadcastInitThrd(const QByteArray &AContent, int AIndex, QObject *APlayerWindow)
    : content(AContent), outIdx(AIndex), hwndPlayer(APlayerWindow)
{
    setObjectName(QStringLiteral("BroadcastInit"));
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    orvanta::BroadcastLocker lock;
    FId = OutputId(OutputAt(AIndex));
    FEncoder = OutputAt(AIndex)->hEncoder;
    const TBroadcastSettings *s = Module().Settings;
    GTitle = s->sStreamTitle;
    GStreamURL = s->sStreamUrl;
    GGenre = s->sStreamGenre;
    GDescription = s->sStreamDescription;
}

void TBroadcastInitThrd::run()
{
    TOutputCopy c;
    const TEncoderNotifyData *notify = nullptr;
    {
        orvanta::BroadcastLocker lock;
        // Output indices shift when outputs are removed, so the index is looked up again by ID.
        outIdx = IndexOfId(FId);
        if (outIdx < 0 || OutputAt(outIdx)->hEncoder != FEncoder)
            return;
        const TBroadcastOutput *o = OutputAt(outIdx);
        const TBroadcastSettings *s = Module().Settings;
        c.sServer = o->sServer;
        c.sPassword = o->sPassword;
        c.iFormat = o->iFormat;
        // For FLAC the announced bitrate comes from AnnouncedBitrate instead of the configured
        // iBitrate.
        c.iBitrate = o->iFormat == orvanta::fmtFLAC ? orvanta::AnnouncedBitrate(*o) : o->iBitrate;
        c.iEncoding = o->iEncoding;
        c.iSampleRate = o->iSampleRate;
        c.iChannels = o->iChannels;
        c.bPublic = o->bPublic;
        c.OverrideInfo = o->OverrideInfo;
        c.StatsOnly = o->StatsOnly();
        c.IsWMA = o->IsWMA();
        // OverrideInfo picks the output's own texts over the global ones snapshotted in the
        // constructor. The contact fields come from the current settings.
        c.sStreamTitle = o->OverrideInfo ? o->sStreamTitle : GTitle;
        c.sStreamUrl = o->OverrideInfo ? o->sStreamUrl : GStreamURL;
        c.sStreamGenre = o->OverrideInfo ? o->sStreamGenre : GGenre;
        c.sStreamDescription = o->OverrideInfo ? o->sStreamDescription : GDescription;
        c.ICQ = o->OverrideInfo ? o->sBroadcastICQ : s->sBroadcastICQ;
        c.AIM = o->OverrideInfo ? o->sBroadcastAIM : s->sBroadcastAIM;
        c.IRC = o->OverrideInfo ? o->sBroadcastIRC : s->sBroadcastIRC;
        c.hEncoder = o->hEncoder;
        c.BufferMs = s->InternalServerBufferSizeMs;
        // Keeps the notify object's index current, for messages raised elsewhere such as
        // CapBacklog's.
        o->EncNotifyObj->FiOutIdx = outIdx;
        notify = o->EncNotifyObj.get();
    }

    // The network calls run without the lock.
    bool connected = false;
    int error = 0;
    const bool internal = orvanta::IsInternalServer(c.sServer);
    // The built-in server is treated as a SHOUTcast server. The server kind decides how
    // EncodeStationInfo encodes the station texts.
    const int kind = internal ? int(orvanta::srvShoutcast) : GetServerType(c.sServer);
    if (c.StatsOnly) {
        // A statistics-only output opens no connection and counts as connected.
        connected = true;
    } else if (internal) {
        const orvanta::TInternalServerAddress a = orvanta::ParseInternalServer(c.sServer);
        TBroadcastOutput probe;
        probe.iFormat = c.iFormat;
        probe.iBitrate = c.iBitrate;
        // Both size arguments are two blocks, each sized for the configured buffer time. With
        // AllAddresses the server listens on every interface; otherwise it listens only on the
        // loopback address.
        const auto block = std::uint32_t(orvanta::InternalServerBlockSize(probe, c.BufferMs));
        connected = sl::serverInit(c.hEncoder, a.AllAddresses ? "0.0.0.0" : "127.0.0.1", a.Port, 2 * block, 2 * block,
                                   sl::ServerFlag::Meta, ServeInternalClient) != 0;
    } else if (c.IsWMA) {
        Report(QStringLiteral("Unable to start encoder: WMA library is not loaded."));
        error = int(sl::Error::NotAvail);
    } else {
        sl::CastInfo info;
        info.server = orvanta::unicodeToAnsi(c.sServer).toStdString();
        info.password = orvanta::unicodeToAnsi(c.sPassword).toStdString();
        info.contentType = content.toStdString();
        info.name = orvanta::EncodeStationInfo(c.sStreamTitle, kind, c.iEncoding).toStdString();
        info.url = orvanta::EncodeStationInfo(c.sStreamUrl, kind, c.iEncoding).toStdString();
        info.genre = orvanta::EncodeStationInfo(c.sStreamGenre, kind, c.iEncoding).toStdString();
        info.description = orvanta::EncodeStationInfo(c.sStreamDescription, kind, c.iEncoding).toStdString();
        // Contact details are sent as extra icy header lines, each ending in CRLF.
        info.headers = orvanta::unicodeToAnsi(QStringLiteral("icy-icq:%1\r\nicy-aim:%2\r\nicy-irc:%3\r\n").arg(c.ICQ, c.AIM, c.IRC))
                           .toStdString();
        info.bitrate = c.iBitrate;
        info.isPublic = c.bPublic;
        connected = sl::castInit(c.hEncoder, info);
    }
    // A failure without its own code takes soundlib's last error.
    if (!connected && error == 0)
        error = int(sl::lastError());

    bool notifyFailure = false;
    {
        orvanta::BroadcastLocker lock;
        outIdx = IndexOfId(FId);
        TBroadcastOutput *o = outIdx < 0 ? nullptr : OutputAt(outIdx);
        // Deleted, or restarted meanwhile (another encoder now): this attempt changes nothing.
        if (!o || o->hEncoder != c.hEncoder)
            return;
        if (connected) {
            o->ConnectError.clear();
            // The feed thread is created here but started only after the encoder runs. For
            // statistics-only outputs it is never started, and Stop frees it later through
            // deleteLater.
            auto *feed = new TBroadcastFeedEncoderThrd(o->MixChan, o->SplitChan, o->EncNotifyObj.get());
            // It frees itself through the main thread's event loop, not this thread's, which ends now.
            feed->moveToThread(QCoreApplication::instance()->thread());
            o->ReaderThrd = feed;
            if (!c.StatsOnly)
                PlayStationIntro(*o);
            if (!c.IsWMA) {
                const TEncoderNotifyData *n = o->EncNotifyObj.get();
                // The callback captures the notify object, not an index, so EncoderNotify can find
                // the output after indices shift.
                if (!sl::encodeSetNotify(c.hEncoder, [n](sl::Handle h, std::uint32_t st) { EncoderNotify(h, st, n); }))
                    Report(QStringLiteral("Operation failed (output %1): SetNotify").arg(outIdx + 1));
                if (!c.StatsOnly)
                    sl::encodeSetPaused(c.hEncoder, false);
            }
            // Started after the encoder runs, so its first pull (the intro's first sample) reaches the encoder.
            if (!c.StatsOnly)
                feed->start();
            if (!c.StatsOnly && hwndPlayer)
                orvanta::PostNotice(hwndPlayer, orvanta::player::TOutputConnected{outIdx, false});
        } else {
            // The error code appears twice on purpose, once in the tag and once in the text. The
            // stored message stays on the output for display.
            o->ConnectError = QStringLiteral("[E%1] Cannot start broadcasting (output %2) Error %3 (%4)")
                                  .arg(error)
                                  .arg(outIdx + 1)
                                  .arg(error)
                                  .arg(GetAudioErrorText(error, false));
            Report(o->ConnectError);
            if (hwndPlayer)
                orvanta::PostNotice(hwndPlayer, orvanta::player::TOutputConnected{outIdx, true});
            // Reported after the lock is released. Status 0 gives no message in EncoderNotify and
            // uses the output's normal reconnect delay.
            notifyFailure = true;
        }
    }
    if (notifyFailure)
        EncoderNotify(c.hEncoder, 0, notify);
}

void EncoderNotify(std::uint32_t AEncoder, std::uint32_t AStatus, const TEncoderNotifyData *ANotify)
{
    // Cast timeouts are ignored. For any other status: read the settings under the lock, stop the
    // encoder without it, then clear the handle and feed under the lock again.
    if (AStatus == sl::EncodeNotify::CastTimeout)
        return;
    int index, reconnectMs, id;
    bool immediately;
    {
        orvanta::BroadcastLocker lock;
        index = IndexOfNotify(ANotify);
        if (index < 0)
            return;
        const TBroadcastOutput *o = OutputAt(index);
        // A notification of an encoder the output no longer runs (restarted meanwhile) is stale.
        if (o->hEncoder != AEncoder)
            return;
        reconnectMs = o->ReconnectMS;
        id = OutputId(o);
        immediately = Module().Settings->GetReconnectImmediatelyFirstTime();
    }
    // The callback is removed before stopping, so the stop raises no second notification.
    sl::encodeSetNotify(AEncoder, {});
    sl::encodeStop(AEncoder);
    {
        orvanta::BroadcastLocker lock;
        index = IndexOfNotify(ANotify);
        // The index is looked up again, since outputs may have changed while the encoder was
        // stopping.
        if (TBroadcastOutput *o = OutputAt(index)) {
            // The handle is cleared only if no restart installed a new encoder between the two
            // locked steps.
            if (o->hEncoder == AEncoder)
                o->hEncoder = 0;
            StopFeedThreadOf(index);
        }
    }
    // Only a lost server connection with the immediate-reconnect setting waits a fixed 1000 ms.
    // Every other status, including 0 from a failed attempt, waits ReconnectMS.
    const int delay = AStatus == sl::EncodeNotify::Cast && immediately ? 1000 : reconnectMs;
    // Timers belong to the main thread, so starting one is queued there.
    QueueInMainThread([delay, id] { StartReconnectTimer(delay, id); });
    const QString restarting = QStringLiteral("Restarting...");
    switch (AStatus) {
    case sl::EncodeNotify::Encoder:
        Report(QStringLiteral("Encoder closed (output %1) - possibly unsupported format. %2").arg(index + 1).arg(restarting));
        break;
    case sl::EncodeNotify::Cast:
        Report(QStringLiteral("Server connection closed (output %1) %2").arg(index + 1).arg(restarting));
        break;
    case sl::EncodeNotify::Free:
        Report(QStringLiteral("Encoder terminated (output %1) %2").arg(index + 1).arg(restarting));
        break;
    default:
        break;
    }
}
