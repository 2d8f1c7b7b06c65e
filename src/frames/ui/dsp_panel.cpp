#include "frames/ui/dsp_panel.h"

#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "frames/ui/fr_dspmanager.h"
#include "frames/ui/frm_autoamp.h"
#include "frames/ui/frm_dspcompressor.h"
#include "frames/ui/frm_dspeq.h"
#include "frames/ui/frm_micdsp.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

void PrepareDSPDialog(QWidget *AForm)
{
    if (SystemIni && SystemIni->ScreenReaderMode)
        SetEmptyCaptionsFromHints(AForm);
    ApplyAuxFont(AForm);
}

void SetUpChainFrame(TDSPManagerFr *AFrame, TDSPManager *AChain)
{
    AFrame->UACCallback = [](TDSPManagerFr *, QWidget *) { return CheckDspPermission(); };
    AFrame->VSTUseTextUI = SystemIni && SystemIni->ScreenReaderMode && SystemIni->ScreenReaderVSTTextUI;
    AFrame->SetDSPManager(AChain);
    if (SystemIni && SystemIni->ScreenReaderMode)
        SetEmptyCaptionsFromHints(AFrame);
}

void ConnectMicDSPCommand(QWidget *AMainWindow)
{
    if (auto *a = AMainWindow->findChild<QAction *>(QStringLiteral("DSP1")))
        QObject::connect(a, &QAction::triggered, a, [] { ShowMicDSP(); });
}

TDSPManagerFr *InstallMainDSPPanel(QWidget *APanel, TDSPManager *AChain)
{
    auto *box = qobject_cast<QBoxLayout *>(APanel->layout());
    auto *frame = new TDSPManagerFr(APanel);
    frame->setObjectName(QStringLiteral("MainDSPManagerFrame"));
    SetUpChainFrame(frame, AChain);
    // In the left panel the chain asks for the rows it has, so the tab pages above get the height.
    frame->lDSP->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // On a short screen it gives up its room down to two rows (it scrolls) before the pages above do.
    frame->lDSP->setMinimumHeight(2 * (frame->lDSP->fontMetrics().height() + 4) + 2 * frame->lDSP->frameWidth());
    EqualizerShowHook = PrepareDSPDialog;
    CompressorShowHook = PrepareDSPDialog;

    auto *autoAmp = new QPushButton(QStringLiteral("AutoAmp:"), APanel);
    autoAmp->setObjectName(QStringLiteral("btnAutoAmp"));
    QObject::connect(autoAmp, &QPushButton::clicked, frame, [] {
        if (UACHasPerm(ucDSP, true))
            ShowAutoAmp();
    });
    // The windows edit items of the chain: they go with the frame.
    QObject::connect(frame, &QObject::destroyed, qApp, [] {
        CloseEqualizerWindow();
        CloseCompressorWindow();
    });
    if (box) {
        box->insertWidget(0, frame, 1);
        // The button stands before the AutoAmp figure when the panel shows one.
        auto *figure = APanel->findChild<QLabel *>(QStringLiteral("Label14"), Qt::FindDirectChildrenOnly);
        const int at = figure ? box->indexOf(figure) : -1;
        if (at >= 0) {
            box->removeWidget(figure);
            auto *row = new QHBoxLayout();
            row->addWidget(autoAmp);
            row->addWidget(figure, 1);
            box->insertLayout(at, row);
        } else {
            box->addWidget(autoAmp);
        }
    }
    return frame;
}
