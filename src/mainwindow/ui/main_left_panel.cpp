// The main window's effects panel (the left panel's level meter and gain) and the on-air timers; the
// transport row is TMainTransport's.

#include "mainwindow/ui/plmain.h"

#include "mainwindow/ui/main_transport.h"

#include "audio/playback/audio_playback.h"
#include "controls/bar.h"
#include "controls/mz_level_graph.h"
#include "mainwindow/onair/time_texts.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/overlay/ov_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

void TForm1::BuildDSPPanel()
{
    auto *v = new QVBoxLayout(pnDSP);
    v->setContentsMargins(2, 2, 2, 2);
    MzLevelGraph21 = new TMzLevelGraph2(pnDSP);
    MzLevelGraph21->setObjectName(QStringLiteral("MzLevelGraph21"));
    MzLevelGraph21->SetBottom_dB(-30);
    MzLevelGraph21->SetMax_dB(0);
    // Tall enough to show its two bars and the scale between them.
    MzLevelGraph21->setMinimumSize(160, 60);
    v->addWidget(MzLevelGraph21);
    auto *gainRow = new QHBoxLayout();
    Gain = new TTBar(pnDSP);
    Gain->setObjectName(QStringLiteral("Gain"));
    Gain->setOrientation(Qt::Horizontal);
    Gain->setRange(-31, 31);
    Gain->setValue(0);
    gainRow->addWidget(Gain, 1);
    lbcmgain = new QLabel(QStringLiteral("0 dB"), pnDSP);
    lbcmgain->setObjectName(QStringLiteral("lbcmgain"));
    gainRow->addWidget(lbcmgain);
    v->addLayout(gainRow);
    Label14 = new QLabel(QStringLiteral("1,00"), pnDSP);
    Label14->setObjectName(QStringLiteral("Label14"));
    v->addWidget(Label14);
    Label10 = new QLabel(pnDSP);
    Label10->setObjectName(QStringLiteral("Label10"));
    v->addWidget(Label10);
}

void TForm1::ConnectOnAir()
{
    connect(maintimer, &QTimer::timeout, this, [this] { maintimerTimer(); });
    connect(TrackEndFlashTmr, &QTimer::timeout, this, [this] { TrackEndFlashTmrTimer(); });
    connect(tmrSliders, &QTimer::timeout, this, [this] { tmrSlidersTimer(); });
    connect(ScheduleEventFlash, &QTimer::timeout, this, [this] { ScheduleEventFlashTimer(); });
    Transport->ConnectTransport();
    connect(Gain, &QSlider::valueChanged, this, [this] { GainChange(); });
    connect(Gain, &TTBar::OnMouseRight, this, [this] { Gain->setValue(0); });
}

// ---- microphone

bool TForm1::GetMicButtonState()
{
    return Transport->GetMicButtonState();
}

void TForm1::SetMicButtonState(bool AState)
{
    Transport->SetMicButtonState(AState);
}

// ---- gain

double TForm1::GetGain()
{
    return Gain->value();
}

void TForm1::SetGain(double AValue)
{
    Gain->setValue(RoundHalfEven(AValue));
    GainChange();
}

void TForm1::GainChange()
{
    const int pos = Gain->value();
    if (MainPlayer)
        MainPlayer->SetStreamGain(pos);
    lbcmgain->setText(GainText(pos));
    if (OverlayManager)
        for (int i = 1; i <= OverlayManager->PageCount(); ++i)
            if (TPlayback *p = OverlayManager->Page(i)->Playback())
                p->SetStreamGain(pos);
}
