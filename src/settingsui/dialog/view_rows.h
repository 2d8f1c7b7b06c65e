#pragma once

// The rows of the View category's "Settings" page.

#include "settingsui/dialog/settings_bindings.h"

QList<TBinding> ViewSettingsRows();
