/*
 * Adds file and track-information commands to a playlist view's context menu and its Tools
 * submenu, and carries them out on the view's selected rows. The object is a child of the view and
 * filters the view's list for Ctrl+Shift digit keys, which trigger the rating actions. The rating
 * checks and the file-type submenu are rebuilt each time Tools is about to show. UpdateActions
 * only enables or disables the three tool entries from a TItemMenuState supplied by the view. Each
 * command ends by repainting or refreshing the view.
 */
#include "frames/ui/playlist_item_tools.h"

#include "audio/playlist/playlist.h"
#include "audio/playlist/trackinfoloader.h"
#include "controls/color_ref.h"
#include "controls/frm_myinputquery.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_notice.h"
#include "frames/edit/playlist_editing.h"
#include "frames/playlist/item_commands.h"
#include "frames/playlist/item_menu_state.h"
#include "services/frames/main_window_notices.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_tree.h"
#include "services/library/library_commands.h"
#include "player/items/item_texts.h"
#include "player/ui/items/special_item_dialogs.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>

using namespace orvanta::playlistview;

namespace {

// With no profile loaded there are no file types, so the file-type submenu gets only Music.
int fileTypeCount()
{
    return Profile ? Profile->FileTypes->Count() : 0;
}

} // namespace

TPlaylistItemTools::TPlaylistItemTools(TPlaylistFr &AView, QMenu &AMenu, QMenu &ATools, QAction *AToolsBefore)
    : QObject(&AView), FView(AView), FTree(AView.FLV)
{
    setObjectName(QStringLiteral("PlaylistItemTools"));
    mRenameFile = new QAction(QStringLiteral("Rename file..."), &ATools);
    mRenameFile->setObjectName(QStringLiteral("mRenameFile"));
    mRenameFile->setShortcut(QKeySequence(Qt::ALT | Qt::Key_4));
    ATools.insertAction(AToolsBefore, mRenameFile);
    connect(mRenameFile, &QAction::triggered, this, [this] { Rename(); });

    Rating1 = ATools.addMenu(QStringLiteral("Set Rating"));
    Rating1->setObjectName(QStringLiteral("Rating1"));
    // ExclusiveOptional keeps at most one rating checked while also allowing none. ToolsOpening
    // relies on this when no single track's rating is known.
    auto *group = new QActionGroup(Rating1);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int r = 0; r <= 10; ++r) {
        QAction *a = Rating1->addAction(r == 0 ? QStringLiteral("Not set") : QString::number(r));
        a->setObjectName(QStringLiteral("miRating%1").arg(r));
        a->setCheckable(true);
        a->setData(r);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, r] { SetRating(r); });
        // miRating is indexed by rating, from 0 (Not set) to 10, so the key filter can trigger a
        // rating directly by number.
        miRating[r] = a;
    }
    SetFileType1 = ATools.addMenu(QStringLiteral("Set File Type"));
    SetFileType1->setObjectName(QStringLiteral("SetFileType1"));
    // The rating checks and the file types are refreshed on every opening of Tools, not set once
    // here.
    connect(&ATools, &QMenu::aboutToShow, this, [this] { ToolsOpening(); });

    InsertStop1 = AMenu.addAction(QStringLiteral("Add \"stop\" command"));
    InsertStop1->setObjectName(QStringLiteral("InsertStop1"));
    connect(InsertStop1, &QAction::triggered, this, [this] { InsertStop(); });
    // The list's key presses reach eventFilter before the list handles them.
    FView.FLV->installEventFilter(this);
}

void TPlaylistItemTools::UpdateActions(const TItemMenuState &AState)
{
    mRenameFile->setEnabled(AState.RenameEnabled);
    Rating1->setEnabled(AState.RatingEnabled);
    SetFileType1->setEnabled(AState.FileTypeEnabled);
}

void TPlaylistItemTools::ToolsOpening()
{
    const QVector<int> rows = FView.Frame().SelectedRows();
    int mark = -1;
    // Only a single selection with a readable track file shows its rating, clamped to 0..10 first.
    // With no selection, several rows, or a failed read, mark stays -1 and every rating is
    // unchecked.
    if (rows.size() == 1) {
        const QString file = ItemTrackFile(*FView.Playlist(), rows.first());
        TPlaylistEntry entry;
        if (!file.isEmpty() && orvanta::readTrackInfo(file, entry))
            mark = qBound(0, entry.Rating, 10);
    }
    for (int r = 0; r <= 10; ++r)
        miRating[r]->setChecked(r == mark);

    // Rebuilt on every opening so the entries follow the current profile's file types; clear drops
    // the previous entries.
    SetFileType1->clear();
    QAction *music = SetFileType1->addAction(QStringLiteral("Music"));
    music->setObjectName(QStringLiteral("miFileType0"));
    connect(music, &QAction::triggered, this, [this] { SetFileType(0); });
    SetFileType1->addSeparator();
    // Type indexes start at 2. Music is the fixed entry for index 0, and index 1 gets no entry.
    for (int i = 2; i < fileTypeCount(); ++i) {
        const TPlFileType &type = *Profile->FileTypes->Items(i);
        QAction *a = SetFileType1->addAction(QString(type.Name).remove(QLatin1Char('&')));
        a->setObjectName(QStringLiteral("miFileType%1").arg(i));
        // The type's colours, as its rows in the list show them.
        QPixmap swatch(12, 12);
        // A type without its own background (clNone) shows the profile's playlist background in
        // its swatch.
        swatch.fill(orvanta::toQColor(orvanta::ColorRef(type.BackColor == clNone ? Profile->PlaylistBg : type.BackColor)));
        a->setIcon(QIcon(swatch));
        connect(a, &QAction::triggered, this, [this, i] { SetFileType(i); });
    }
}

