/*
 * Moves the start-up options between TPlayerIni and the dialog values, and builds a start-up
 * command's row text.
 */
#include "settingsui/startup/startup_values.h"

#include "core/settings/com_playerini.h"

#include <algorithm>

TStartupOptionsValues TStartupOptionsValues::Load(const TPlayerIni &AIni)
{
    TStartupOptionsValues v;
    v.StartMinimized = AIni.StartMinimized;
    // The delay is clamped on both load and store: -5 becomes 0, 250 becomes 100.
    v.StartupDelay = std::clamp(AIni.StartupDelay, 0, kMaxDelay);
    return v;
}

void TStartupOptionsValues::Store(TPlayerIni &AIni) const
{
    AIni.StartMinimized = StartMinimized;
    AIni.StartupDelay = std::clamp(StartupDelay, 0, kMaxDelay);
}

QString AutoexecRowText(const QString &ACommand)
{
    static const QString suffix = QStringLiteral(".command");
    // "Backup.COMMAND" becomes "Backup"; a name without the suffix is returned unchanged.
    if (ACommand.endsWith(suffix, Qt::CaseInsensitive))
        return ACommand.left(ACommand.size() - suffix.size());
    return ACommand;
}
