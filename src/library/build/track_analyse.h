#pragma once

// The analyses a "makelibrary" run asks for, on one track: loudness level, silent head and tail, mix point
// and tempo, all fed from one decoding pass of the file.

#include "core/items/basetype.h"
#include "library/analysis/analysis_stop.h"
#include "library/build/makelibrary_params.h"

#include <stdexcept>

// A file that cannot be decoded to its end: the builder reports it and goes on with the next file.
class EStreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TSilenceThresholds
{
    double Start = 0; // linear magnitudes, as the player settings keep them
    double End = 0;
};

struct TAnalyseOutcome
{
    bool Changed = false; // some analysis wrote the entry
    bool Stopped = false; // AStop ended the pass: nothing was written
};

// Writes into AEntry only what completed: Level (target minus integrated loudness, only when finite),
// CueIn and CueOut (ms), MixPoint (ms from the end), BPM (decimal text). The silence and mix scans use the
// entry's Level as the loudness step just left it. Throws EStreamError for a damaged or undecodable file.
TAnalyseOutcome AnalyseTrack(TPlaylistEntry &AEntry, const TMakeLibraryParams &AParams,
                             const TSilenceThresholds &AThresholds, const TAnalysisStopQuery &AStop);
