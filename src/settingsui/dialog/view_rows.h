#pragma once

// The rows of the View category's pages.

#include "settingsui/dialog/settings_bindings.h"

QList<TBinding> ViewSettingsRows();
// The Style page's rows.
QList<TBinding> StyleRows();
