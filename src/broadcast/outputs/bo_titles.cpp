/*
 * Sends stream titles and artwork to the connected servers from one background thread.
 * SetCastTitle stores each output's new title under the broadcast lock and wakes the thread, which
 * EnsureThread creates on first use under gModuleLock. Each wake-up copies the outputs' state and
 * sends a title to every enabled output whose last cast title differs, recording it on success.
 * Pending artwork is taken once per pass for the SHOUTcast v2 outputs, alongside the station logo
 * until one send succeeds. DoneTitleUpdates ends and frees the thread.
 */
#include "broadcast/outputs/bo_titles.h"

#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_module.h"
#include "core/items/basetype.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_serverforms.h"
#include "core/settings/basetype_settings.h"
#include "platform/soundlib/soundlib.h"

#include <QFile>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <set>

using namespace orvanta::broadcast;

namespace {

constexpr std::uint32_t kAlbumArt = 0x4100;
constexpr std::uint32_t kStationLogo = 0x4000;
// Artwork sizes in bytes: from kResizeFrom the resizer is asked for a smaller picture, and from
// kDropFrom the picture is cleared.
constexpr qint64 kResizeFrom = 523680;
constexpr qint64 kDropFrom = 12582912;

// A copy of one output taken under the broadcast lock, so titles are sent without holding it; Ref
// and Index let the thread check afterwards that the output is still at that place.
struct TTempEncoder {
    TBroadcastOutput *Ref = nullptr;
    int Index = 0;
    bool bEnabled = false;
    QString sServer;
    int iEncoding = 0;
    int iFormat = 0;
    sl::Handle hEncoder = 0;
    bool StationLogoSent = false;
    QString LastCastTitle;
    QString NewTitle;
    QThread *ReaderThrd = nullptr;
};

class TThrdTitleUpdate : public QThread
{
public:
    TThrdTitleUpdate()
    {
        setObjectName(QStringLiteral("TitleUpdate"));
    }
    // FSignalled is a latch: several calls before the thread wakes make one pass, and a call
    // during a pass makes one more.
    void StartUpdate()
    {
        {
            std::lock_guard<std::mutex> g(FEventLock);
            FSignalled = true;
        }
        FEvent.notify_all();
    }
    void Terminate()
    {
        FTerminated = true;
        StartUpdate();
    }
    // Copies the picture, or clears the pending one on nullptr; the next pass that meets a
    // SHOUTcast v2 output takes it.
    void SetArtwork(const QByteArray *APicture)
    {
        std::lock_guard<std::mutex> g(PictureSync);
        FArtwork = APicture ? std::optional<QByteArray>(*APicture) : std::nullopt;
    }

protected:
    void run() override;

private:
    bool SendTitle(const TTempEncoder &AEnc, std::optional<QByteArray> &APassArtwork, bool &AArtworkTaken);

