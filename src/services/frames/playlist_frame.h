#pragma once

// A playlist frame as the player core sees it. Its tree rows are the playlist's items in order, so a row is
// an item index. Main thread only.

#include <QString>
#include <QVector>

#include <functional>

class TPlaylist;
struct TFXParams;

class IPlaylistFrame
{
public:
    using TFrameEvent = std::function<void(IPlaylistFrame *ASender)>;

    virtual ~IPlaylistFrame();

    virtual TPlaylist *Playlist() const = 0;
    // -1 when no row has the focus.
    virtual int FocusedRow() const = 0;
    virtual QVector<int> SelectedRows() const = 0;
    // Clears the selection; ARow becomes the only selected row and gets the focus.
    virtual void SelectOnly(int ARow) = 0;
    // Adds ARow to the selection and gives it the focus; a frame with one selected row at most selects it only.
    virtual void AddToSelection(int ARow) { SelectOnly(ARow); }
    // ARows become the selection at once; AFocused (-1: the last of ARows) gets the focus.
    virtual void SelectRows(const QVector<int> &ARows, int AFocused);
    // Scrolls ARow into view, centred vertically.
    virtual void ScrollIntoView(int ARow) = 0;
    // The focused row becomes the playlist's current track.
    virtual void SetCurrentTrack() = 0;
    // A command of the frame's pop-up menu by its caption ("Prelisten", "Cue Bench...").
    virtual void RunMenuCommand(const QString &ACaption) = 0;
    virtual void RepaintTree() = 0;
    // Writes the playlist as UTF-8 M3U with its state file; false when it could not be written.
    virtual bool SavePlaylist(const QString &AFileName) = 0;
    // Replaces the playlist by the file's items (no state, no report, no direct input); the item count, or
    // -1 when the file cannot be loaded.
    virtual int LoadFromPlaylist(const QString &AFileName, bool AShuffle) = 0;

    // Set by the main player controller for frames it registered.
    TFrameEvent OnPlaylistDoubleClick;
    TFrameEvent OnSelectionChange;
    TFrameEvent OnColumnsChange;
    TFrameEvent OnPlayColumnClick;
};

// An auxiliary player frame: the player core applies the shared automatic-gain parameters to each.
class IAuxPlayer
{
public:
    virtual ~IAuxPlayer();
    virtual void UpdateAutoAmp(const TFXParams &AParams) = 0;
    // The transport takes the main window's button style; AAlignOnly only places the buttons again.
    virtual void LoadButtonStyles(bool AAlignOnly) = 0;
};

namespace orvanta {
// The auxiliary players alive, in the order they registered (each unregisters before it goes).
void RegisterAuxPlayer(IAuxPlayer *APlayer);
void UnregisterAuxPlayer(IAuxPlayer *APlayer);
const QVector<IAuxPlayer *> &AuxPlayers();
} // namespace orvanta
