// The main window's keys: the application-wide key filter that gives the window every key of its widgets
// first, the hot keys, and the jingle buttons and digits.

#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_onair_panel.h"

#include "audio/device/audio_devlists.h"
#include "audio/playback/audio_playback.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "controls/qv_smart_tabs.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_lists.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "services/frames/cart_wall_pages.h"
#include "services/frames/playlist_frame.h"
#include "core/settings/hot_keys.h"
#include "mainwindow/ui/frm_jinlist.h"
#include "mainwindow/ui/greyed_hints.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "player/core/player_globals.h"
#include "player/overlay/fr_overlay.h"
#include "player/overlay/ov_overlay.h"
#include "services/remote/uac.h"
#include "services/settingsui/settings_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>


// Gives the main window every key of its widgets before the widget (the form's key preview).
class TOnAirKeyFilter : public QObject
{
public:
    // The filter is installed on the whole application, so it sees key events bound for every
    // widget. It is parented to the form, so the form's destruction runs the destructor, which
    // uninstalls it.
    explicit TOnAirKeyFilter(TForm1 *AForm) : QObject(AForm), FForm(AForm) { qApp->installEventFilter(this); }
    ~TOnAirKeyFilter() override { qApp->removeEventFilter(this); }

protected:
    // Press and release events of the form's window, or of a window that PreviewsKeysOf accepts,
    // reach the form's handlers once each. Returning true consumes the key; returning false lets
    // the widget have it as usual.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        const QEvent::Type t = AEvent->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        auto *w = qobject_cast<QWidget *>(AWatched);
        QWidget *win = w ? w->window() : nullptr;
        // Keys of other top-level windows pass untouched unless the form's PreviewsKeysOf callback
        // is set and claims that window.
        if (!win || (win != FForm && !(FForm->PreviewsKeysOf && FForm->PreviewsKeysOf(win))))
            return false;
        // A key goes to the focus widget first and then up its parents: only the first delivery counts.
        QWidget *focus = QApplication::focusWidget();
        // Qt hands an unhandled key to the focus widget and then to each parent. For example, with
        // a line edit focused in the form, only the edit's delivery gets through; the parents'
        // deliveries fail this test. With no focus in the window, the window itself is the first
        // target.
        if (w != (focus && focus->window() == win ? focus : win))
            return false;
        auto *ke = static_cast<QKeyEvent *>(AEvent);
        // Keypad and Meta flags are dropped, so FormKeyDown's exact tests such as AShift ==
        // Qt::AltModifier hold for Alt pressed with a keypad key.
        const Qt::KeyboardModifiers mods =
            ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // A Qt key with no virtual-key mapping becomes 0, which FormKeyDown matches to nothing.
        const int vkey = VirtualKeyFromQt(ke->key(), ke->modifiers().testFlag(Qt::KeypadModifier)).value_or(0);
        if (t == QEvent::KeyRelease) {
            // Releases are reported but never consumed, so the focus widget still sees every
            // release.
            FForm->FormKeyUp(vkey, mods, ke->isAutoRepeat());
            return false;
        }
        int key = vkey;
        FForm->FormKeyDown(key, mods);
        // FormKeyDown consumes a key by setting KeyHandled, by clearing the key to 0 or by setting
        // 0xFFFF. Alt+Left, for example, comes back as 0 and is eaten. The vkey test keeps an
        // unmapped key, which starts and stays 0, from looking handled. The flag is reset so the
        // next key starts clear.
        if (FForm->KeyHandled || (vkey != 0 && (key == 0 || key == 0xFFFF))) {
            FForm->KeyHandled = false;
            return true;
        }
        const QString text = ke->text();
        // Only a single typed character without Ctrl or Alt can be a jingle digit, so Ctrl+1 never
        // plays one.
        if (text.size() == 1 && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar c = text.at(0);
            FForm->FormKeyPress(c);
            // FormKeyPress nulls the character when it used it, and the widget then must not also
            // type it.
            if (c.isNull())
                return true;
        }
        return false;
    }