    std::mutex FEventLock;
    std::condition_variable FEvent;
    bool FSignalled = false;
    std::atomic<bool> FTerminated{false};
    std::mutex PictureSync;
    std::optional<QByteArray> FArtwork;
    std::vector<TTempEncoder> Encoders;
    std::set<sl::Handle> FRefusedWarned;
};

std::mutex gModuleLock; // the title thread reference, the last title and track
TThrdTitleUpdate *gThread = nullptr;
QString gLastTitle;
std::optional<TPlaylistEntry> gLastTrack; // none before the first title with a track
TCastPictureResizer gResizer;

TThrdTitleUpdate *EnsureThread()
{
    // Under gModuleLock.
    if (!gThread) {
        gThread = new TThrdTitleUpdate;
        gThread->start();
    }
    return gThread;
}

void TThrdTitleUpdate::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> g(FEventLock);
            // The predicate covers spurious wake-ups and a signal given before the wait began.
            FEvent.wait(g, [this] { return FSignalled; });
            FSignalled = false;
        }
        if (FTerminated)
            break;
        Encoders.clear();
        {
            orvanta::BroadcastLocker lock;
            const TBroadcastSettings *s = Module().Settings;
            // With broadcasting off the pass is skipped and the titles stay pending until the next
            // wake-up.
            if (!s || !s->bEnableBroadcast)
                continue;
            for (int i = 0; i < OutputCount() && !FTerminated; ++i) {
                TBroadcastOutput *o = OutputAt(i);
                TTempEncoder e;
                e.Ref = o;
                e.Index = i;
                e.bEnabled = o->bEnabled && !o->bDoNotSendMetadata;
                e.sServer = o->sServer;
                e.iEncoding = o->iEncoding;
                e.iFormat = o->iFormat;
                e.hEncoder = o->hEncoder;
                e.StationLogoSent = o->StationLogoSent;
                e.LastCastTitle = o->LastCastTitle;
                e.NewTitle = o->NewTitle;
                e.ReaderThrd = o->ReaderThrd;
                Encoders.push_back(e);
            }
        }
        std::optional<QByteArray> passArtwork;
        bool artworkTaken = false;
        for (const TTempEncoder &e : Encoders) {
            if (FTerminated)
                break;
            // Skips outputs that are disabled or send no metadata, titles already sent, empty
            // servers and outputs without a feed thread.
            if (!e.bEnabled || e.LastCastTitle == e.NewTitle || e.sServer.trimmed().isEmpty() || !e.ReaderThrd)
                continue;
            if (!SendTitle(e, passArtwork, artworkTaken) || FTerminated)
                continue;
            orvanta::BroadcastLocker lock;
            // The output list may have changed while sending, so LastCastTitle is set only if the
            // same output still sits at the copied index.
            if (e.Index < OutputCount() && OutputAt(e.Index) == e.Ref)
                e.Ref->LastCastTitle = e.NewTitle;
        }
    }
    // Clears the global only while it still points here, so a later EnsureThread starts a new
    // thread.
    std::lock_guard<std::mutex> g(gModuleLock);
    if (gThread == this)
        gThread = nullptr;
}

bool TThrdTitleUpdate::SendTitle(const TTempEncoder &AEnc, std::optional<QByteArray> &APassArtwork, bool &AArtworkTaken)
{
    // The built-in server is treated as SHOUTcast for the title's encoding and the artwork rules.
    const int kind = orvanta::IsInternalServer(AEnc.sServer) ? int(orvanta::srvShoutcast) : GetServerType(AEnc.sServer);
    bool ok = false;
    if (kind == orvanta::srvShoutcast || kind == orvanta::srvIcecast || kind == orvanta::srvShoutcast2) {
        const QByteArray title = orvanta::EncodeTitle(AEnc.NewTitle, kind, AEnc.iEncoding, AEnc.iFormat);
        ok = sl::castSetTitle(AEnc.hEncoder, title.toStdString());
    } else {
        sl::castSetTitle(0, {}); // no Windows Media library here: the failure's code
    }
    const int error = ok ? 0 : int(sl::lastError());
    if (kind == orvanta::srvShoutcast2) {
        // The pending picture goes to every SHOUTcast v2 output of this pass, not only the first.
        if (!AArtworkTaken) {
            std::lock_guard<std::mutex> g(PictureSync);
            APassArtwork = std::move(FArtwork);
            FArtwork.reset();
            AArtworkTaken = true;
        }
        if (APassArtwork)
            SendCastArtwork(*APassArtwork, kAlbumArt, AEnc.hEncoder);
        QString logo;
        {
            orvanta::BroadcastLocker lock;
            if (const TBroadcastSettings *s = Module().Settings)
                logo = s->StationLogo;
        }
        if (!AEnc.StationLogoSent && !logo.isEmpty() && QFile::exists(logo)) {
            QFile f(logo);
            if (f.open(QIODevice::ReadOnly)) {
                const bool sent = SendCastArtwork(f.readAll(), kStationLogo, AEnc.hEncoder);
                orvanta::BroadcastLocker lock;
                // StationLogoSent is stored only while that index still holds the same encoder; a
                // failed send leaves it false, so the logo is tried again on the next pass.
                if (TBroadcastOutput *o = OutputAt(AEnc.Index); o && o->hEncoder == AEnc.hEncoder)
                    o->StationLogoSent = sent;
            }
        }
    }
    if (error == int(sl::Error::Refused)) {
        // icecast2 never takes titles for some formats (Opus) and not yet for a stream it is still setting up:
        // the title goes again with the next update, the warning once per encoder.
        if (FRefusedWarned.insert(AEnc.hEncoder).second)
            Report(QStringLiteral("[W%1] Warning! The server does not accept the title (Output %2)")
                       .arg(error)
                       .arg(AEnc.Index + 1));
        return false;
    }
    if (!ok)
        Report(QStringLiteral("[W%1] Warning! Title update failed (Output %2)").arg(error).arg(AEnc.Index + 1));
    return ok;
}

} // namespace

