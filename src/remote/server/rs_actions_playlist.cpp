/*
 * Serves the remote-control actions that read and change the current playlist, report playback and
 * player state, and set track artwork. Each handler takes the request parameters and returns a
 * reply. Work that touches the player, playlist or forms runs inside RunInMainThread closures,
 * while the XML is assembled around them. Track elements come from a builder installed through
 * SetTrackXmlBuilder and read under a mutex; with no builder installed, track lines come out empty
 * and addLine drops them. RegisterPlaylistRemoteActions binds each action name to its handler, and
 * binds a second, optional-returning handler for status and getplaylist2.
 */
#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"
#include "remote/server/rs_playlist_view.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_enginebass.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/item_origin.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_generation.h"
#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/nowplaying/np_export.h"
#include "broadcast/outputs/bo_titles.h"
#include "broadcast/reports/played_tracks.h"
#include "broadcast/stats/broadcast_stats.h"
#include "core/items/basetype.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/outside_names.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_files.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/hooks/track_hooks.h"
#include "player/ov_overlay_list.h"
#include "player/overlay/ov_overlay.h"
#include "player/ov_relay.h"
#include "platform/taglib/taglib_bridge.h"
#include "services/scheduler/scheduler_services.h"

#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace orvanta::remote {

namespace {

// Guards gBuilder. TrackXml copies the builder under this lock and calls the copy after releasing
// it, so replacing the builder never waits for XML to be built.
std::mutex gBuilderLock;
TTrackXmlBuilder gBuilder;

// Throws instead of returning null, so a handler that calls it stops before touching a missing
// player or playlist.
TPlaylist *playlistOrRaise()
{
    if (!MainPlayer || !MainPlayer->CurrentPlaylist())
        throw std::runtime_error("Playlist not assigned.");
    return MainPlayer->CurrentPlaylist();
}

// Zero-based index of the current track, or -1 when there is none. Callers add 1, so "none"
// becomes position 0 in replies and "after current" becomes the top of the list.
int currentIndex(TPlaylist *APl)
{
    return APl->CurrentTrack() ? APl->IndexOf(APl->CurrentTrack()) : -1;
}

// A TRACK element with attributes added; empty while no builder is installed.
QString trackWith(const TPlaylistEntry &AEntry, const std::vector<std::pair<const char *, QString>> &AAttrs)
{
    // A result shorter than three characters is taken as no element: no attributes are added and
    // an empty string comes back, which addLine then skips.
    QString x = TrackXml(AEntry);
    if (x.size() < 3)
        return QString();
    for (const auto &[name, value] : AAttrs)
        x = AddXmlAttribute(x, QLatin1String(name), value);
    return x;
}

// Blank lines are dropped, so a missing track leaves its wrapper element empty instead of holding
// a blank line.
void addLine(TXmlLines &X, const QString &ALine)
{
    if (!ALine.isEmpty())
        X << ALine;
}

// Gives "connected" or "connecting" (from CheckStream) only for a network-stream engine that is
// also a TPlaybackEngineURL. Any other engine, including a network kind that fails the cast, gives
// "n/a", and no engine gives an empty string.
QString netStreamText(const TPlaybackEngine *AEngine)
{
    if (!AEngine)
        return QString();
    if (AEngine->GetKind() == pkNetworkStream)
        if (const auto *url = dynamic_cast<const TPlaybackEngineURL *>(AEngine))
            return url->CheckStream() ? QStringLiteral("connected") : QStringLiteral("connecting");
    return QStringLiteral("n/a");
}

// Two blanks stand before "/>" when the overlay's player has no engine.
QString overlayLine(const TOverlayPlaybackFr &AFrame)
{
    QString line = QStringLiteral("<Overlay title=\"%1\" file=\"%2\" ").arg(EscapeXml(AFrame.TabName), EscapeXml(AFrame.FN));
    // Without a playback object or main stream, the playing_file, len and pos attributes are left
    // out.
    if (const TPlaybackEngine *e = AFrame.Playback() ? AFrame.Playback()->MainStream() : nullptr)
        line += QStringLiteral("playing_file=\"%1\" len=\"%2\" pos=\"%3\"")
                    .arg(EscapeXml(e->FN()))
                    .arg(e->GetPlaybackEndPos())
                    .arg(e->GetPlaybackPos());
    return line + QStringLiteral(" />");
}

// Gathers the current, previous and next track and the player state in a single main-thread pass.
// Everything except NextTrack is appended inside the closure; NextTrack is written afterwards from
// the entry and titles copied out of it.
TRemoteReply playbackInfo(const TRemoteParams &)
{
    TXmlLines x = XmlDocument(QStringLiteral("Info"));
    TPlaylistEntry nextEntry;
    QString nextItemTitle, nextCastTitle;
    RunInMainThread([&] {
        TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
        const TPlaylistItem *cur = pl ? pl->CurrentTrack() : nullptr;
        TPlaylistEntry entry;
        QString title;
        if (cur) {
            entry = cur->T;
            title = cur->TrackTitle;
        } else if (MainPlayer && MainPlayer->MainStream() && MainPlayer->LastStarted().Item) {
            entry = MainPlayer->LastStarted().Item->T;
            title = MainPlayer->LastStarted().Item->TrackTitle;
        }
        x << QStringLiteral("<CurrentTrack>");
        // Attribute order is CASTTITLE, LISTENERS, then SHOWNAME only when a show name is set,
        // then ITEMTITLE.
        std::vector<std::pair<const char *, QString>> attrs{{"CASTTITLE", LastCastTitle},
                                                            {"LISTENERS", QString::number(GetTotalListeners())}};
        if (const QString show = GetShowName(); !show.isEmpty())
            attrs.emplace_back("SHOWNAME", show);
        attrs.emplace_back("ITEMTITLE", title);
        addLine(x, trackWith(entry, attrs));
        x << QStringLiteral("</CurrentTrack>");

        TPlaybackEngine *e = MainPlayer ? MainPlayer->MainStream() : nullptr;
        // The state is the PlaybackState value clamped to 0..3, so 5 gives "end" and -1 gives
        // "stop"; with no engine it is 0, which is "stop".
        static const char *const states[] = {"stop", "play", "pause", "end"};
        const int state = e ? int(MainPlayer->PlaybackState()) : 0;
        // playlistpos is one-based: current index 4 is sent as 5, while no current track (-1 + 1)
        // and no playlist are both sent as 0.
        x << QStringLiteral("<Playback pos=\"%1\" len=\"%2\" state=\"%3\" playlistpos=\"%4\" streams=\"%5\" netstream=\"%6\" />")
                 .arg(e ? MainPlayer->PlaybackPos() : 0)
                 .arg(e ? MainPlayer->PlaybackLen() : 0)
                 .arg(QLatin1String(states[std::clamp(state, 0, 3)]))
                 .arg(pl ? currentIndex(pl) + 1 : 0)
                 .arg(MainPlayer ? MainPlayer->StreamManager()->Count() : 0)
                 .arg(netStreamText(e));
        const bool shuffle = MainPlayer && MainPlayer->Options().Shuffle();
        const bool repeat = MainPlayer && MainPlayer->Options().RepeatList();
        x << QStringLiteral("<Options repeat_list=\"%1\" shuffle=\"%2\" />").arg(int(repeat)).arg(int(shuffle));
        const ISchedulerServices *sch = SchedulerServices();
        x << QStringLiteral("<Features scheduler=\"%1\" />").arg(sch && sch->SchedulerOn() == sosOn ? 1 : 0);
        x << QStringLiteral("<Streaming listeners=\"%1\" />").arg(GetTotalListeners());
        x << QStringLiteral("<Relay On=\"%1\" Active=\"%2\" />").arg(int(RelayExists())).arg(int(IsRelayActive()));
        if (OverlayManager) {
            const TOverlayList &overlays = OverlayManager->List();
            for (int i = 0; i < overlays.Count(); ++i)
                if (const TOverlayPlaybackFr *f = OverlayManager->FrameOf(overlays.Item(i)))
                    x << overlayLine(*f);
        }
        if (TPlayedHistory *h = RemotePlayedHistory()) {
            // The history is read under its shared lock. Whether the main stream is playing or
            // paused is passed to GetLastPlayedTrack.
            std::shared_lock lock(h->Lock());
            const bool playing = e && (MainPlayer->PlaybackState() == psPlay || MainPlayer->PlaybackState() == psPause);
            if (const TPlayedTrack *prev = h->GetLastPlayedTrack(false, playing)) {
                x << QStringLiteral("<PrevTrack>");
                addLine(x, trackWith(prev->T, {{"CASTTITLE", prev->Title}, {"ITEMTITLE", prev->PlaylistTitle}}));
                x << QStringLiteral("</PrevTrack>");
            }
        }

        const TPlaylistItem *next = MainPlayer ? MainPlayer->NextTrack() : nullptr;
        nextItemTitle = PlaybackControl ? PlaybackControl->GetNextTrackTitle() : QString();
        // With no next item, the cast title falls back to the next-track title given by
        // PlaybackControl.
        nextCastTitle = next ? GetCastTitle(*next) : nextItemTitle;
        if (next)
            nextEntry = next->NextTrackT ? *next->NextTrackT : next->T;
    });
    x << QStringLiteral("<NextTrack>");
    addLine(x, trackWith(nextEntry, {{"CASTTITLE", nextCastTitle}, {"ITEMTITLE", nextItemTitle}}));
    x << QStringLiteral("</NextTrack>") << QStringLiteral("</Info>");
    return x.Reply();
}

// The version and the uptime can be read on any thread. Clients poll it often and its text changes once a
// second: the body is made once per second and shared.
TRemoteReply status(const TRemoteParams &)
{
    // The escaped version string is computed on the first call only.
    static const QString version = EscapeXml(GetFileVersionStr());
    static std::mutex lock;
    static qint64 madeFor = -1;
    static QByteArray body;
    // Uptime is counted in whole seconds, and madeFor starts at -1, so the first call always
    // builds the body. Later calls within the same second reuse it; the copy into the reply is
    // made while the lock is held.
    const qint64 uptime = GetUptime() / 1000;
    const std::lock_guard g(lock);
    if (uptime != madeFor) {
        TXmlLines x = XmlDocument(QStringLiteral("Status"));
        x << QStringLiteral("<Player version=\"%1\" uptime=\"%2\" />").arg(version).arg(uptime);
        x << QStringLiteral("</Status>");
        body = x.Reply().Body;
        madeFor = uptime;
    }
    return {rkXml, 200, body, {}};
}

// The file name is checked before any main-thread work, and a refused name is answered E102.
TRemoteReply insertTrack(const TRemoteParams &P)
{
    const QString fn = P.Value(QStringLiteral("filename"));
    if (!RequestPathAllowed(fn))
        return TRemoteReply::Text(kE102);
    const QString title = P.Value(QStringLiteral("streamingtitle"));
    const int pos = P.Int(QStringLiteral("pos"), -2);
    RunInMainThread([&] {
        TPlaylist *pl = playlistOrRaise();
        // pos is one-based when positive (3 becomes index 2). -1 appends, -2 (the default) inserts
        // after the current track, and -3 does the same but steps past the scheduled items that
        // follow it. Any other value, such as 0 or -5, is used as it stands and clamped to 0.
        int idx = pos;
        if (pos > 0)
            idx = pos - 1;
        else if (pos == -1)
            idx = pl->Count();
        else if (pos == -2 || pos == -3) {
            idx = currentIndex(pl) + 1;
            if (pos == -3)
                while (idx < pl->Count() && pl->GetPlaylistItem(idx)->Scheduled)
                    ++idx;
        }
        TPlaylistAddParams params;
        params.Init();
        // Keeps the insert position inside 0..Count: pos 50 on a 10-item list gives 49, which
        // becomes 10, an append.
        params.Position = std::clamp(idx, 0, pl->Count());
        params.BroadcastTitle = title;
        const orvanta::TRemoteItemsScope asRemote;
        pl->AddTrack(fn, params);
    });
    return TRemoteReply::Text(QStringLiteral("OK"));
}

// pos is a comma-separated list of one-based positions; "3,1,7" becomes {2,0,6}, sorted to
// {0,2,6}. A piece that does not parse becomes 0 and then -1, which the range check skips.
TRemoteReply deleteTracks(const TRemoteParams &P)
{
    QList<int> list;
    const QString text = P.Value(QStringLiteral("pos"));
    if (!text.isEmpty())
        for (const QString &piece : text.split(u','))
            list << piece.trimmed().toInt() - 1;
    std::sort(list.begin(), list.end());
    if (!list.isEmpty())
        RunInMainThread([&] {
            TPlaylist *pl = playlistOrRaise();
            // Changes are bracketed by BeginUpdate and EndUpdate; EndUpdate runs on both the
            // exception path and the normal path, and the exception is then rethrown.
            pl->BeginUpdate();
            try {
                // Deleting from the highest index down keeps the lower indices still waiting
                // valid. A repeated position deletes once for each repeat, as long as the index is
                // still in range.
                for (qsizetype i = list.size() - 1; i >= 0; --i)
                    if (list[i] >= 0 && list[i] < pl->Count())
                        pl->DelTrack(list[i]);
            } catch (...) {
                pl->EndUpdate(false);
                throw;
            }
            pl->EndUpdate(false);
        });
    return TRemoteReply::Text(QStringLiteral("OK"));
}

TRemoteReply moveTrack(const TRemoteParams &P)
{
    const int p1 = P.Int(QStringLiteral("pos1"), -1), p2 = P.Int(QStringLiteral("pos2"), -1);
    // Both positions are one-based. A zero, negative or missing position, or one beyond the list,
    // moves nothing, and the reply is "OK" either way.
    if (p1 > 0 && p2 > 0)
        RunInMainThread([&] {
            TPlaylist *pl = playlistOrRaise();
            if (p1 - 1 < pl->Count() && p2 - 1 < pl->Count())
                pl->Move(p1 - 1, p2 - 1);
        });
    return TRemoteReply::Text(QStringLiteral("OK"));
}

TRemoteReply trackInfo(const TRemoteParams &P)
{
    const int idx = P.Int(QStringLiteral("pos"), -1) - 1;
    TXmlLines x = XmlDocument(QStringLiteral("Info"));
    RunInMainThread([&] {
        TPlaylist *pl = playlistOrRaise();
        // An out-of-range pos leaves the Info element without a Track.
        if (idx >= 0 && idx < pl->Count()) {
            x << QStringLiteral("<Track>");
            addLine(x, TrackXml(pl->GetPlaylistItem(idx)->T));
            x << QStringLiteral("</Track>");
        }
    });
    x << QStringLiteral("</Info>");
    return x.Reply();
}

TRemoteReply getPlaylist(const TRemoteParams &P)
{
    // from and to are one-based, and 0 or missing means the first or last item. A to past the end
    // is cut to the last item, and a range with t below f lists nothing, which covers an empty
    // playlist (f 0, t -1).
    int f = P.Int(QStringLiteral("from"), 0) - 1;
    int t = P.Int(QStringLiteral("to"), 0) - 1;
    TXmlLines x = XmlDocument(QStringLiteral("Playlist"));
    RunInMainThread([&] {
        TPlaylist *pl = playlistOrRaise();
        if (f == -1)
            f = 0;
        if (t == -1 || t > pl->Count() - 1)
            t = pl->Count() - 1;
        // A negative start throws only when t is not below it: from=-2 gives f=-3, which throws
        // unless to is also below -2.
        if (f < 0 && f <= t)
            throw std::runtime_error(QStringLiteral("List index out of bounds (%1)").arg(f).toStdString());
        for (int i = f; i <= t; ++i)
            addLine(x, TrackXml(pl->GetPlaylistItem(i)->T));
    });
    x << QStringLiteral("</Playlist>");
    return x.Reply();
}

TRemoteReply getPlaylist2(const TRemoteParams &P)
{
    return PlaylistWindowReply(*CurrentPlaylistView(), P.Int(QStringLiteral("cnt"), 0));
}

// Without waiting while the copy is fresh.
std::optional<TRemoteReply> getPlaylist2AtOnce(const TRemoteParams &P)
{
    // Returns nullopt when FreshPlaylistView gives no view, so this handler produces no reply.
    const auto view = FreshPlaylistView();
    if (!view)
        return std::nullopt;
    return PlaylistWindowReply(*view, P.Int(QStringLiteral("cnt"), 0));
}

TRemoteReply setNextTrack(const TRemoteParams &P)
{
    // queue 1 (the default) appends the item and queue 2 puts it first, each only if it is not
    // already queued; queue 3 removes it. Any other value changes nothing, and the reply is still
    // "OK".
    const int idx = P.Int(QStringLiteral("pos"), -1) - 1;
    const int queue = P.Int(QStringLiteral("queue"), 1);
    return RunInMainThread([&] {
        TPlaylist *pl = playlistOrRaise();
        if (idx < 0 || idx >= pl->Count())
            return TRemoteReply::Text(kE004);
        TPlaylistItem *it = pl->GetPlaylistItem(idx);
        // MainPlayer is non-null here because playlistOrRaise has already checked it.
        TPlaybackQueue *q = MainPlayer->PlaybackQueue();
        if (queue == 1 && !q->Queued(pl, it))
            q->Add(pl, it);
        else if (queue == 2 && !q->Queued(pl, it))
            q->AddFirst(pl, it);
        else if (queue == 3)
            q->Delete(pl, it);
        return TRemoteReply::Text(QStringLiteral("OK"));
    });
}

// Flips shuffle and sets repeat-list to shuffle's old value: shuffle on becomes shuffle off with
// repeat on, and shuffle off becomes shuffle on with repeat off.
TRemoteReply toggleShuffle(const TRemoteParams &)
{
    RunInMainThread([] {
        if (!MainPlayer)
            throw std::runtime_error("No player");
        const bool s = MainPlayer->Options().Shuffle();
        MainPlayer->Options().SetShuffle(!s);
        MainPlayer->Options().SetRepeatList(s);
    });
    return TRemoteReply::Empty();
}

TRemoteReply mic(const TRemoteParams &P)
{
    // With an "on" parameter the button is set ("0" means off, any other non-empty text means on)
    // and the reply is "OK". Without it the state is read, and it reads as "0" when there is no
    // player form.
    const QString on = P.Value(QStringLiteral("on"));
    if (!on.isEmpty()) {
        RunInMainThread([&] {
            if (IPlayerForm *f = GetPlayerForm())
                f->SetMicButtonState(on != QLatin1String("0"));
        });
        return TRemoteReply::Text(QStringLiteral("OK"));
    }
    const bool state = RunInMainThread([] {
        IPlayerForm *f = GetPlayerForm();
        return f && f->GetMicButtonState();
    });
    return TRemoteReply::Text(state ? QStringLiteral("1") : QStringLiteral("0"));
}

TRemoteReply trackArtwork(int AWhich)
{
    // The file name is found on the main thread; the tags are read after the closure returns.
    // AWhich 0 uses the current item's T.Filename, and any other value uses the next track's
    // GetFilename.
    const QString fn = RunInMainThread([AWhich]() -> QString {
        if (!MainPlayer || !MainPlayer->CurrentPlaylist())
            return QString();
        if (AWhich == 0) {
            const TPlaylistItem *c = MainPlayer->CurrentPlaylist()->CurrentTrack();
            return c ? c->T.Filename : QString();
        }
        const TPlaylistItem *n = MainPlayer->NextTrack();
        return n ? n->GetFilename() : QString();
    });
    // An unknown or missing file gives an empty reply instead of a picture.
    if (fn.isEmpty() || !QFileInfo::exists(fn))
        return TRemoteReply::Empty();
    orvanta::taglib::TTagLibTags tags;
    orvanta::taglib::ReadTag(fn, true, tags);
    return TRemoteReply::Picture(tags.Picture);
}

TRemoteReply setArtwork(const TRemoteParams &P)
{
    // The data parameter is base64, decoded from its Latin-1 bytes; the same buffer goes by
    // pointer to the cast artwork and the broadcast export before the now-playing export runs.
    const QByteArray picture = QByteArray::fromBase64(P.Value(QStringLiteral("data")).toLatin1());
    RunInMainThread([&] {
        UpdateCastArtwork(&picture);
        if (TBroadcastServices *b = InstalledBroadcastServices()) {
            b->SetExportArtwork(&picture);
            b->NowPlaying().ExportArtwork();
        }
    });
    return TRemoteReply::Text(QStringLiteral("OK"));
}

} // namespace