private:
    // Not owned: the form is this filter's parent.
    TForm1 *FForm;
};

// The hidden broadcast button, the ten jingle buttons with their menu twins, the menu's Assign
// item and the View toggle all exist before CheckJingles runs. CheckJingles reads tbjAction, jin,
// ToolButton25 and Jinglebuttons1 without null checks.
void TForm1::BuildJingles()
{
    ToolBar1 = addToolBar(QStringLiteral("Tools"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    tbBroadcastOn = new QToolButton(ToolBar1);
    tbBroadcastOn->setObjectName(QStringLiteral("tbBroadcastOn"));
    tbBroadcastOn->setText(QStringLiteral("On Air"));
    tbBroadcastOn->setCheckable(true);
    // Hidden on the bar and as a widget; Ctrl+E in FormKeyDown still clicks it.
    ToolBar1->addWidget(tbBroadcastOn)->setVisible(false);
    tbBroadcastOn->setVisible(false);
    ToolBar1->addSeparator();
    mnJingles = new QMenu(QStringLiteral("Jingles"), this);
    mnJingles->setObjectName(QStringLiteral("Jingles1"));
    for (int i = 0; i < 10; ++i) {
        tbj[i] = new QToolButton(ToolBar1);
        tbj[i]->setObjectName(QStringLiteral("tbj%1").arg(i + 1));
        // Labels follow the digit row: slots 0 to 8 show 1 to 9, and slot 9 shows (9 + 1) % 10 =
        // 0.
        tbj[i]->setText(QString::number((i + 1) % 10));
        tbj[i]->setProperty("Tag", i);
        tbj[i]->setAutoRaise(true);
        // A widget on a tool bar is shown and hidden through its action, which CheckJingles
        // toggles.
        tbjAction[i] = ToolBar1->addWidget(tbj[i]);
        connect(tbj[i], &QToolButton::clicked, this, [this, i] { PlayJingl(i); });
        jin[i] = mnJingles->addAction(QString::number((i + 1) % 10));
        mnJingles->setToolTipsVisible(true);
        jin[i]->setObjectName(QStringLiteral("jin%1").arg(i + 1));
        jin[i]->setProperty("Tag", i);
        connect(jin[i], &QAction::triggered, this, [this, i] { PlayJingl(i); });
    }
    ToolButton25 = ToolBar1->addSeparator();
    mnJingles->addSeparator();
    N30 = mnJingles->addAction(QStringLiteral("Assign..."));
    N30->setObjectName(QStringLiteral("N30"));
    connect(N30, &QAction::triggered, this, [this] { ShowJingleListWindow(this, [this] { CheckJingles(); }); });
    // Inserted before the bar's second top-level menu. With fewer than two menus, value(1) is null
    // and the menu is appended.
    menuBar()->insertMenu(menuBar()->actions().value(1), mnJingles);
    Jinglebuttons1 = new QAction(QStringLiteral("Jingle buttons"), this);
    Jinglebuttons1->setObjectName(QStringLiteral("Jinglebuttons1"));
    Jinglebuttons1->setCheckable(true);
    Jinglebuttons1->setChecked(true);
    // Matched by exact text, so this must run while the View menu still has its untranslated
    // caption.
    for (QAction *a : menuBar()->actions())
        if (a->menu() && a->text() == QLatin1String("View")) {
            QMenu *bar = a->menu()->addMenu(QStringLiteral("Tool bar"));
            bar->addAction(Jinglebuttons1);
        }
    // The choice is stored in the profile when one is loaded, then CheckJingles shows or hides the
    // buttons to match.
    connect(Jinglebuttons1, &QAction::triggered, this, [this](bool AOn) {
        if (Profile)
            Profile->ToolbarJingleButtons = AOn;
        CheckJingles();
    });
    FKeyFilter = new TOnAirKeyFilter(this);
    CheckJingles();
}

QList<int> TForm1::HotKeyValues() const
{
    // Values come in the profile's order, and the Match functions read the key roles from that
    // order. There is no profile at startup, so the list is empty.
    QList<int> keys;
    if (!Profile)
        return keys;
    for (int i = 0; i < Profile->HotKeys->Count(); ++i)
        keys << Profile->HotKeys->Items(i)->Value;
    return keys;
}

bool TForm1::GetInWebBrowser() const
{
    // The web tabs come with the playlist pages; until then no tab is one.
    return false;
}

bool TForm1::HotKeyIsBlocked(int AKey) const
{
    // Function keys stay hot keys even while the user types in a field.
    if (AKey >= vk::F1 && AKey <= vk::F12)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // A read-only line edit does not block, so hot keys work while one has focus.
    if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && !edit->isReadOnly())
        return true;
    if (GetInWebBrowser() || qobject_cast<QComboBox *>(focus) || qobject_cast<QTextEdit *>(focus)
        || qobject_cast<QPlainTextEdit *>(focus))
        return true;
    // The playlist view is no list box: Space pauses there.
    if (AKey == vk::Space) {
        // On buttons and list widgets Space keeps its own meaning and does not pause.
        if (qobject_cast<QAbstractButton *>(focus) || qobject_cast<TMzButton *>(focus)
            || qobject_cast<TMzButton2 *>(focus) || qobject_cast<QListWidget *>(focus))
            return true;
    }
    return false;
}

// AKey is in and out. Clearing it to 0 stops this routine and makes the filter consume the key.
// 0xFFFF is consumed too, but the later steps still run and get no real key. The modifier tests
// are exact, so Alt+Shift+Home matches none of the Alt branches.
void TForm1::FormKeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    KeyHandled = false;
    const bool alt = AShift == Qt::AltModifier;
    const bool ctrl = AShift == Qt::ControlModifier;
    const bool ctrlShift = AShift == (Qt::ControlModifier | Qt::ShiftModifier);
    if (alt && AKey == vk::Home) {
        // AKey is left as it was, so Alt+Home goes on to the later steps and is not consumed here.
        OnAir->NPBar->Click();
    } else if (alt && AKey == vk::Left) {
        OnAir->lbLastPlayed->Click();
        AKey = 0;
    } else if (alt && AKey == vk::Right) {
        OnAir->lNextTrack->Click();
        AKey = 0;
    }
    if (ctrlShift && AKey == 'M') {
        Transport->Sidechaincompressor1->trigger();
        AKey = 0;
    }
    // Ctrl moves to the next tab and Ctrl+Shift to the previous one, wrapping. For example, with 3
    // tabs and the first active, Ctrl gives 1 and Ctrl+Shift gives (0 + 3 - 1) % 3 = 2. Adding n
    // keeps the operand non-negative, and the Count() > 0 test rules out a modulo by zero.
    if ((ctrl || ctrlShift) && AKey == vk::Tab && qvSmartTabs1->Count() > 0) {
        const int n = qvSmartTabs1->Count();
        const int i = qvSmartTabs1->ActiveTab();
        qvSmartTabs1->SetActiveTab(ctrl ? (i + 1) % n : (i + n - 1) % n);
    }
    if (ctrl && AKey == vk::F4) {
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->ToggleDebugWindow(this, MainPlayer);
        activateWindow();
        raise();
        // Consumed, yet it skips the menu-shortcut check below.
        AKey = 0xFFFF;
    }
    if (ctrl && AKey == 'E') {
        tbBroadcastOn->click();
        return;
    }
    // A cart hot key clears AKey, and this routine then ends.
    orvanta::DispatchCartHotKey(AKey, AShift);
    if (AKey == 0)
        return;
    // A key combination that equals the shortcut of an item in a top-level menu is left for the
    // menu to run. Deeper submenus are not searched.
    if (AKey != 0xFFFF) {
        const std::optional<int> qtKey = QtKeyFromVirtualKey(AKey);
        const QKeySequence pressed(qtKey ? QKeyCombination(AShift, Qt::Key(*qtKey)) : QKeyCombination());
        for (QAction *top : menuBar()->actions())
            if (top->menu())
                for (QAction *item : top->menu()->actions())
                    if (!item->shortcut().isEmpty() && item->shortcut() == pressed)
                        return;
    }
    if (HotKeyIsBlocked(AKey))
        return;
    if (Profile)
        Profile->PadHotKeys();
    // Hot keys work only without modifiers and only with a loaded profile; PadHotKeys runs before
    // HotKeyValues reads the list.
    if (AShift != Qt::NoModifier || AKey == 0 || !Profile)
        return;
    const QList<int> hk = HotKeyValues();
    // The transport match and the second match below both see the same key, so one key can trigger
    // an action from each switch.
    switch (MatchTransportKey(hk, AKey, Profile->btnRepeat)) {
    case tkVolDown:
        // Volume moves in steps of 10 through StepSlider.
        Transport->tbVol->SetPosition(StepSlider(Transport->tbVol->Position(), -10));
        break;
    case tkVolUp:
        Transport->tbVol->SetPosition(StepSlider(Transport->tbVol->Position(), 10));
        break;
    case tkPlay:
        Transport->SpeedButton2->Click();
        break;
    case tkStop:
        Transport->SpeedButton4->Click();
        break;
    case tkNext:
        Transport->SpeedButton8->Click();
        break;
    case tkRepeat:
        if (UACHasPerm(ucPlayback, false)) {
            // Toggling the down state, clicking and then calling the mouse-up handler replays a
            // mouse click. This needs playback permission.
            Transport->btRepeat->SetDown(!Transport->btRepeat->Down());
            Transport->btRepeat->Click();
            Transport->btBreakMouseUp(Transport->btRepeat, Qt::LeftButton);
        }
        break;
    case tkPause:
        Transport->SpeedButton3->Click();
        break;
    case tkNone:
        break;
    }
    // Break is offered only when the profile enables its button and the user has playback
    // permission.
    switch (MatchSecondKey(hk, AKey, Profile->btnBreak && UACHasPerm(ucPlayback, false))) {
    case skBreak:
        Transport->btBreak->SetDown(!Transport->btBreak->Down());
        Transport->btBreak->Click();
        Transport->btBreakMouseUp(Transport->btBreak, Qt::LeftButton);
        break;
    case skMuteMonitor:
        Transport->btMute->setChecked(!Transport->btMute->isChecked());
        Transport->btMuteClick();
        break;
    case skMic:
        // With push-to-talk, a press sets the button up and clicks it. The real release in
        // FormKeyUp sets it down and clicks again.
        if (Profile->MicPushToTalk)
            Transport->MicBtn->SetDown(false);
        Transport->MicBtnClick();
        break;
    case skFocusPlaylist:
        // The current playlist index is written back before the view takes focus.
        if (PlaybackControl) {
            PlaybackControl->SetPlaylistIdx(PlaybackControl->CurPlaylistIdx());
            if (lvPlaylist)
                lvPlaylist->setFocus();
        }
        break;
    case skInsertStop:
        if (PlaybackControl && PlaybackControl->PlaylistFr())
            PlaybackControl->PlaylistFr()->RunMenuCommand(QStringLiteral("Insert stop"));
        break;
    case skMoveUnderPlaying:
        if (PlaybackControl && PlaybackControl->PlaylistFr())
            PlaybackControl->PlaylistFr()->RunMenuCommand(QStringLiteral("Move under playing track"));
        break;
    case skNotes:
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->ToggleNotesWindow();
        break;
    case skNone:
        break;
    }
    // KeyHandled tells the filter to consume an enabled hot key, so the focus widget never sees
    // it.
    if (IsEnabledHotKey(hk, AKey))
        KeyHandled = true;
}

