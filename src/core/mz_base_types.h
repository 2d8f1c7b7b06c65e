#pragma once

// Enumerations shared by several subsystems' windows and settings.

// What a now-playing bar shows under its title.
enum TNPVisMode { visNone, visWave, visSpectrum };

// How waveform values are reduced to one column: the largest magnitude, or the normalised average.
enum TWaveformKind { wkMax, wkAvg };
