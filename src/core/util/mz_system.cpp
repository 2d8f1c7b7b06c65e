/*
 * Reaches the desktop's file manager and logind over D-Bus, returning false and filling an
 * optional error text when a call fails. ShowFileInExplorer tries the FileManager1 service on the
 * session bus first and falls back to launching xdg-open on the folder. Both power calls share one
 * helper on the system bus.
 */
#include "core/util/mz_system.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
// Writes only when the caller passed a place for the text.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// method is a Manager method taking one boolean; the false passed at the call asks logind not to
// prompt interactively.
bool callLogin1(const char *method, QString *error)
{
    QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!login.isValid()) {
        setError(error, login.lastError().message());
        return false;
    }
    const QDBusMessage reply = login.call(QLatin1String(method), false);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        setError(error, reply.errorMessage());
        return false;
    }
    return true;
}
} // namespace

bool ShowFileInExplorer(const QString &FileName, QString *Error)
{
    const QString abs = QFileInfo(FileName).absoluteFilePath();
    QDBusInterface fm(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                      QStringLiteral("org.freedesktop.FileManager1"), QDBusConnection::sessionBus());
    if (fm.isValid()) {
        const QDBusMessage reply =
            fm.call(QStringLiteral("ShowItems"), QStringList{QUrl::fromLocalFile(abs).toString()}, QString());
        if (reply.type() != QDBusMessage::ErrorMessage)
            return true;
    }
    // An argument list, never a shell line: the name may hold blanks or quotes.
    if (QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(abs).absolutePath()}))
        return true;
    // Reached when the D-Bus call failed and xdg-open could not even be started; startDetached
    // succeeding says nothing about whether xdg-open then found a program.
    setError(Error, QStringLiteral("No file manager is available to show %1").arg(abs));
    return false;
}

bool PowerOffComputer(QString *Error)
{
    return callLogin1("PowerOff", Error);
}

bool RebootComputer(QString *Error)
{
    return callLogin1("Reboot", Error);
}
