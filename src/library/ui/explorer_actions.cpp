/*
 * Implements the file actions shared by both explorer frames. The constructor builds the pop-up
 * menu whose actions the frames connect to their own handlers. The static helpers carry out those
 * handlers' work on a path: inserting into the displayed playlist, pre-listening, listing name
 * filters and recognising shortcuts. RunDoubleClickAction and HandleInsertKey trigger the same
 * menu actions, so a double-click, the Insert key and the menu all end in the frame's handler.
 */
#include "library/ui/explorer_actions.h"

#include "audio/prelisten/prelisten.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/separate_program_action.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/edit/playlist_editing.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <stdexcept>

namespace orvanta::library {

// The menu is parented to the owner widget, so it lives as long as the frame and not only as long
// as this object.
TExplorerActions::TExplorerActions(QWidget *AOwner) : QObject(AOwner), FMenu(new QMenu(AOwner))
{
    FMenu->setObjectName(QStringLiteral("PopupMenu1"));
    Addtoplaylist1 = FMenu->addAction(tr("Add to playlist (Ins)"));
    Addtoplaylist1->setObjectName(QStringLiteral("Addtoplaylist1"));
    Refresh1 = FMenu->addAction(tr("Refresh"));
    Refresh1->setObjectName(QStringLiteral("Refresh1"));
    FMenu->addSeparator();
    Prelisten1 = FMenu->addAction(tr("Prelisten"));
    Prelisten1->setObjectName(QStringLiteral("Prelisten1"));
    CueBench1 = FMenu->addAction(tr("Cue Bench..."));
    CueBench1->setObjectName(QStringLiteral("CueBench1"));
    FMenu->addSeparator();
    // The Cue Bench item is refreshed each time the menu is about to open, not once at
    // construction.
    connect(FMenu, &QMenu::aboutToShow, this, [this] {
        UpdateSeparateProgramAction(CueBench1, QStringLiteral("CueBench"), QStringLiteral("Cue Bench"));
    });
}

void TExplorerActions::RunDoubleClickAction()
{
    // Without a profile the setting counts as 0 (pre-listen); values other than 0 and 1 do
    // nothing.
    const int action = Profile ? Profile->OtherListsDoubleClickFunction : 0;
    if (action == 0)
        Prelisten1->trigger();
    else if (action == 1)
        Addtoplaylist1->trigger();
}

bool TExplorerActions::HandleInsertKey(QEvent *AEvent)
{
    if (AEvent->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(AEvent);
    // Shift+Insert or Ctrl+Insert are not taken, so they pass on to the widget.
    if (key->key() != Qt::Key_Insert || key->modifiers() != Qt::NoModifier)
        return false;
    Addtoplaylist1->trigger();
    return true;
}

bool TExplorerActions::PlaylistShown()
{
    // All three must hold: a playback control, a playlist index other than -1 and a playlist
    // frame.
    return PlaybackControl && PlaybackControl->PlaylistIdx() != -1 && PlaybackControl->PlaylistFr();
}

bool TExplorerActions::AddToPlaylist(const QString &AFile)
{
    if (!PlaylistShown())
        return false;
    IPlaylistFrame *frame = PlaybackControl->PlaylistFr();
    // Checked again because the frame is fetched a second time after PlaylistShown.
    if (!frame)
        return false;
    TPlaylistEditing(*frame).InsertFileAfterSelected(AFile, QString());
    return true;
}

void TExplorerActions::Prelisten(const QString &AFile)
{
    try {
        // Errors are caught here so a failing pre-listen shows a message box instead of leaving
        // the menu handler by an exception.
        ShowPrelisten(AFile, nullptr);
    } catch (const std::exception &e) {
        MyMessageBox(QString::fromUtf8(e.what()), tr("Error"), MB_ICONERROR);
    }
}

QStringList TExplorerActions::NameFilters()
{
    QStringList out;
    // Both an all-lowercase and an all-uppercase pattern are listed: for an extension "x" the
    // filters are "*.x" and "*.X".
    for (const QString &ext : PlayableTypes())
        out << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    for (const char *ext : {"m3u", "m3u8", "in", "lnk", "desktop"})
        out << QStringLiteral("*.") + QLatin1String(ext) << QStringLiteral("*.") + QLatin1String(ext).toString().toUpper();
    return out;
}

bool TExplorerActions::IsShortcut(const QString &APath)
{
    const QFileInfo info(APath);
    // The suffix is compared in any letter case, so "Song.LNK" counts as a shortcut; a symbolic
    // link counts whatever its name.
    return info.isSymLink() || info.suffix().compare(QLatin1String("lnk"), Qt::CaseInsensitive) == 0 ||
           info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

} // namespace orvanta::library
