/*
 * Builds the pre-listen window as a view over a TPrelistenFrm state object. Clicks, slider moves
 * and check boxes are forwarded to the state's methods, and the state's Changed signal runs
 * Refresh, which copies the state back into the widgets. FState is a QPointer and is cleared when
 * the state announces Closing, so every handler checks it first. Closing the window tells the
 * state to Close. InstallPrelistenWindow registers a factory that makes, shows and places one such
 * window per state.
 */
#include "audio/ui/prelisten_form.h"

#include "audio/prelisten/prelisten.h"
#include "core/ui/com_translate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

TPrelistenForm::TPrelistenForm(TPrelistenFrm *AState, QWidget *AParent)
    : QWidget(AParent, Qt::Tool | Qt::WindowStaysOnTopHint), lbTitle(new QLabel), pbPos(new QProgressBar),
      lbTime(new QLabel), tbVolume(new QSlider(Qt::Horizontal)), lbVolume(new QLabel),
      btnStop(new QPushButton(QStringLiteral("Stop"))), btnPrev(new QPushButton(QStringLiteral("<"))),
      btnNext(new QPushButton(QStringLiteral(">"))), chNextTrack(new QCheckBox(QStringLiteral("Next track after:"))),
      edNextSec(new QSpinBox), chMutePlaylist(new QCheckBox(QStringLiteral("Mute playlist"))),
      chMuteMonitor(new QCheckBox(QStringLiteral("Mute monitor"))), FState(AState)
{
    setObjectName(QStringLiteral("PrelistenFrm"));
    // The window deletes itself once closed, whether by Stop, by the user or by the state's
    // Closing signal.
    setAttribute(Qt::WA_DeleteOnClose);
    pbPos->setRange(0, 1000);
    pbPos->setTextVisible(false);
    // The bar and the slider are filtered so that a press on the bar seeks and a right click on
    // the volume resets it.
    pbPos->installEventFilter(this);
    tbVolume->setRange(0, 200);
    tbVolume->installEventFilter(this);
    edNextSec->setRange(0, 1000);
    // Names the language file knows them by.
    for (auto [w, name] : {std::pair<QWidget *, const char *>{btnStop, "btnStop"}, {chNextTrack, "chNextTrack"},
                           {chMutePlaylist, "chMutePlaylist"}, {chMuteMonitor, "chMuteMonitor"}})
        w->setObjectName(QLatin1String(name));
    // The Tag values match the step each button passes to PrevNextClick.
    btnPrev->setProperty("Tag", -1);
    btnNext->setProperty("Tag", 1);

    auto *v = new QVBoxLayout(this);
    v->addWidget(lbTitle);
    v->addWidget(pbPos);
    auto *row = new QHBoxLayout;
    row->addWidget(lbTime);
    row->addStretch();
    row->addWidget(btnPrev);
    row->addWidget(btnStop);
    row->addWidget(btnNext);
    v->addLayout(row);
    auto *vol = new QHBoxLayout;
    vol->addWidget(tbVolume);
    vol->addWidget(lbVolume);
    v->addLayout(vol);
    auto *next = new QHBoxLayout;
    next->addWidget(chNextTrack);
    next->addWidget(edNextSec);
    auto *sec = new QLabel(QStringLiteral("sec"));
    sec->setObjectName(QStringLiteral("lbSec"));
    next->addWidget(sec);
    next->addStretch();
    v->addLayout(next);
    v->addWidget(chMutePlaylist);
    v->addWidget(chMuteMonitor);

    connect(btnStop, &QPushButton::clicked, this, [this] { close(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] {
        if (FState)
            FState->PrevNextClick(-1);
    });
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (FState)
            FState->PrevNextClick(1);
    });
    connect(tbVolume, &QSlider::valueChanged, this, [this](int V) {
        // A value equal to the state's volume is not sent again.
        if (FState && V != FState->Volume)
            FState->VolumeChange(V);
    });
    // One handler serves both the check box and the spin box, sending both values together.
    const auto nextChanged = [this] {
        if (FState)
            FState->NextAfterChange(chNextTrack->isChecked(), edNextSec->value());
    };
    connect(chNextTrack, &QCheckBox::toggled, this, nextChanged);
    connect(edNextSec, &QSpinBox::valueChanged, this, nextChanged);
    // clicked fires only for user clicks, not for setChecked in Refresh, so only the user's choice
    // reaches the state.
    connect(chMutePlaylist, &QCheckBox::clicked, this, [this](bool B) {
        if (FState)
            FState->MutePlaylistClick(B);
    });
    connect(chMuteMonitor, &QCheckBox::clicked, this, [this](bool B) {
        if (FState)
            FState->MuteMonitorClick(B);
    });
    connect(AState, &TPrelistenFrm::Changed, this, [this] { Refresh(); });
    // The pointer is cleared before close(), so closeEvent does not call Close on a state that is
    // already closing.
    connect(AState, &TPrelistenFrm::Closing, this, [this] {
        FState = nullptr;
        close();
    });
    // The widgets are filled from the state before the captions are translated.
    Refresh();
    TranslateCaptions(this, QStringLiteral("Prelisten.Captions"), false);
}

