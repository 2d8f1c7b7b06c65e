/*
 * Opens terminal devices and holds them exclusively so DTR and break can be switched by ioctl.
 * Also looks up a device's path from "name=path" entries and writes raw bytes to a device with one
 * open, write and close. Each failure is returned as an errno value or as the system's message.
 */
#include "scheduler/commands/serial_port.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orvanta::scheduler {

TSerialPort::~TSerialPort()
{
    if (FFd >= 0)
        ::close(FFd);
}

std::unique_ptr<TSerialPort> TSerialPort::Open(const QString &APath, int &AError)
{
    // O_NONBLOCK keeps the open from waiting on the device, and O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(APath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        AError = errno;
        return nullptr;
    }
    // Nobody else may switch the lines while the program holds the port.
    if (::isatty(fd) && ::ioctl(fd, TIOCEXCL) != 0) {
        AError = errno;
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TSerialPort>(new TSerialPort(fd));
}

bool TSerialPort::SetLine(TPortLine ALine, bool AOn, int &AError)
{
    int r = 0;
    if (ALine == TPortLine::Dtr) {
        int bits = TIOCM_DTR;
        // Only the DTR bit of the modem-control mask is changed; the other lines keep their state.
        r = ::ioctl(FFd, AOn ? TIOCMBIS : TIOCMBIC, &bits);
    } else {
        // TIOCSBRK holds the break condition until TIOCCBRK clears it, so break works as an on/off
        // switch just like DTR.
        r = ::ioctl(FFd, AOn ? TIOCSBRK : TIOCCBRK);
    }
    if (r != 0) {
        AError = errno;
        return false;
    }
    return true;
}

QString ListedDevicePath(const QStringList &ANames, const QString &AName)
{
    const QString name = AName.trimmed();
    if (name.isEmpty())
        return QString();
    for (const QString &entry : ANames) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Entries with no '=' or with nothing before it are skipped, and the first match wins: "
        // Relay = /dev/ttyS0" gives "/dev/ttyS0" for "relay".
        if (eq <= 0)
            continue;
        if (entry.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1).trimmed();
    }
    return QString();
}

QString WriteDevice(const QString &APath, const QByteArray &AData)
{
    const int fd = ::open(APath.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    qsizetype done = 0;
    QString err;
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped, and
    // EINTR retries.
    while (done < AData.size()) {
        const ssize_t n = ::write(fd, AData.constData() + done, std::size_t(AData.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        done += n;
    }
    // A close failure is reported only when no write error came first.
    if (::close(fd) != 0 && err.isEmpty())
        err = QString::fromLocal8Bit(std::strerror(errno));
    return err;
}

} // namespace orvanta::scheduler
