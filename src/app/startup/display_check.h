#pragma once

// Whether the window system can be reached before Qt tries: without a display Qt aborts with its
// platform-plugin message, which tells a newcomer nothing about what to do.

#include <QString>
#include <QStringList>

// The complaint for a start without a display, or an empty text when the program can show its window.
// AArgs: the command line with the program's name first; the environment values as found (empty when unset).
QString NoDisplayMessage(const QStringList &AArgs, const QString &AQpaPlatform, const QString &ADisplay,
                         const QString &AWaylandDisplay);
// The same for this process's command line and environment.
QString NoDisplayMessage(int argc, char *argv[]);
