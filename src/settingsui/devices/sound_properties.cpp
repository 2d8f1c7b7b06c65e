/*
 * Looks for pavucontrol on PATH and starts it detached with no arguments, so it keeps running on
 * its own. The error text tells a missing program from one that failed to start.
 */
#include "settingsui/devices/sound_properties.h"

#include <QProcess>
#include <QStandardPaths>

namespace orvanta::settingsui {

QString SoundPropertiesProgram() { return QStandardPaths::findExecutable(QStringLiteral("pavucontrol")); }

bool StartSoundProperties(QString *AError)
{
    const QString program = SoundPropertiesProgram();
    if (program.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("pavucontrol is not installed.");
        return false;
    }
    if (QProcess::startDetached(program, {}))
        return true;
    if (AError)
        *AError = QStringLiteral("%1 could not be started.").arg(program);
    return false;
}

} // namespace orvanta::settingsui