namespace {
std::mutex gLoadedLock;
QString gLoadedFile;
} // namespace

void SetLoadedPlaylistFile(const QString &AFileName)
{
    {
        std::lock_guard g(gLoadedLock);
        gLoadedFile = AFileName;
    }
    // The generation is bumped after the lock is released.
    BumpPlaylistGeneration();
}

QString LoadedPlaylistFile()
{
    std::lock_guard g(gLoadedLock);
    return gLoadedFile;
}

void SetTrackXmlBuilder(TTrackXmlBuilder ABuilder)
{
    std::lock_guard g(gBuilderLock);
    gBuilder = std::move(ABuilder);
}

QString TrackXml(const TPlaylistEntry &AEntry)
{
    TTrackXmlBuilder b;
    {
        std::lock_guard g(gBuilderLock);
        b = gBuilder;
    }
    // The second builder argument is always false here, and the result is empty while no builder
    // is installed.
    return b ? b(AEntry, false) : QString();
}

QString DurationText(qint64 AMs, bool ADashes)
{
    // With ADashes, zero or negative time is shown as dashes.
    if (ADashes && AMs <= 0)
        return QStringLiteral("\u2013\u2013:\u2013\u2013");
    // Under an hour the format is mm:ss (65000 ms gives "01:05"); from an hour on it is h:mm:ss
    // (3725000 ms gives s=3725, m=62, h=1, so "1:02:05").
    const qint64 s = AMs / 1000;
    const qint64 m = s / 60, h = m / 60;
    if (h < 1)
        return QString::asprintf("%.2lld:%.2lld", m % 60, s % 60);
    return QString::asprintf("%lld:%.2lld:%.2lld", h, m % 60, s % 60);
}

