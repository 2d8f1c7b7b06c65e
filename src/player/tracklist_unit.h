#pragma once

#include <QString>

// Start-up and shutdown of the track-list unit: MainTrackList is created at start-up and freed at
// shutdown; the artist separators are rebuilt from the settings after it.
void InitTrackListUnit();
void FinalizeTrackListUnit();

// FN itself, or for a track-list item the file MainTrackList yields for it (taken, with reports).
QString ResolveTrackListFile(const QString &FN);