void TPrelistenForm::Refresh()
{
    if (!FState)
        return;
    const TPrelistenFrm &s = *FState;
    setWindowTitle(s.Caption);
    lbTitle->setText(s.TitleText);
    pbPos->setValue(s.Progress);
    lbTime->setText(s.TimeText);
    {
        // The blockers keep the copied values from firing the handlers back into the state, and
        // only for this scope.
        const QSignalBlocker b1(tbVolume), b2(chNextTrack), b3(edNextSec), b4(chMutePlaylist), b5(chMuteMonitor);
        tbVolume->setValue(s.Volume);
        chNextTrack->setChecked(s.NextAfterChecked);
        edNextSec->setValue(s.NextAfterSec);
        chMutePlaylist->setChecked(s.MutePlaylistChecked);
        chMuteMonitor->setChecked(s.MuteMonitorChecked);
    }
    lbVolume->setText(QString::number(s.Volume));
    // The previous and next buttons and the next-track controls share one visibility flag.
    for (QWidget *w : {static_cast<QWidget *>(btnPrev), static_cast<QWidget *>(btnNext),
                       static_cast<QWidget *>(chNextTrack), static_cast<QWidget *>(edNextSec)})
        w->setVisible(s.PrevNextVisible);
    chMutePlaylist->setVisible(s.MutePlaylistVisible);
    chMutePlaylist->setEnabled(s.MutePlaylistEnabled);
    chMuteMonitor->setVisible(s.MuteMonitorVisible);
    chMuteMonitor->setEnabled(s.MuteMonitorEnabled);
}

bool TPrelistenForm::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (FState && AEvent->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(AEvent);
        if (AObject == pbPos)
            FState->ProgressMouseDown(int(m->position().x()), pbPos->width());
        else if (AObject == tbVolume && m->button() == Qt::RightButton) {
            // Setting the value goes through valueChanged, so the state hears of the reset.
            // Returning true eats the press, so the slider does not also jump to the pointer.
            tbVolume->setValue(100);
            return true;
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}

void TPrelistenForm::moveEvent(QMoveEvent *AEvent)
{
    if (FState) {
        // The position is saved in the state, and the factory places the next window there.
        FState->Left = x();
        FState->Top = y();
    }
    QWidget::moveEvent(AEvent);
}

void TPrelistenForm::closeEvent(QCloseEvent *AEvent)
{
    // Closing the window tells the state so that it can end the pre-listen.
    if (FState)
        FState->Close();
    QWidget::closeEvent(AEvent);
}

void InstallPrelistenWindow()
{
    // The factory runs once per state and makes a new window each time.
    SetPrelistenViewFactory([](TPrelistenFrm *AState) {
        auto *w = new TPrelistenForm(AState);
        w->show();
        // The state learns that its window is visible before the window is moved.
        AState->Shown();
        // Where the last window was closed, once there was one.
        if (AState->Left > 0 || AState->Top > 0)
            w->move(AState->Left, AState->Top);
    });
}
