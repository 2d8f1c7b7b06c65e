#pragma once

// Rows of the binding table written as constant tables: one line per control.

#include "settingsui/dialog/settings_bindings.h"

#include <initializer_list>
#include <span>

struct TRowDef
{
    const char *Control;
    int Page;
    TBindTarget Target;
    const char *Property;
    TBindKind Kind;
    const char *Caption;
    double Min = 0;
    double Max = 0;
    const char *Unit = "";
    std::initializer_list<const char *> Items = {};
    const char *EnabledBy = "";
    int InnerPage = 0;
};

QList<TBinding> BindingsFromTable(std::span<const TRowDef> ARows);
