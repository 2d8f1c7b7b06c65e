/*
 * Two menu actions call Start, which checks the edit permission and the selection, opens the
 * view's message server on first use and launches the editor without waiting. The editor gets a
 * command built from the playlist, the chosen row and the server's path. Its messages later arrive
 * in Receive through the callback the server was built with. Prelisten requests go on to the
 * window. A parsed record is applied to the playlist, then the on-air track's fade and level
 * follow it and the list repaints. The server lives as long as this object, whose QObject parent
 * is the view.
 */
#include "frames/ui/playlist_segue.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/separate_programs.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "core/util/mz_notice.h"
#include "core/util/mz_wndmsg.h"
#include "frames/playlist/segue_handoff.h"
#include "services/frames/main_window_notices.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_tree.h"
#include "platform/wndmsg/wnd_server.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

using namespace orvanta::playlistview;

namespace {

// Counts the servers opened in this process, so each view's key (process id plus this count)
// differs from every other view's, and a retry after a failed listen gets a fresh key.
int &serverCount()
{
    static int count = 0;
    return count;
}

} // namespace

TPlaylistSegue::TPlaylistSegue(TPlaylistFr &AView, QMenu &AMenu) : QObject(&AView), FView(AView)
{
    setObjectName(QStringLiteral("PlaylistSegue"));
    Segueeditor1 = AMenu.addAction(QStringLiteral("Blend Desk"));
    Segueeditor1->setObjectName(QStringLiteral("Segueeditor1"));
    Segueeditor1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_2));
    SegueEditor31 = AMenu.addAction(QStringLiteral("Blend Desk 3"));
    SegueEditor31->setObjectName(QStringLiteral("SegueEditor31"));
    SegueEditor31->setShortcut(QKeySequence(Qt::ALT | Qt::Key_3));
    // Alt+2 starts the two-track editor and Alt+3 the three-track one, both through Start.
    connect(Segueeditor1, &QAction::triggered, this, [this] { Start(false); });
    connect(SegueEditor31, &QAction::triggered, this, [this] { Start(true); });
}

TPlaylistSegue::~TPlaylistSegue() = default;

bool TPlaylistSegue::EditorInstalled()
{
    return orvanta::SeparateProgramInstalled(SegueEditorProgram());
}

void TPlaylistSegue::UpdateActions(bool ASegue, bool ASegue3)
{
    const bool installed = EditorInstalled();
    // When the editor is present the hint is empty, which clears any tooltip left by an earlier
    // check.
    const QString hint = installed ? QString() : orvanta::MissingProgramHint(QStringLiteral("Blend Desk"));
    for (QAction *a : {Segueeditor1, SegueEditor31}) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    // A command is enabled only when the editor is installed and the caller says the rows allow
    // it.
    Segueeditor1->setEnabled(installed && ASegue);
    SegueEditor31->setEnabled(installed && ASegue3);
}

orvanta::TWndServer *TPlaylistSegue::Server()
{
    // On a failed listen the new server is dropped and FServer stays null, so the next call tries
    // again with a new key.
    if (!FServer) {
        auto server = std::make_unique<orvanta::TWndServer>([this](const orvanta::TWndRecord &R) { return Receive(R); });
        QString error;
        const QString key = QStringLiteral("playlist-view-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serverCount());
        if (!server->Listen(key, &error)) {
            MyMessageBox(QStringLiteral("Unable to start Blend Desk. Error: %1").arg(error), QStringLiteral("Error"),
                         orvanta::MB_OK | orvanta::MB_ICONERROR);
            return nullptr;
        }
        FServer = std::move(server);
    }
    return FServer.get();
}

void TPlaylistSegue::Start(bool AThree)
{
    if (!UACHasPerm(ucEditPlaylist, true))
        return;
    const QVector<int> rows = FView.Frame().SelectedRows();
    TPlaylist *pl = FView.Playlist();
    // The first selected row needs a track after it: with 5 tracks, a selection starting at row 4
    // does nothing.
    if (rows.isEmpty() || rows.first() >= pl->Count() - 1)
        return;
    orvanta::TWndServer *server = Server();
    if (!server)
        return;
    // The command list holds the program first and its arguments after it; takeFirst splits them.
    QStringList cmd = SegueEditorCommand(*pl, rows.first(), AThree, ProgramFolder, server->Path());
    const QString program = cmd.takeFirst();
    // Not waited for: the record comes back on the socket whenever the operator is done.
    const QString error = StartProgram(program, cmd);
    if (!error.isEmpty())
        MyMessageBox(QStringLiteral("Unable to start Blend Desk. Error: %1").arg(error), QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
}

qint64 TPlaylistSegue::Receive(const orvanta::TWndRecord &ARecord)
{
    // Prelisten requests from the editor go on to the view's window with their parameters
    // unchanged and are answered with 0.
    if (ARecord.Msg == quint32(SeguePrelistenMsg)) {
        orvanta::SendWndMessage(FView.window(), SeguePrelistenMsg, qintptr(ARecord.WParam), qintptr(ARecord.LParam));
        return 0;
    }
    // Returns 1 only when a record was parsed and changed at least one row; every other message
    // gets 0.
    if (ARecord.Msg != quint32(SegueCopyDataMsg) || ARecord.LParam != SegueRecordId)
        return 0;
    const std::optional<TSegueRecord> record = ParseSegueRecord(ARecord.Data);
    if (!record)
        return 0;
    TPlaylist *pl = FView.Playlist();
    const QVector<int> changed = ApplySegueRecord(*pl, *record);
    if (changed.isEmpty())
        return 0;
    auto *player = dynamic_cast<TPlayback *>(pl->Playback());
    // The playing track counts only when the playback is playing this very playlist.
    TPlaylistItem *current = player && player->CurrentPlaylist() == pl ? pl->CurrentTrack() : nullptr;
    // When an applied row is the current track, its new fade and segue level reach the engine at
    // once and the now-playing bar redraws its markers.
    if (current && changed.contains(pl->IndexOf(current))) {
        player->UpdateCurrentTrackMixFade(false);
        if (TPlaybackEngine *engine = player->MainStream())
            engine->Preamp()->SetByIndex(TPreampValues::SegueLevel, current->Level);
        orvanta::PostNotice(FView.window(), orvanta::TUpdateNPBarMarkers{});
    }
    // The changed rows may show new fade values, so the whole list repaints.
    FView.FLV->viewport()->update();
    return 1;
}
