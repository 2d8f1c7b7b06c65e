#pragma once

// The rows of the Controls, DTMF, API, Scheduler and Relay pages of the settings dialog.

#include "settingsui/dialog/settings_bindings.h"

QList<TBinding> ControlPagesRows();

// The DTMF rows whose change restarts DTMF detection (all but the delay, which resizes the delay line).
bool NeedsDtmfRestart(const QStringList &AWrittenRows);
