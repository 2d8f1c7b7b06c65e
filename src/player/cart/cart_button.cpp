/*
 * Runs one cart button through a 50 ms timer, the panel's other buttons and the button's own
 * playback engine, with SetState switching between normal, active and disabled. Entering active
 * calls Play, which builds and starts a stream on the Cart output. Leaving it calls StopPlayback,
 * which fades or stops the stream but keeps the engine. TimerTick watches the engine, counts the
 * remaining time and returns the button to normal when the file ends. Every engine made here stays
 * in RunningCartEngines until FreePlayer takes it out, and each view change ends with Changed.
 */
#include "player/cart/cart_button.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/items/ov_audiohelpers.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "audio/device/audio_device.h"
#include "player/cart/cart_panel.h"
#include "player/core/output_device.h"
#include "player/core/secondary_env.h"
#include "player/ov_overlay_list.h"
#include "player/overlay/ov_overlay.h"

#include <algorithm>
#include <cmath>

std::vector<TPlaybackEngine *> &RunningCartEngines()
{
    // A function-local static, so the list exists on first use whatever order other files start up
    // in.
    static std::vector<TPlaybackEngine *> engines;
    return engines;
}

TCartButton::TCartButton(TCartPanel *APanel) : FPanel(APanel)
{
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TCartButton::~TCartButton()
{
    // A wall rebuilt or closed under a playing cart: its entry goes and the programme slides back up.
    if (RefOverlay) {
        TOverlayList &list = OverlayManager ? OverlayManager->List() : OverlayList();
        list.DelFromList(RefOverlay, true);
        RefOverlay = nullptr;
        // Once the entry is gone, the main stream's volume slides to the playlist volume over the
        // profile's playlist fade-in, or 100 without a profile.
        if (TPlayback *m = EnvMainPlayer(); m && m->VolSliderStream())
            m->VolSliderStream()->StartSlider(m->StreamVolume(), list.GetPlaylistVolume(nullptr),
                                              Profile ? Profile->CPPlaylistFadeIn : 100);
    }
    FTimer.stop();
    FreePlayer();
}

void TCartButton::SetIndex(int Value)
{
    FIdx = Value;
    // Index 0 shows "1", 9 shows "0" and 10 shows "A"; from 36 on the label is empty, so no hot
    // key reaches the button.
    NumText = CartHotKeyLabel(Value);
    Q_EMIT Changed();
}

TCartItem2 *TCartButton::CartItem() const
{
    if (!FPanel || FIdx < 0 || FIdx >= FPanel->Items()->Count())
        return nullptr;
    return FPanel->Items()->Items(FIdx);
}

TCartButtonState TCartButton::State() const
{
    // An item without a file name reads as disabled whatever FState holds, so callers testing for
    // active or normal pass it over.
    if (const TCartItem2 *it = CartItem(); it && it->FN().isEmpty())
        return cbsDisabled;
    return FState;
}

void TCartButton::SetCaption(const QString &Value)
{
    FCaption = Value;
    // For example "Rock & Roll" becomes "Rock && Roll".
    NameText = QString(Value).replace(QLatin1Char('&'), QStringLiteral("&&"));
    Q_EMIT Changed();
}

void TCartButton::SetFontColor(TColor Value)
{
    FontColor = Value;
    Q_EMIT Changed();
}

bool TCartButton::Playing() const
{
    return FPlayer && FPlayer->PlaybackState() == psPlay;
}

void TCartButton::ShowLen()
{
    const TCartItem2 *it = CartItem();
    TimeText = FormatTimeTenths(it ? it->Len() : 0);
}

void TCartButton::SetState(TCartButtonState New)
{
    // Asking for active while already active is a second click: it turns into normal and so stops
    // the cart. Any other repeat of the current state does nothing.
    if (FState == cbsActive && New == cbsActive)
        New = cbsNormal;
    else if (New == FState)
        return;
    ProgressVisible = New == cbsActive;
    switch (New) {
    case cbsNormal:
        if (const TCartItem2 *it = CartItem())
            Color = it->TCartItem::GetColor();
        ChildrenEnabled = true;
        StopPlayback();
        break;
    case cbsActive:
        Color = FPanel ? FPanel->ActiveColor : 0x00FF00;
        ProgressColor = Color;
        ProgressBackColor = 0x6464FF;
        ChildrenEnabled = true;
        // Stored before playing, so that a "stopall" cart does not stop itself.
        break;
    case cbsDisabled: {
        // The default disabled colour, which the panel's OnGetColors may replace.
        TColor c = 0xD7FCFF;
        if (FPanel && FPanel->OnGetColors)
            FPanel->OnGetColors(c);
        Color = c;
        ChildrenEnabled = false;
        StopPlayback();
        break;
    }
    }
    // FState is assigned only after Play, so while Play runs this button still reports its
    // previous state, and a "stopall" loop over active buttons passes over it.
    if (New == cbsActive)
        Play();
    FState = New;
    Q_EMIT Changed();
    // Raised after FState and the view are updated.
    if (FPanel)
        FPanel->DoCellStateChange(FIdx, New);
}

void TCartButton::FreePlayer()
{
    if (!FPlayer)
        return;
    auto &run = RunningCartEngines();
    // The raw pointer leaves the running list before the engine is destroyed, so the list never
    // holds a freed engine.
    run.erase(std::remove(run.begin(), run.end(), FPlayer.get()), run.end());
    FPlayer.reset();
}

void TCartButton::Play(const QString &ATestFN)
{
    // An earlier engine, even one still fading from StopPlayback, is freed first, so a button has
    // at most one engine.
    FreePlayer();
    const TCartItem2 *item = CartItem();
    // A non-empty ATestFN plays instead of the item's file without changing the item; with no item
    // the volume below is 100.
    QString fn = !ATestFN.isEmpty() ? ATestFN : (item ? item->FN() : QString());
    bool skip = false;
    // The pseudo-file "stopall", in any letter case, sets every active button of the panel to
    // normal and plays nothing.
    if (fn.compare(QStringLiteral("stopall"), Qt::CaseInsensitive) == 0) {
        if (FPanel)
            for (int i = 0; i < FPanel->ButtonCount(); ++i)
                if (TCartButton *b = FPanel->Button(i); b->State() == cbsActive)
                    b->SetState(cbsNormal);
        skip = true;
    }
    // OnPlay may rewrite fn or set skip to refuse playing.
    if (!skip && FPanel && FPanel->OnPlay)
        FPanel->OnPlay(this, fn, skip);
    TPlayback *main = EnvMainPlayer();
    if (!skip && main) {
        InitOutputDevice(hPlaybackMixer, 0, osCart, false);
        if (hPlaybackMixer != kFailedMixer) {
            FPlayer = main->StreamManager()->NewSimpleStream(fn, hPlaybackMixer, 0);
            RunningCartEngines().push_back(FPlayer.get());
            TPlaylistEntry entry;
            entry.Filename = fn;
            // When a reader is registered it fills the entry's tag data, including the Level used
            // for the preamp's tag stage.
            if (const auto reader = orvanta::trackInfoReader())
                reader(fn, entry);
            FPlayer->ScanTrack(entry, Profile && Profile->CPGapKiller);
            // A cart started while the main player plays waits the profile's start delay.
            if (main->PlaybackState() == psPlay && Profile)
                FPlayer->SetStartDelay(Profile->CPDelayStart);
            TPreampValues *pre = FPlayer->Preamp();
            pre->SetByIndex(TPreampValues::TagLevel, entry.Level);
            pre->SetByIndex(TPreampValues::Volume, item ? item->Volume() : 100);
            pre->SetByIndex(TPreampValues::Gain, main->StreamGain());
            // A non-zero error code shows a message and frees the engine. The not-found mark stays
            // until a later successful Play or a new file name clears it.
            if (const std::uint32_t code = FPlayer->ErrorCode()) {
                NotFoundVisible = true;
                MyMessageBox(QStringLiteral("Unable to play! Error code =  %1 (%2).")
                                 .arg(code)
                                 .arg(GetAudioErrorText(int(code), true)),
                             QStringLiteral("Error"), orvanta::MB_ICONERROR);
                FreePlayer();
            } else {
                NotFoundVisible = false;
                const int fadeOut = Profile ? Profile->CPFadeOut : 400;
                if (Profile && Profile->CPFadeIn > 0)
                    FPlayer->SetTimeMark(tmFadeIn, Profile->CPFadeIn);
                const int len = FPlayer->GetPlaybackLen();
                if (!(item && item->Loop())) {
                    const int cue = FPlayer->GetTimeMark(tmCueOut);
                    // Example: length 180000, cue-out mark 2000 and fade 400 give a fade-out mark
                    // of min(178400, 2000) = 2000 and a duration of min(400, 2000) = 400. A
                    // cue-out of 0 makes both 0. Looping items get no fade marks.
                    FPlayer->SetTimeMark(tmFadeOut, std::min(len - cue + fadeOut, cue));
                    FPlayer->SetTimeMark(tmFadeOutDuration, std::min(fadeOut, cue));
                }
                FPlayer->SetLoop(item && item->Loop());
                FPlayer->Play();
                // The bar starts full; TimerTick replaces ProgressPos with the engine position
                // once that is above zero.
                ProgressMax = len;
                ProgressPos = len;
            }
        }
    }
    // The timer starts on every path. When no engine was made (skipped, no main player, no output
    // or an error), the first tick finds none and sets the button back to normal.
    FTimer.start();
    Q_EMIT Changed();
}

void TCartButton::StopPlayback()
{
    FTimer.stop();
    if (FPlayer) {
        FPlayer->SetLoop(false);
        const int fadeOut = Profile ? Profile->CPFadeOut : 400;
        // A playing engine fades over the profile's cart fade, 400 without a profile. Any other
        // state, or a fade of 0, stops it at once. The engine stays in RunningCartEngines until
        // the next Play or the destructor frees it.
        if (FPlayer->PlaybackState() == psPlay && fadeOut > 0) {
            FPlayer->SetTimeMark(tmFadeOutDuration, fadeOut);
            FPlayer->FadeOut();
        } else {
            FPlayer->Stop();
        }
    }
    // The time text goes back to the item's full length.
    ShowLen();
    Q_EMIT Changed();
}

void TCartButton::TimerTick()
{
    if (State() != cbsActive)
        return;
    const TCartItem2 *item = CartItem();
    const bool loops = item && item->Loop();
    // A looping item stays active even while its engine is not playing.
    if (!FPlayer || (FPlayer->PlaybackState() != psPlay && !loops)) {
        // SetState stops the timer through StopPlayback, so this is the last tick until the next
        // Play.
        SetState(cbsNormal);
        ShowLen();
        FreePlayer();
        Q_EMIT Changed();
        return;
    }
    // Example: length 30000 and position 12500 show the remaining 17500. The bar hides once both
    // position and remaining time are at or below zero.
    if (item && item->Len() > 0) {
        const int p = FPlayer->GetPlaybackPos();
        const int l = FPlayer->GetPlaybackLen();
        TimeText = FormatTimeTenths(l - p);
        if (p > 0)
            ProgressPos = p;
        if (p <= 0 && l - p <= 0)
            ProgressVisible = false;
        Q_EMIT Changed();
    }
}

void TCartButton::MouseUp(Qt::MouseButton AButton)
{
    // A left click toggles through SetState: normal becomes active, and active becomes normal.
    if (State() != cbsDisabled && AButton == Qt::LeftButton) {
        SetState(cbsActive);
        // Other carts are stopped after this one has started, so with OneAtATime only the clicked
        // cart keeps playing.
        if (FPanel && FPanel->OneAtATime)
            for (int i = 0; i < FPanel->ButtonCount(); ++i)
                if (TCartButton *b = FPanel->Button(i); b != this && b->State() == cbsActive)
                    b->SetState(cbsNormal);
    }
    // Every release reaches the panel and sets its active cell, including right clicks and clicks
    // on disabled buttons.
    if (FPanel)
        FPanel->DoCellClick(FIdx, AButton);
}

bool TCartButton::DropButton(TCartButton *ASource)
{
    // The owner's veto is asked before the source is even checked.
    if (FPanel && FPanel->OnButtonDragDrop) {
        bool allow = true;
        FPanel->OnButtonDragDrop(allow);
        if (!allow)
            return false;
    }
    if (!ASource || ASource == this || !ASource->CartPanel() || !FPanel)
        return false;
    TCartItem2 *src = ASource->CartItem();
    TCartItem2 *dst = CartItem();
    if (!src || !dst)
        return false;
    // Both buttons stop before the swap, so no engine keeps playing a file whose item moved to the
    // other button.
    for (TCartButton *b : {ASource, this})
        if (b->State() == cbsActive)
            b->SetState(cbsNormal);
    src->Exchange(*dst);
    return true;
}
