/*
 * Computes the status-bar panels' layout and their content for each state as plain values. Each
 * panel function maps the watched state to a TPanelState. WeightedRuns turns a text marked with
 * bars into bold and normal runs for owner-drawn panels. Texts from the language helpers are
 * combined here with the words the caller passes in.
 */
#include "mainwindow/status/status_panels.h"

#include "mainwindow/lang/caption_texts.h"
#include "mainwindow/onair/time_texts.h"

const std::array<TStatusPanelDef, spCount> &StatusPanelDefs()
{
    // Entries follow TStatusPanelIndex. The hint panel stretches; listeners is the only
    // owner-drawn panel; recording, listeners and DTMF start hidden.
    static const std::array<TStatusPanelDef, spCount> defs = {{
        {"", "", -1, 190, true, false, true, false},
        {"recording", "Recording", siRecording, 85, false, false, false, false},
        {"listeners", "Listeners", -1, 55, false, true, false, true},
        {"dtmf", "", -1, 110, false, true, false, false},
        {"silencedet", "", siSwitchOff, 135, false, true, true, false},
        {"schedule", "", siSwitchOn, 50, false, true, true, false},
        {"", "", -1, 0, false, false, true, false},
    }};
    return defs;
}

int ArchiveButtonImage(bool ARecording)
{
    return ARecording ? iiArchiveRecording : iiArchiveIdle;
}

TPanelState RecordingPanel(bool ARecording, qint64 AElapsedMs)
{
    TPanelState s;
    s.Visible = ARecording;
    if (ARecording)
        s.Text = RecordingText(qMax<qint64>(0, AElapsedMs));
    return s;
}

QString ListenerPanelText(const QString &ACurrentWord, int ACurrent, const QString &APeakWord, int APeak)
{
    // Example: "Listeners", 5, "Peak", 12 give "Listeners: |5|  Peak: |12|", which WeightedRuns
    // draws with both counts bold.
    return ACurrentWord + QStringLiteral(": |") + QString::number(ACurrent) + QStringLiteral("|  ") + APeakWord
           + QStringLiteral(": |") + QString::number(APeak) + QLatin1Char('|');
}

TPanelState ListenerPanel(bool ABroadcastEnabled, const QString &ACurrentWord, int ACurrent, const QString &APeakWord,
                          int APeak)
{
    TPanelState s;
    s.Visible = ABroadcastEnabled;
    s.Text = ListenerPanelText(ACurrentWord, ACurrent, APeakWord, APeak);
    return s;
}

QList<TTextRun> WeightedRuns(const QString &AText)
{
    QList<TTextRun> runs;
    const QStringList parts = AText.split(QLatin1Char('|'));
    // Without a bar the whole text is one bold run; an empty text gives no runs.
    if (parts.size() == 1) {
        if (!AText.isEmpty())
            runs.append({AText, true});
        return runs;
    }
    bool bold = true; // so that the first part is drawn normal
    for (int i = 0; i < parts.size(); ++i) {
        // Trace of "a|b|c": a flips to normal, b flips to bold, and c, with no bar after it, stays
        // bold.
        const bool followedByBar = i < parts.size() - 1;
        if (followedByBar)
            bold = !bold;
        if (!parts[i].isEmpty())
            runs.append({parts[i], bold});
    }
    return runs;
}

TPanelState DtmfPanel(const TDtmfPanelInput &AIn)
{
    TPanelState s;
    if (!AIn.InUse)
        return s;
    QString t;
    // Not running shows "error". A stream source passes its status on as the hint and shows
    // "connecting" until the status begins with "[OK]". Every other case leaves the text empty, so
    // the panel hides, though Text still holds "DTMF: ".
    if (!AIn.Running) {
        t = QStringLiteral("error");
    } else if (AIn.Source == 1) {
        s.SetsHint = true;
        s.Hint = AIn.SourceStatus;
        if (!AIn.SourceStatus.startsWith(QLatin1String("[OK]")))
            t = QStringLiteral("connecting");
    }
    s.Visible = !t.isEmpty();
    s.Text = QStringLiteral("DTMF: ") + t;
    return s;
}

TPanelState SilencePanel(const QString &AName, bool AOn, const QString &AOnWord, const QString &AOffWord)
{
    TPanelState s;
    s.Visible = true;
    s.Text = orvanta::lang::SilencePanelText(AName, AOn ? AOnWord : AOffWord);
    s.ImageIndex = AOn ? siSwitchOn : siSwitchOff;
    return s;
}

TPanelState SchedulePanel(const QString &AMenuCaption, TSchedulerOnState AState, bool AManual, const QString &AOnWord,
                          const QString &AOffWord)
{
    // Any state other than sosOff shows the on word and image.
    const bool on = AState != sosOff;
    TPanelState s;
    s.Visible = true;
    s.Text = orvanta::lang::SchedulePanelText(AMenuCaption, on ? AOnWord : AOffWord, AManual);
    s.ImageIndex = on ? siSwitchOn : siSwitchOff;
    return s;
}

TSchedulerOnState NextSchedulerState(TSchedulerOnState AState)
{
    // Every state other than sosOn becomes sosOn.
    return AState == sosOn ? sosOff : sosOn;
}