void TForm1::FormKeyUp(int AKey, Qt::KeyboardModifiers AShift, bool AAutoRepeat)
{
    // A held key repeats as release and press pairs: only the real release lets go of the microphone.
    if (AAutoRepeat || HotKeyIsBlocked(AKey) || AShift != Qt::NoModifier || !Profile)
        return;
    // Push-to-talk ends on the release of the microphone hot key.
    if (HotKeyIs(HotKeyValues(), hkMic, AKey) && Profile->MicPushToTalk) {
        Transport->MicBtn->SetDown(true);
        Transport->MicBtnClick();
    }
}

void TForm1::FormKeyPress(QChar &AKey)
{
    // A key already taken by the down handler is swallowed here as well. Clearing the flag limits
    // it to one key.
    if (KeyHandled) {
        KeyHandled = false;
        AKey = QChar();
        return;
    }
    // Characters that map to no jingle slot pass through untouched.
    const std::optional<int> slot = JingleSlotForChar(AKey);
    if (!slot)
        return;
    QWidget *focus = QApplication::focusWidget();
    // Typing a digit into an editable field stays typing. Read-only editors and other widgets play
    // the jingle.
    if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && !edit->isReadOnly())
        return;
    if (auto *text = qobject_cast<QTextEdit *>(focus); text && !text->isReadOnly())
        return;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus); plain && !plain->isReadOnly())
        return;
    if (qobject_cast<QComboBox *>(focus))
        return;
    PlayJingl(*slot);
    // The null character tells the filter to consume the key.
    AKey = QChar();
}

