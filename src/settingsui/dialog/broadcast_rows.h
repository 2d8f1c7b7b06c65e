#pragma once

// The rows of the Silence Detector, Broadcast (outputs and metadata), Log Files and Video pages of the
// settings dialog, and the texts of the Broadcast page's outputs list.

#include "settingsui/dialog/settings_bindings.h"

class TBroadcastOutput;

QList<TBinding> BroadcastPagesRows();

// The "Format" cell of output AIndex (from 0): "2. MP3 128k (server)", or "2. name" with a display name.
QString OutputRowText(const TBroadcastOutput &AOutput, int AIndex);
// The status column's text for an output's status: an output waiting for its connection is "connecting".
QString OutputStatusText(const QString &AStatus);
// The silence interval label: whole minutes, then the remaining seconds with two digits.
QString SilenceIntervalText(int ASeconds);