void TPlaylistItemTools::SetRating(int ARating)
{
    SetItemsRating(*FView.Playlist(), FView.Frame().SelectedRows(), ARating);
    FView.FLV->viewport()->update();
}

void TPlaylistItemTools::SetFileType(int AIndex)
{
    // Music (0) and any index outside the profile's types pass an empty identifier.
    const QString id = AIndex >= 2 && AIndex < fileTypeCount() ? Profile->FileTypes->Items(AIndex)->Id : QString();
    SetItemsIdentifier(*FView.Playlist(), FView.Frame().SelectedRows(), id);
    FView.FLV->viewport()->update();
}

void TPlaylistItemTools::Rename()
{
    // Without the playlist-editing right, nothing happens.
    if (!UACHasPerm(ucEditPlaylist, true))
        return;
    const QVector<int> rows = FView.Frame().SelectedRows();
    TPlaylist *pl = FView.Playlist();
    // Only the first selected row is renamed. An empty selection, or a row past the playlist's
    // end, does nothing.
    if (rows.isEmpty() || rows.first() >= pl->Count())
        return;
    TPlaylistItem &item = *pl->GetPlaylistItem(rows.first());
    const QString old = item.FN;
    TSpecialItemDialogs dialogs;
    QString newName, newTitle;
    // The result steers the rest. A result of 2 copies the dialog's new name into FN and
    // TrackTitle and its new title into BroadcastTitle. A result of 0 on an item that is not a
    // line-in asks for a new file name. Every result except 1 has the item's track information
    // reloaded.
    const int special = EditSpecialItem(dialogs, old, item.BroadcastTitle, newName, newTitle, false, false);
    if (special == 2) {
        item.FN = newName;
        item.TrackTitle = newName;
        item.BroadcastTitle = newTitle;
    }
    if (special == 0 && !IsLineIn(old)) {
        const QString answer = MyInputBox(QStringLiteral("Rename"), QString(), old, FView.window());
        QString error;
        const TRenameResult result = RenameItemFile(item, answer, &error);
        // A successful rename posts a tag-info notice to the window and passes the old and new
        // name to the library, when there is one. A failure shows an error box; any other result
        // shows nothing.
        if (result == TRenameResult::Renamed) {
            orvanta::PostNotice(FView.window(), orvanta::TUpdateTagInfo{});
            if (ILibraryCommands *lib = orvanta::LibraryCommands())
                lib->RenameTrack(old, answer);
        } else if (result == TRenameResult::Failed) {
            MyMessageBox(QStringLiteral("Unable to rename file."), QStringLiteral("Error"),
                         orvanta::MB_OK | orvanta::MB_ICONERROR);
        }
    }
    // InfoLoaded is cleared before LoadTrackInfo, so this item's information counts as not yet
    // loaded.
    if (special != 1) {
        item.InfoLoaded = false;
        pl->LoadTrackInfo();
    }
    // The refresh is forced, because names and titles can change without any change of rows.
    FView.RefreshView(true);
}

void TPlaylistItemTools::InsertStop()
{
    if (!UACHasPerm(ucEditPlaylist, true))
        return;
    // Inserts an entry named stop.command after the selection through a temporary editor on the
    // view's frame, then rebuilds the view.
    orvanta::TPlaylistEditing(FView.Frame()).InsertFileAfterSelected(QStringLiteral("stop.command"), QString());
    FView.RefreshView(true);
}

bool TPlaylistItemTools::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FTree && AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        // The keypad flag is masked off, so digits on the number pad count as well.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Shift turns the digits into their symbols on most layouts: the key's place is what counts.
        static const int keys[] = {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                                   Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};
        static const int shifted[] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
                                      Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                      Qt::Key_Asterisk, Qt::Key_ParenLeft};
        // Only exactly Ctrl+Shift is handled; with any other modifiers the key goes on to the
        // list.
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            for (int d = 0; d <= 9; ++d)
                if (key->key() == keys[d] || key->key() == shifted[d]) {
                    // Digit 0 stands for the top rating 10, and digits 1 to 9 for themselves; for
                    // example, Ctrl+Shift+3 arriving as Key_NumberSign gives d = 3. trigger()
                    // takes the same path as choosing that menu entry, and returning true keeps
                    // the key from the list.
                    miRating[d == 0 ? 10 : d]->trigger();
                    return true;
                }
        }
    }
    // Every other event passes through unchanged.
    return QObject::eventFilter(AObject, AEvent);
}