void TForm1::PlayJingl(int AIndex)
{
    // Refreshes the buttons and menu, for example after a jingle file has vanished.
    CheckJingles();
    // A slot beyond the profile's jingle list, or an empty path, does nothing.
    if (!Profile || AIndex < 0 || AIndex >= Profile->Jingles->Count())
        return;
    const QString file = Profile->Jingles->Items(AIndex)->Value;
    if (file.isEmpty() || !OverlayManager)
        return;
    // A jingle already playing with a frame is stopped instead, so a second press toggles it. A
    // playing item without a frame gets a new window.
    if (TOverlayItem *playing = OverlayManager->CheckIsPlaying(file))
        if (TOverlayPlaybackFr *frame = OverlayManager->FrameOf(playing)) {
            frame->StopOverlayPlayer();
            return;
        }
    // Starts with the profile's jingle volume and fade time.
    OverlayManager->NewPlaybackWnd(file, QStringLiteral("Jingle"), Profile->JVol, Profile->ScheduleFadeTime, stJingle, -1);
}

// Each of the 10 slots is refreshed from the profile. Slots past the list's end count as empty. A
// button shows only when its file exists and the profile wants jingle buttons.
void TForm1::CheckJingles()
{
    bool anyShown = false;
    for (int i = 0; i < 10; ++i) {
        // A path with no file still gets a hint; only the existence test drops the button.
        const QString j = Profile && i < Profile->Jingles->Count() ? Profile->Jingles->Items(i)->Value : QString();
        const bool exists = !j.isEmpty() && QFileInfo::exists(j);
        const bool shown = exists && Profile && Profile->ToolbarJingleButtons;
        tbjAction[i]->setVisible(shown);
        anyShown = anyShown || shown;
        QString hint;
        if (!j.isEmpty()) {
            // The hint is built from the format loaded by TranslateForm, the slot number counted
            // from 1, the title and the duration.
            const qint64 ms = GetTrackDuration(j);
            hint = JingleHint(JingleHintFormat, i + 1, JingleDescription(GetTitleFromFileName(j), ms));
        }
        tbj[i]->setToolTip(hint);
        jin[i]->setText(JingleMenuCaption(i, j));
        jin[i]->setEnabled(exists);
        jin[i]->setToolTip(hint);
        jin[i]->setStatusTip(QString());
        // A disabled item's greyed hint tells apart an empty slot from a file that is missing.
        if (!exists)
            orvanta::lang::SetEnabledOrHint(jin[i], false, j.isEmpty() ? orvanta::lang::TGreyedHint::NoJingle
                                                                         : orvanta::lang::TGreyedHint::JingleMissing);
    }
    // With no button shown, the trailing separator is hidden too.
    ToolButton25->setVisible(anyShown);
    if (Profile)
        Jinglebuttons1->setChecked(Profile->ToolbarJingleButtons);
}
