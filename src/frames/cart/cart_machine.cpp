/*
 * Wraps one TCartPanel with the tab's rules. The constructor wires the panel's callbacks to Play,
 * CellStateChange, DropFiles and OnChange. Play vets a cart before it starts: it turns command
 * carts into player actions and skips them. CellStateChange then holds or releases the button's
 * attenuation entry (RefOverlay) and writes the event-log line. The cell-menu methods act on the
 * item at the panel's active cell. The destructor unhooks callbacks before freeing the panel.
 */
#include "frames/cart/cart_machine.h"

#include "audio/device/audio_devlists.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/prelisten/prelisten.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_font.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_color.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/cart/playlist_attenuation.h"
#include "player/cart/cart_panel.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"

#include <QFileInfo>

#include <stdexcept>

namespace orvanta {

TCartMachine::TCartMachine(QObject *AOwner) : QObject(AOwner), FPanel(new TCartPanel(this))
{
    FPanel->HandleNeeded();
    FPanel->OnDropFiles = [this](TCartPanel *, int AIdx, const QStringList &ANames) { DropFiles(AIdx, ANames); };
    FPanel->OnButtonDragDrop = [](bool &AAllow) { AAllow = UACHasPerm(ucCartWall, true); };
    FPanel->OnGetColors = [](TColor &AColor) { AColor = TColor(DisabledColor()); };
    // The wall starts as a 5 x 5 grid of empty cells.
    FPanel->SetSize(5, 5);
    FPanel->OnCellStateChange = [this](TCartPanel *, int AIdx, TCartButtonState) { CellStateChange(AIdx); };
    FPanel->OnPlay = [this](TCartButton *AButton, QString &AFN, bool &ASkip) { Play(AButton, AFN, ASkip); };
    FPanel->OnCartPanelChange = [this](TCartPanel *) {
        if (OnChange)
            OnChange();
    };
    // Without a profile the panel gets no wall font.
    FPanel->CartWallFont = Profile ? Profile->CartWallFont : nullptr;
}

TCartMachine::~TCartMachine()
{
    // The buttons release their entries as they go; nothing may call back into this half-destroyed object.
    FPanel->OnCellStateChange = nullptr;
    FPanel->OnCartPanelChange = nullptr;
    delete FPanel;
}

int TCartMachine::DisabledColor()
{
    const TColor window = Profile ? Profile->WindowColor : 0xE1E1E1;
    // A dark window (luminance below 100) picks one fixed colour and a light one the other.
    // Without a profile the default window colour 0xE1E1E1 decides, which gives the light-window
    // colour.
    return GetColorLuminance(window) < 100 ? 0x625A4B : 0xD7FCFF;
}

void TCartMachine::Play(TCartButton *, QString &AFN, bool &ASkip)
{
    // Without the playback right the cart is skipped and nothing starts.
    if (!UACHasPerm(ucPlayback, true)) {
        ASkip = true;
        return;
    }
    // AFN is a reference, so the panel plays the name with its date placeholders expanded; URLs
    // are left as they are.
    if (!IsURL(AFN))
        AFN = ExpandDateMacros(AFN, false, false);
    // A command cart runs through dmPlayer and is always skipped, so it starts no engine and
    // CellStateChange later finds it not playing.
    if (const TCommand cmd = ParseCommand(AFN, coCart); cmd.IsCommand()) {
        // A refused or failed command is told, as it is for playlist items.
        if (dmPlayer)
            if (const TScheduleCmdRes res = dmPlayer->Exec(cmd); !res.ErrMsg.isEmpty())
                ReportPlaybackSafe(res.ErrMsg);
        ASkip = true;
    }
}

void TCartMachine::CellStateChange(int AIdx)
{
    // Indexes outside the panel's buttons are ignored.
    if (AIdx < 0 || AIdx >= FPanel->ButtonCount())
        return;
    TCartButton *b = FPanel->Button(AIdx);
    // Any state other than active gives the entry back; releasing an empty slot does nothing.
    if (b->State() != cbsActive) {
        ReleasePlaylistVolume(b->RefOverlay);
        return;
    }
    // A cart that started no engine (a command, a refusal, a failed start) holds no entry.
    if (b->Playing())
        HoldPlaylistVolume(b->RefOverlay, Profile ? Profile->CPPlaylistVol : 100);
    else
        ReleasePlaylistVolume(b->RefOverlay);
    // The log line is written only for an active cart that has an item, after its volume step.
    // With CPPlaylistVol 40 the programme slides to 40 % while this cart plays.
    if (const TCartItem2 *it = b->CartItem())
        WriteLog(QStringLiteral("Cart: %1 (%2)").arg(it->Title(), it->FN()), rtNone);
}

void TCartMachine::DropFiles(int AIdx, const QStringList &ANames)
{
    // Nothing happens for an empty drop or without the right to change the wall.
    if (ANames.isEmpty() || !UACHasPerm(ucCartWall, true))
        return;
    // Only several names or a single folder are asked about; one file goes straight into its cell.
    if ((ANames.size() > 1 || QFileInfo(ANames.first()).isDir())
        && MyMessageBox(QStringLiteral("Add multiple files?"), QStringLiteral("Cart wall"),
                        MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // n counts the cells filled across all names, so a folder's files and later names continue in
    // the cells that follow. Dropping a.mp3 and a folder with two playable files on cell 3 fills
    // cells 3, 4 and 5.
    int n = 0;
    for (const QString &name : ANames) {
        const QFileInfo fi(name);
        if (fi.isFile()) {
            PutFile(AIdx + n++, fi.absoluteFilePath());
        } else if (fi.isDir()) {
            // The false argument leaves subfolders out; the filter passes the suffix with a
            // leading dot to IsPlayableExt.
            const QStringList files = GetFilesInFolder(fi.absoluteFilePath(), false, [](const QString &AFile) {
                return IsPlayableExt(QLatin1Char('.') + QFileInfo(AFile).suffix());
            });
            for (const QString &f : files)
                PutFile(AIdx + n++, f);
        }
    }
}

void TCartMachine::PutFile(int ACell, const QString &AFile)
{
    // Cells past the end are ignored, so files beyond the last cell are dropped without a message.
    if (ACell < 0 || ACell >= FPanel->Items()->Count())
        return;
    TCartItem2 *it = FPanel->Items()->Items(ACell);
    it->SetFN(AFile);
    it->SetTitle(GetTitleFromFileName(AFile));
    // The duration is cut to int for the item's length.
    it->SetLen(int(GetTrackDuration(AFile)));
}

TCartItem2 *TCartMachine::ActiveItem() const
{
    const int i = FPanel->ActiveCellIdx();
    return i >= 0 && i < FPanel->Items()->Count() ? FPanel->Items()->Items(i) : nullptr;
}

bool TCartMachine::MenuAllowed() const
{
    return UACHasPerm(ucCartWall, true);
}

void TCartMachine::ClearActive()
{
    TCartItem2 *it = ActiveItem();
    if (!it)
        return;
    // A playing cart is set back to normal before its file is cleared.
    if (TCartButton *b = it->FBtn; b && b->State() == cbsActive)
        b->SetState(cbsNormal);
    // The font colour goes back to the wall font's colour, 0 without a profile; loop and length
    // are reset with it.
    it->SetFontColor(Profile ? Profile->CartWallFont->Color : 0);
    it->SetFN(QString());
    it->SetTitle(QString());
    it->SetLen(0);
    it->SetLoop(false);
}

void TCartMachine::ToggleLoopActive()
{
    if (TCartItem2 *it = ActiveItem())
        it->SetLoop(!it->Loop());
}

void TCartMachine::CueBenchActive()
{
    TCartItem2 *it = ActiveItem();
    // It needs the edit right and a file in the cell; the owner's callback opens the tool.
    if (!it || !UACHasPerm(ucEditPlaylist, true) || it->FN().isEmpty())
        return;
    if (OnCueBench)
        OnCueBench(it->FN());
}

void TCartMachine::PrelistenActive()
{
    const TCartItem2 *it = ActiveItem();
    if (!it)
        return;
    // A runtime_error from the prelisten window becomes an error box instead of leaving the menu
    // handler.
    try {
        ShowPrelisten(it->FN(), nullptr);
    } catch (const std::runtime_error &e) {
        MyMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), MB_ICONERROR);
    }
}

} // namespace orvanta
