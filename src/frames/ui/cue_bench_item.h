#pragma once

// The "Cue Bench..." menu items: the track-editing tool is a separate program, so an item stays greyed
// while it is missing and its hint says where it belongs.

class QAction;

// AAvailable: the item would be enabled for what it acts on; the tool decides the rest.
void UpdateCueBenchItem(QAction &AItem, bool AAvailable);
bool CueBenchInstalled();
