#pragma once

// Sound files made by ffmpeg for the analysis and library-building tests, and ffmpeg's own loudness
// reading as the independent reference.

#include <QString>

// AExpr: an aevalsrc expression of t (one channel; duplicated to AChannels). Empty on failure.
QString MakeSound(const QString &AFile, const QString &AExpr, double ASeconds, int ARate = 44100, int AChannels = 2);
// A sine of AFreq Hz at ADb dBFS peak.
QString MakeTone(const QString &AFile, double ASeconds, double ADb, double AFreq = 997, int ARate = 44100,
                 int AChannels = 2);
// A kick on every beat at ABpm (a decaying low thump), ASeconds long.
QString MakeClickTrack(const QString &AFile, double ABpm, double ASeconds);
// AHead s of silence, ATone s of a -6 dBFS tone, ATail s of silence.
QString MakeToneWithSilence(const QString &AFile, double AHead, double ATone, double ATail);
// The integrated loudness ffmpeg's ebur128 filter prints; NaN when it did not run.
double FfmpegLoudness(const QString &AFile);
