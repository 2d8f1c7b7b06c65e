#pragma once

// The start-up options and the start-up command list as the dialogs edit them.

#include <QStringList>

class TPlayerIni;

struct TStartupOptionsValues
{
    static constexpr int kMaxDelay = 100;

    bool StartMinimized = false;
    int StartupDelay = 0; // seconds, 0..kMaxDelay

    static TStartupOptionsValues Load(const TPlayerIni &AIni);
    void Store(TPlayerIni &AIni) const;
};

// The row text of a command chosen in "Insert command": a trailing ".command" (any case) is dropped.
QString AutoexecRowText(const QString &ACommand);
