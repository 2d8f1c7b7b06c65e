#include "frames/ui/playlist_editor_factory.h"

#include "core/items/ov_commands.h"
#include "core/settings/com_lang.h"
#include "frames/edit/playlist_editing.h"
#include "frames/ui/frm_progress.h"
#include "player/cart/cart_button.h"
#include "player/cart/cart_items.h"
#include "player/ui/cart/cart_panel_view.h"

// The editor every playlist view gets: folders are scanned behind the progress dialog, and a dragged cart
// button offers its item.

namespace orvanta {

namespace {

std::optional<QStringList> scanWithDialog(const QString &AFolder)
{
    std::optional<QStringList> found;
    ScanFolderWithProgress(LangStrings[44], AFolder, [&found](QStringList AList) { found = std::move(AList); });
    return found;
}

} // namespace

std::optional<QStringList> CartButtonEntry(const QObject *ASource)
{
    const auto *view = qobject_cast<const TCartButtonView *>(ASource);
    const TCartItem2 *item = view && view->Button() ? view->Button()->CartItem() : nullptr;
    if (!item)
        return std::nullopt;
    // A command on a button becomes a command item of the playlist.
    const QString fn = item->FN();
    return QStringList{IsKnownCommand(fn) ? fn + QStringLiteral(".command") : fn};
}

std::unique_ptr<IPlaylistEditor> CreatePlaylistEditor(IPlaylistFrame &AFrame)
{
    TPlaylistEditEnv env;
    env.ScanFolder = scanWithDialog;
    env.SourceNames = CartButtonEntry;
    return std::make_unique<TPlaylistEditing>(AFrame, std::move(env));
}

} // namespace orvanta
