#pragma once

// A cart-wall tab's logic around its cart panel: rights, command carts and date placeholders before a cart
// plays, the programme's attenuation while one plays, the event-log line, files and folders dropped on the
// wall, the colour of empty cells and the commands of the cell menu. The window binds it (frames/ui).
// Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TCartButton;
class TCartItem2;
class TCartPanel;

namespace orvanta {

class TCartMachine : public QObject
{
    Q_OBJECT
public:
    explicit TCartMachine(QObject *AOwner = nullptr);
    ~TCartMachine() override;

    // The panel, 5 x 5 empty cells, every event wired.
    TCartPanel *CP() const { return FPanel; }

    // The wall changed (a cart's file was set): the owner saves the profile soon.
    std::function<void()> OnChange;
    // "Cue Bench...": opens the file in the track-editing tool.
    std::function<void(const QString &AFileName)> OnCueBench;

    // Names dropped on cell AIdx: existing local files, and the playable files of existing folders (without
    // their subfolders), fill the cells from AIdx on; several names or a folder are asked about first.
    void DropFiles(int AIdx, const QStringList &ANames);

    // The cell menu's item: the one at the panel's active cell, nullptr when there is none.
    TCartItem2 *ActiveItem() const;
    // Whether the cell menu may open (the right to change the wall, with its message).
    bool MenuAllowed() const;
    // The cell stops (its entry released) and empties; colour and volume stay.
    void ClearActive();
    void ToggleLoopActive();
    void CueBenchActive();
    void PrelistenActive();

    // The colour of an empty cell for the profile's window colour.
    static int DisabledColor();

private:
    void Play(TCartButton *AButton, QString &AFN, bool &ASkip);
    void CellStateChange(int AIdx);
    void PutFile(int ACell, const QString &AFile);

    TCartPanel *FPanel; // child, so the window finds a page's wall
};

} // namespace orvanta
