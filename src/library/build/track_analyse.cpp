/*
 * Runs the requested analyses of one track over a single decoding pass. Only the sinks that are
 * needed are fed by DecodeForAnalysis. Their results are then written into the entry in a fixed
 * order, so the loudness Level is set before the silence and mix scans use it.
 */
#include "library/build/track_analyse.h"

#include "library/analysis/decode_pass.h"
#include "library/analysis/level_envelope.h"
#include "library/analysis/ov_bpm.h"
#include "library/analysis/ov_normalize.h"

#include <cmath>

TAnalyseOutcome AnalyseTrack(TPlaylistEntry &AEntry, const TMakeLibraryParams &AParams,
                             const TSilenceThresholds &AThresholds, const TAnalysisStopQuery &AStop)
{
    // With skip on, an analysis runs only when the entry still lacks its value: a Level of exactly
    // 0, no cue points above 0, a negative mix point or an empty BPM.
    const bool loudness = AParams.Normalize && (!AParams.NormalizeSkip || AEntry.Level == 0.0);
    const bool silence = AParams.Silence && (!AParams.SilenceSkip || (AEntry.CueIn <= 0 && AEntry.CueOut <= 0));
    const bool mix = AParams.Mixpoint && (!AParams.MixpointSkip || AEntry.MixPoint < 0);
    const bool bpm = AParams.Bpm && (!AParams.BpmSkip || AEntry.BPM.trimmed().isEmpty());
    TAnalyseOutcome outcome;
    if (!loudness && !silence && !mix && !bpm)
        return outcome;

    TLoudnessSink loudnessSink;
    TLevelEnvelopeSink envelope;
    TBpmSink bpmSink;
    std::vector<IAnalysisSink *> sinks;
    if (loudness)
        sinks.push_back(&loudnessSink);
    // Silence and mix point share one level envelope, so a single sink serves both.
    if (silence || mix)
        sinks.push_back(&envelope);
    if (bpm)
        sinks.push_back(&bpmSink);
    const TDecodePassResult pass = DecodeForAnalysis(AEntry.Filename, sinks, AStop);
    if (pass.Stopped) {
        outcome.Stopped = true;
        return outcome;
    }
    if (!pass.Ok)
        throw EStreamError(QStringLiteral("%1: %2").arg(AEntry.Filename, pass.Error).toStdString());

    double lufs = 0, gain = 0;
    // Level changes only when loudness was measured and gives a usable gain; a silent file keeps
    // its old Level.
    if (loudness && loudnessSink.Loudness(lufs) && GainForLoudness(lufs, AParams.NormalizeTarget, gain)) {
        AEntry.Level = gain;
        outcome.Changed = true;
    }
    if (silence) {
        const TSilenceScan scan = ScanSilence(envelope, AThresholds.Start, AThresholds.End, AEntry.Level);
        // Seconds become whole milliseconds by truncation; for example, 1.2345 s gives 1234.
        AEntry.CueIn = int(scan.StartSec * 1000.0);
        AEntry.CueOut = int(scan.EndSec * 1000.0);
        outcome.Changed = true;
    }
    if (mix) {
        // The threshold in dB becomes a linear magnitude: -14 dB gives 10^(-0.7), about 0.1995.
        AEntry.MixPoint = int(ScanMixPoint(envelope, std::pow(10.0, AParams.MixpointThreshold / 20.0), AEntry.Level));
        outcome.Changed = true;
    }
    int tempo = 0;
    if (bpm && bpmSink.Bpm(tempo)) {
        AEntry.BPM = QString::number(tempo);
        outcome.Changed = true;
    }
    return outcome;
}
