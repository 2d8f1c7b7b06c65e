/*
 * Serves remote actions that report the played history, the song request list, encoder and
 * stream-archive state, and an about text, and that add or clear song requests. The history
 * pointer is an atomic, set through SetRemotePlayedHistory and read by getLastPlayed off the main
 * thread under the history's shared lock. Song requests and the archive state are read or changed
 * inside RunInMainThread. Encoder entries are listed under a BroadcastLocker after
 * UpdateEncoderStatus has run.
 */
#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "broadcast/reports/played_tracks.h"
#include "broadcast/reports/track_xml.h"
#include "services/broadcast/stream_archive.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_files.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"
#include "remote/requests/ov_songrequest.h"

#include <atomic>
#include <shared_mutex>

namespace orvanta::remote {

namespace {

// Atomic so that the setter and the request threads can swap the pointer without a lock; while it
// is null, getLastPlayed sends an empty list.
std::atomic<TPlayedHistory *> gHistory{nullptr};

constexpr int kLastPlayedScan = 101;

TRemoteReply getLastPlayed(const TRemoteParams &P)
{
    // The filter flag keeps only entries whose title was sent. Since the scan is capped, a
    // filtered reply can hold fewer than 101 entries.
    const bool onlySent = P.Flag(QStringLiteral("filter"));
    TXmlLines x = XmlDocument(QStringLiteral("LastPlayed"));
    if (TPlayedHistory *h = gHistory.load()) {
        std::shared_lock lock(h->Lock());
        const auto &list = h->List();
        // The newest 101 entries are looked at, whatever the filter drops.
        const size_t n = std::min(list.size(), size_t(kLastPlayedScan));
        for (size_t i = 0; i < n; ++i) {
            const TPlayedTrack &t = *list[i];
            if (onlySent && !t.TitleSent)
                continue;
            // STARTTIME is added before CASTTITLE on each track element.
            QString e = BuildTrackXml(t.T, false);
            e = AddXmlAttribute(e, QStringLiteral("STARTTIME"), t.TS.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            x << AddXmlAttribute(e, QStringLiteral("CASTTITLE"), t.Title);
        }
    }
    x << QStringLiteral("</LastPlayed>");
    return x.Reply();
}

TRemoteReply songRequestList(const TRemoteParams &)
{
    TXmlLines x = XmlDocument(QStringLiteral("SongRequest"));
    RunInMainThread([&] {
        const TSongRequest &s = SongRequests();
        for (int i = 0; i < s.Count(); ++i)
            x << QStringLiteral("<Request filename=\"%1\" message=\"%2\" />")
                     .arg(EscapeXml(s.Items(i).FN), EscapeXml(s.Items(i).Msg));
    });
    x << QStringLiteral("</SongRequest>");
    return x.Reply();
}

TRemoteReply songRequestClear(const TRemoteParams &)
{
    RunInMainThread([] { SongRequests().Clear(); });
    return TRemoteReply::Text(QStringLiteral("OK"));
}

TRemoteReply songRequestAdd(const TRemoteParams &P)
{
    auto q = std::make_unique<TSongRequest::TRequest>();
    q->FN = P.Value(QStringLiteral("filename"));
    q->Msg = P.Value(QStringLiteral("message"));
    // An empty or refused file name is answered E102 and nothing is queued.
    q->TS = TickCount64();
    // Only files the interface may name reach the playlist later.
    if (q->FN.isEmpty() || !RequestPathAllowed(q->FN))
        return TRemoteReply::Text(kE102);
    TSongRequest::TAddResult r = TSongRequest::arAdded;
    RunInMainThread([&] { r = SongRequests().Add(q); });
    // Only arFull is answered as an error; every other add result gives "OK".
    if (r == TSongRequest::arFull)
        return TRemoteReply::Text(QStringLiteral("Error: too many song requests"));
    return TRemoteReply::Text(QStringLiteral("OK"));
}

TRemoteReply encoderStatus(const TRemoteParams &)
{
    TXmlLines x = XmlDocument(QStringLiteral("Encoders"));
    // Without PlayerIni the reply is an empty Encoders element.
    if (PlayerIni) {
        PlayerIni->UpdateEncoderStatus();
        BroadcastLocker lock;
        TBroadcastOutputs *o = PlayerIni->BOutputs;
        for (int i = 0; o && i < o->Count(); ++i) {
            const TBroadcastOutput *e = o->Items(i);
            // The connect error is shown only for an enabled output with no reader thread, and the
            // display name falls back to the server.
            const QString error = e->bEnabled && !e->ReaderThrd ? e->ConnectError : QString();
            const QString name = e->sDisplayName.isEmpty() ? e->sServer : e->sDisplayName;
            x << QStringLiteral("<Encoder index=\"%1\" status=\"%2\" error=\"%3\" name=\"%4\" listeners=\"%5\" />")
                     .arg(QString::number(i), EscapeXml(e->Status), EscapeXml(error), EscapeXml(name),
                          QString::number(e->Listeners()));
        }
    }
    x << QStringLiteral("</Encoders>");
    return x.Reply();
}

TRemoteReply streamArchiveStatus(const TRemoteParams &)
{
    bool on = false;
    RunInMainThread([&] {
        if (IStreamArchive *a = StreamArchive())
            on = a->GetArchiveState();
    });
    return TRemoteReply::Text(on ? QStringLiteral("1") : QStringLiteral("0"));
}

TRemoteReply about(const TRemoteParams &)
{
    return TRemoteReply::Text(QStringLiteral("Orvanta (c) the Orvanta authors ") + GetFileVersionStr());
}

} // namespace

void SetRemotePlayedHistory(TPlayedHistory *AHistory)
{
    gHistory.store(AHistory);
}

TPlayedHistory *RemotePlayedHistory()
{
    return gHistory.load();
}

void RegisterStatusRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("getlastplayed"), getLastPlayed);
    RegisterRemoteAction(QStringLiteral("songrequestlist"), songRequestList);
    RegisterRemoteAction(QStringLiteral("songrequestclear"), songRequestClear);
    RegisterRemoteAction(QStringLiteral("songrequest"), songRequestAdd);
    RegisterRemoteAction(QStringLiteral("encoderstatus"), encoderStatus);
    RegisterRemoteAction(QStringLiteral("streamarchivestatus"), streamArchiveStatus);
    RegisterRemoteAction(QStringLiteral("about"), about);
}

} // namespace orvanta::remote
