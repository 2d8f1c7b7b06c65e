/*
 * Opens the settings dialog and, after OK, runs the re-apply sequence through the window's
 * ISettingsReapply. The window carries out single steps; the order and conditions are decided
 * here. Also plans which streaming outputs get their feed reset or are started.
 */
#include "mainwindow/shell/settings_reapply.h"

namespace orvanta {

ISettingsReapply::~ISettingsReapply() = default;

void ReapplySettings(const TSettingsDialogRun &C, const QString &AButtonStyleBefore, ISettingsReapply &A)
{
    using S = TReapplyStep;
    const auto run = [&](S AStep) { A.Run(AStep, C); };
    const bool micWasOn = A.MicIsOn();
    // The microphone is switched off for the rebuild. It is switched on again, after
    // DeviceControls, only if it was on before.
    if (micWasOn)
        run(S::MicOff);
    if (C.FInputChanged)
        run(S::InitInputs);
    // DTMF restarts when the dialog asks for it, or when the inputs were rebuilt and the DTMF
    // source is other than 1.
    if (C.NeedReinitDtmf || (C.FInputChanged && A.DtmfSource() != 1))
        run(S::RestartDtmf);
    for (S s : {S::ResampleQuality, S::Proxy, S::Caption, S::BackColor, S::NowPlayingVis, S::VisThread, S::Filters,
                S::PushToTalk})
        run(s);
    if (C.EncoderSrcChanged)
        run(S::BroadcastSource);
    run(S::Outputs);
    if (C.EncoderTitleFormatChanged)
        run(S::CastTitle);
    for (S s : {S::RemoteControl, S::SaveSettings, S::InterfaceFromProfile, S::SilenceDetector})
        run(s);
    if (A.HasProfileFile())
        run(S::SaveProfile);
    run(S::TimeZone);
    run(S::DeviceControls);
    if (micWasOn)
        run(S::MicOn);
    if (C.PlaylistTitleFormatChanged)
        run(S::ReloadPlaylistInfo);
    // Transport-button pictures are reloaded only when the style differs from the one captured
    // when the dialog opened.
    if (A.ButtonStyle() != AButtonStyleBefore)
        run(S::ButtonStyles);
    for (S s : {S::TabHeights, S::EncoderTitleTimer, S::Sidechain, S::Weather})
        run(s);
}

TShellResult OpenSettingsCommand(const TShellEnv &AEnv, int ACatIdx, int ACatSubIdx, ISettingsReapply &A,
                                 QObject *AParent)
{
    if (!AEnv.HasPerm(ucSettings))
        return TShellResult::Refused;
    ISettingsWindows *windows = SettingsWindows();
    if (!windows)
        return TShellResult::Unavailable;
    TSettingsDialogRun run;
    run.ItemSel = ACatIdx;
    run.ItemSelSub = ACatSubIdx;
    // The dialog can apply the main volume itself; that step gets an empty change record because
    // it needs none.
    run.ReapplyMainVolume = [&A] { A.Run(TReapplyStep::MainVolume, TSettingsDialogRun()); };
    const QString styleBefore = A.ButtonStyle();
    if (!windows->ShowSettingsDialog(run, AParent))
        return TShellResult::Cancelled;
    ReapplySettings(run, styleBefore, A);
    return TShellResult::Done;
}

TOutputRestart PlanOutputRestart(bool AEnableBroadcast, bool AEncoderSrcChanged, const QList<bool> &ARunning)
{
    TOutputRestart plan;
    for (int i = 0; i < ARunning.size(); ++i) {
        if (AEncoderSrcChanged)
            plan.ResetFeed << i;
        // Example: broadcasting on, source unchanged, running {true, false}: ResetFeed stays empty
        // and Start is {1}. With the source changed, both lists are {0, 1}.
        if (AEnableBroadcast && (AEncoderSrcChanged || !ARunning[i]))
            plan.Start << i;
    }
    return plan;
}

} // namespace orvanta
