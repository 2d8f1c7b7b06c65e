#pragma once

// One cart of the cart wall: it shows its item (title, length, hot-key label, colours) and plays the item's
// file through a playback engine of its own on the Cart output. A click starts it and a second click stops
// it with the profile's cart fade; at the end of the file it returns to normal unless the item loops. While
// it plays it shows the active colour, the remaining time and a progress bar. This is the button's logic and
// view state; its window mirrors the state and passes mouse and drag input in. Main thread only.

#include "core/items/basetype.h"
#include "core/settings/com_colors.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class TCartItem2;
class TCartPanel;
class TOverlayItem;
class TPlaybackEngine;

enum TCartButtonState { cbsNormal, cbsActive, cbsDisabled };

// Running cart engines (not owned); the main window sets their Gain stage when the master gain changes.
std::vector<TPlaybackEngine *> &RunningCartEngines();

class TCartButton : public QObject
{
    Q_OBJECT
public:
    explicit TCartButton(TCartPanel *APanel);
    ~TCartButton() override;

    int Idx() const { return FIdx; }
    void SetIndex(int Value);
    TCartButtonState State() const;
    void SetState(TCartButtonState New);
    TCartItem2 *CartItem() const;
    TCartPanel *CartPanel() const { return FPanel; }
    void SetCaption(const QString &Value);
    QString Caption() const { return FCaption; }
    void SetFontColor(TColor Value);
    bool Playing() const;
    TPlaybackEngine *Player() const { return FPlayer.get(); }

    void Play(const QString &ATestFN = QString());
    void StopPlayback();
    void TimerTick();
    void FreePlayer();
    // The mouse button was released over the button (not while dragging): the left one toggles play.
    void MouseUp(Qt::MouseButton AButton);
    // Another cart button was dropped here: both stop and exchange their items. False when refused.
    bool DropButton(TCartButton *ASource);

    // View state.
    TColor Color = 0;
    TColor ProgressColor = 0;
    TColor ProgressBackColor = 0;
    bool ChildrenEnabled = true;
    bool ProgressVisible = false;
    int ProgressMax = 0;
    int ProgressPos = 0;
    bool NotFoundVisible = false;
    QString NumText;
    QString TimeText = QStringLiteral("00:00");
    QString NameText; // the caption with every "&" doubled
    TColor FontColor = 0;

    std::uint32_t hPlaybackMixer = 0;
    QTimer FTimer;
    TOverlayItem *RefOverlay = nullptr; // set and cleared by the owner

Q_SIGNALS:
    void Changed();

private:
    void ShowLen();

    TCartPanel *FPanel;
    int FIdx = 0;
    TCartButtonState FState = cbsNormal;
    QString FCaption;
    std::unique_ptr<TPlaybackEngine> FPlayer;
};
