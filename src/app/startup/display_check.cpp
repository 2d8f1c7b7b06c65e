/*
 * Decides, before Qt starts, whether a window system can be reached, using only the command line
 * and the environment.
 */
#include "app/startup/display_check.h"

QString NoDisplayMessage(const QStringList &AArgs, const QString &AQpaPlatform, const QString &ADisplay,
                         const QString &AWaylandDisplay)
{
    // An explicit -platform option leaves the choice to Qt, so nothing is checked.
    for (const QString &a : AArgs)
        if (a == QLatin1String("-platform") || a.startsWith(QLatin1String("-platform=")))
            return {};
    // Platforms other than the two window systems (offscreen, vnc, eglfs, ...) need no display.
    const QString platform = AQpaPlatform.trimmed();
    // An unset platform is checked like xcb or wayland; any other named platform passes.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb"))
        && !platform.startsWith(QLatin1String("wayland")))
        return {};
    if (!ADisplay.isEmpty() || !AWaylandDisplay.isEmpty())
        return {};
    // The message names the program as it was invoked, e.g. "xvfb-run ./orvanta".
    const QString program = AArgs.isEmpty() ? QStringLiteral("orvanta") : AArgs.first();
    return QStringLiteral("Orvanta needs a desktop session, and no display was found (DISPLAY and WAYLAND_DISPLAY "
                          "are not set). To run it without one, start it under a virtual display, for example: "
                          "xvfb-run %1")
        .arg(program);
}

QString NoDisplayMessage(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return NoDisplayMessage(args, qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                            qEnvironmentVariable("WAYLAND_DISPLAY"));
}
