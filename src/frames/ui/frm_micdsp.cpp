/*
 * Keeps the single microphone DSP window in a function-local static; CreateMicDSPWindow builds it
 * and FreeMicDSPWindow destroys it. The window owns a TDSPManager for the given item list and
 * channel and shows it in a TDSPManagerFr frame. Each close puts the main chain back through
 * Audio->SetMainDSP.
 */
#include "frames/ui/frm_micdsp.h"

#include "audio/device/audio_device.h"
#include "audio/dsp/ov_dspmanager.h"
#include "core/ui/com_translate.h"
#include "frames/ui/dsp_panel.h"
#include "frames/ui/fr_dspmanager.h"
#include "player/core/player_globals.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::unique_ptr<TMicDSPFrm> &micWindow()
{
    static std::unique_ptr<TMicDSPFrm> w;
    return w;
}

} // namespace

TMicDSPFrm::TMicDSPFrm(TDSPItemsC *AList, quint32 AChannel, QWidget *AParent)
    : QDialog(AParent), FDSPManager(std::make_unique<TDSPManager>(QStringLiteral("Mic")))
{
    setObjectName(QStringLiteral("MicDSPFrm"));
    setWindowTitle(QStringLiteral("DSP"));
    // List and channel are set on the manager before the frame is attached to it.
    FDSPManager->DSPList = AList;
    FDSPManager->WorkChannel = AChannel;
    auto *v = new QVBoxLayout(this);
    DSPManagerFr = new TDSPManagerFr(this);
    DSPManagerFr->setObjectName(QStringLiteral("MicDSPManagerFrame"));
    SetUpChainFrame(DSPManagerFr, FDSPManager.get());
    v->addWidget(DSPManagerFr, 1);
    auto *buttons = new QHBoxLayout();
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    v->addLayout(buttons);
    resize(300, 260);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TMicDSPFrm::showEvent(QShowEvent *AEvent)
{
    ApplyAuxFont(this);
    TranslateCaptions(this, QStringLiteral("MicDSP.Captions"), false);
    QDialog::showEvent(AEvent);
}

void TMicDSPFrm::done(int AResult)
{
    // The main chain is restored only after the base class has closed the dialog, and only when
    // Audio exists.
    QDialog::done(AResult);
    if (Audio)
        Audio->SetMainDSP();
}

// The frame goes before the chain it shows.
TMicDSPFrm::~TMicDSPFrm() { delete DSPManagerFr; }

void CreateMicDSPWindow(TDSPItemsC *AList, quint32 AChannel)
{
    // A second call replaces the earlier window, which is destroyed after the new one is built.
    micWindow() = std::make_unique<TMicDSPFrm>(AList, AChannel);
    micWindow()->DSPManager()->StartAllDSPs();
}

void FreeMicDSPWindow() { micWindow().reset(); }

TMicDSPFrm *MicDSPWindow() { return micWindow().get(); }

void ShowMicDSP()
{
    // exec blocks until the window closes; with no window nothing happens.
    if (TMicDSPFrm *w = micWindow().get())
        w->exec();
}