void SetCastTitle(const QString &ATitle, const TPlaylistEntry *ATrack)
{
    {
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < OutputCount(); ++i) {
            TBroadcastOutput *o = OutputAt(i);
            // Outputs with a custom title format get their own text when a track is given; all
            // others get ATitle.
            o->NewTitle = o->bUseCustomTitleFormat && ATrack ? GetTrackDisplayTitle(*ATrack, o->sCustomTitleFormat, true)
                                                             : ATitle;
        }
    }
    {
        std::lock_guard<std::mutex> g(gModuleLock);
        if (ATrack)
            gLastTrack = *ATrack;
        else
            gLastTrack.reset();
    }
    RequestTitleUpdate(ATitle);
}

QString GetLastCastTitle()
{
    std::lock_guard<std::mutex> g(gModuleLock);
    return gLastTitle;
}

const TPlaylistEntry *GetLastCastTrack()
{
    std::lock_guard<std::mutex> g(gModuleLock);
    // The pointer refers to the stored track and stays valid only until the next SetCastTitle
    // replaces or resets it.
    return gLastTrack ? &*gLastTrack : nullptr;
}

void ResendLastCastTitle()
{
    QString title;
    std::optional<TPlaylistEntry> track;
    {
        std::lock_guard<std::mutex> g(gModuleLock);
        title = gLastTitle;
        track = gLastTrack;
    }
    // SetCastTitle locks gModuleLock itself, so the title and track are copied and the lock
    // released first.
    SetCastTitle(title, track ? &*track : nullptr);
}

void RequestTitleUpdate(const QString &ATitle)
{
    std::lock_guard<std::mutex> g(gModuleLock);
    // Starts the thread on first use; gLastTitle keeps ATitle, not the per-output texts.
    EnsureThread()->StartUpdate();
    gLastTitle = ATitle;
}

void UpdateCastArtwork(const QByteArray *APicture)
{
    std::lock_guard<std::mutex> g(gModuleLock);
    EnsureThread()->SetArtwork(APicture);
}

// AKind comes from the picture's leading bytes, 0 to 3, and is 0 when none match. A 600000-byte
// picture is at least kResizeFrom, so it goes to the resizer with 400; a result replaces it as
// kind 1, while no resizer or no result sends it unchanged. From kDropFrom, empty data of kind 1
// is sent.
QByteArray CastArtworkToSend(const QByteArray &APicture, std::uint32_t &AKind)
{
    QByteArray data = APicture;
    AKind = 0;
    if (data.startsWith("\xFF\xD8"))
        AKind = 0;
    else if (data.startsWith(QByteArray::fromHex("89504E470D0A1A0A")))
        AKind = 1;
    else if (data.startsWith("BM"))
        AKind = 2;
    else if (data.startsWith("GIF"))
        AKind = 3;
    if (data.size() >= kDropFrom) {
        data.clear();
        AKind = 1;
    } else if (data.size() >= kResizeFrom) {
        // The resizer is copied under gModuleLock and called outside it.
        TCastPictureResizer resizer;
        {
            std::lock_guard<std::mutex> g(gModuleLock);
            resizer = gResizer;
        }
        if (std::optional<QByteArray> png = resizer ? resizer(data, 400) : std::nullopt) {
            data = *png;
            AKind = 1;
        }
    }
    return data;
}

bool SendCastArtwork(const QByteArray &APicture, std::uint32_t ABaseType, std::uint32_t AEncoder)
{
    std::uint32_t kind = 0;
    const QByteArray data = CastArtworkToSend(APicture, kind);
    // The kind is added to the base type, so each picture kind is sent as its own metadata type.
    return sl::castSendMeta(AEncoder, ABaseType + kind, data.constData(), std::uint32_t(data.size()));
}

void DoneTitleUpdates()
{
    TThrdTitleUpdate *t;
    {
        std::lock_guard<std::mutex> g(gModuleLock);
        t = gThread;
        if (t)
            t->Terminate();
    }
    if (t) {
        // Waits at most 1050 ms; a thread still running then is not deleted.
        t->wait(1050);
        if (t->isFinished())
            delete t;
    }
}

void SetCastPictureResizer(TCastPictureResizer AResizer)
{
    std::lock_guard<std::mutex> g(gModuleLock);
    gResizer = std::move(AResizer);
}
