// The main window's left panel: its pages, the file-information panel and the effects panel with the
// level meter, the master gain and the music level.

#include "mainwindow/ui/main_left_panel.h"

#include "mainwindow/ui/plmain.h"

#include "audio/playback/audio_playback.h"
#include "controls/bar.h"
#include "controls/mz_level_graph.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "mainwindow/onair/time_texts.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/overlay/ov_overlay.h"
#include "mainwindow/ui/named_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using orvanta::mainui::named;
using orvanta::mainui::namedTimer;

} // namespace

// The timers stay the window's children, so they keep their names in its tree.
TMainLeftPanel::TMainLeftPanel(TForm1 &AForm)
    : tmrSliders(namedTimer(&AForm, "tmrSliders", 50)), tmrUpdateTagInfo(namedTimer(&AForm, "tmrUpdateTagInfo", 75)),
      FForm(AForm)
{
    // Single-shot, so each start after a selection change restarts the 75 ms wait: a quick run of
    // selection changes fires it once, 75 ms after the last one.
    tmrUpdateTagInfo->setSingleShot(true);
}

// Creates Gain and the other effects widgets through BuildDSPPanel, so ConnectLeftPanel has to run
// after this, because Gain is null until then.
QWidget *TMainLeftPanel::BuildLeftPanel(QWidget *AParent)
{
    pnLeft = named(new QWidget(AParent), "pnLeft");
    auto *left = new QVBoxLayout(pnLeft);
    left->setContentsMargins(0, 0, 0, 0);
    PageControl1 = named(new QTabWidget(pnLeft), "PageControl1");
    // The pages are created without a parent; addTab reparents each into the tab widget.
    TabSheet1 = named(new QWidget(), "TabSheet1");
    TabSheet2 = named(new QWidget(), "TabSheet2");
    TabSheet4 = named(new QWidget(), "TabSheet4");
    PageControl1->addTab(TabSheet1, QStringLiteral("Explorer"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Search"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Scheduler"));
    // The effects: the fourth view of the left panel (View > FX).
    TabSheet5 = named(new QWidget(), "TabSheet5");
    PageControl1->addTab(TabSheet5, QStringLiteral("FX"));
    left->addWidget(PageControl1, 1);
    // The profile remembers the chosen tab; the next start shows it again.
    connect(PageControl1, &QTabWidget::currentChanged, this, [](int AIndex) {
        // currentChanged reports -1 when no tab is current, and the check keeps that out of the
        // profile; without a profile nothing is stored.
        if (Profile && AIndex >= 0)
            Profile->LeftTabIdx = AIndex;
    });
    pnFileInfo = named(new QWidget(pnLeft), "pnFileInfo");
    left->addWidget(pnFileInfo);
    auto *fx = new QVBoxLayout(TabSheet5);
    fx->setContentsMargins(0, 0, 0, 0);
    pnDSP = named(new QWidget(TabSheet5), "pnDSP");
    fx->addWidget(pnDSP, 1);
    BuildDSPPanel();
    pnLeft->setMinimumWidth(246);
    return pnLeft;
}

void TMainLeftPanel::BuildDSPPanel()
{
    auto *v = new QVBoxLayout(pnDSP);
    v->setContentsMargins(2, 2, 2, 2);
    MzLevelGraph21 = new TMzLevelGraph2(pnDSP);
    MzLevelGraph21->setObjectName(QStringLiteral("MzLevelGraph21"));
    // The meter's scale runs from -30 dB at the bottom to 0 dB at the top.
    MzLevelGraph21->SetBottom_dB(-30);
    MzLevelGraph21->SetMax_dB(0);
    // Tall enough to show its two bars and the scale between them.
    MzLevelGraph21->setMinimumSize(160, 60);
    v->addWidget(MzLevelGraph21);
    auto *gainRow = new QHBoxLayout();
    Gain = new TTBar(pnDSP);
    Gain->setObjectName(QStringLiteral("Gain"));
    Gain->setOrientation(Qt::Horizontal);
    // The gain is symmetric around 0, from -31 to 31; a right-click on the slider (see
    // ConnectLeftPanel) puts it back to 0.
    Gain->setRange(-31, 31);
    Gain->setValue(0);
    gainRow->addWidget(Gain, 1);
    lbcmgain = new QLabel(QStringLiteral("0 dB"), pnDSP);
    lbcmgain->setObjectName(QStringLiteral("lbcmgain"));
    gainRow->addWidget(lbcmgain);
    v->addLayout(gainRow);
    // Holds a placeholder until the main timer's gain-label duty writes the AutoAmp or ReplayGain
    // text.
    Label14 = new QLabel(QStringLiteral("1,00"), pnDSP);
    Label14->setObjectName(QStringLiteral("Label14"));
    v->addWidget(Label14);
    Label10 = new QLabel(pnDSP);
    Label10->setObjectName(QStringLiteral("Label10"));
    v->addWidget(Label10);
}

void TMainLeftPanel::ConnectLeftPanel()
{
    connect(tmrSliders, &QTimer::timeout, this, [this] { tmrSlidersTimer(); });
    connect(Gain, &QSlider::valueChanged, this, [this] { GainChange(); });
    // setValue(0) emits valueChanged only when the slider is not already at 0, so a reset runs
    // GainChange once and a repeated right-click does nothing.
    connect(Gain, &TTBar::OnMouseRight, this, [this] { Gain->setValue(0); });
}

void TMainLeftPanel::GainChange()
{
    // The same slider position goes to the main player and to each overlay page's playback, so all
    // of them share one stream gain.
    const int pos = Gain->value();
    if (MainPlayer)
        MainPlayer->SetStreamGain(pos);
    lbcmgain->setText(GainText(pos));
    if (OverlayManager)
        for (int i = 1; i <= OverlayManager->PageCount(); ++i)
            if (TPlayback *p = OverlayManager->Page(i)->Playback())
                p->SetStreamGain(pos);
}

void TMainLeftPanel::tmrSlidersTimer()
{
    // Without a main player both the attenuation and the gain read 0.
    const double att = MainPlayer ? MainPlayer->StreamMicAtt() : 0;
    const double gain = MainPlayer ? MainPlayer->StreamGain() : 0;
    QPalette p = lbcmgain->palette();
    // The alert paints the label red; otherwise the window's own text colour is put back, so the
    // red clears as soon as the alert ends.
    p.setColor(QPalette::WindowText, MusicLevelAlert(att) ? QColor(Qt::red) : FForm.palette().color(QPalette::WindowText));
    lbcmgain->setPalette(p);
    // Each tick overwrites the gain text that GainChange wrote with the music-level text.
    lbcmgain->setText(MusicLevelText(att, gain));
}