bool RequestPathAllowed(const QString &AText)
{
    return OutsideNameAllowed(AText);
}

void RegisterPlaylistRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("playbackinfo"), playbackInfo);
    // status's second handler simply calls status, because its cached body needs no main-thread
    // work.
    RegisterRemoteAction(QStringLiteral("status"), status,
                         [](const TRemoteParams &P) { return std::optional<TRemoteReply>(status(P)); });
    RegisterRemoteAction(QStringLiteral("inserttrack"), insertTrack);
    RegisterRemoteAction(QStringLiteral("delete"), deleteTracks);
    RegisterRemoteAction(QStringLiteral("move"), moveTrack);
    RegisterRemoteAction(QStringLiteral("trackinfo"), trackInfo);
    RegisterRemoteAction(QStringLiteral("getplaylist"), getPlaylist);
    // getplaylist2's second handler answers without waiting, and only while FreshPlaylistView has
    // a view.
    RegisterRemoteAction(QStringLiteral("getplaylist2"), getPlaylist2, getPlaylist2AtOnce);
    RegisterRemoteAction(QStringLiteral("setnexttrack"), setNextTrack);
    RegisterRemoteAction(QStringLiteral("toggleshuffle"), toggleShuffle);
    RegisterRemoteAction(QStringLiteral("mic"), mic);
    RegisterRemoteAction(QStringLiteral("trackartwork"), [](const TRemoteParams &) { return trackArtwork(0); });
    RegisterRemoteAction(QStringLiteral("nexttrackartwork"), [](const TRemoteParams &) { return trackArtwork(1); });
    RegisterRemoteAction(QStringLiteral("setartwork"), setArtwork);
}

} // namespace orvanta::remote
