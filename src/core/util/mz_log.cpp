#include "core/util/mz_log.h"

#include "core/util/mz_utils_thread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <chrono>
#include <condition_variable>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace {

constexpr qint64 kMegabyte = 1048576;
// Lines kept while the file cannot be written; the oldest go first beyond this.
constexpr qsizetype kMaxUnwritten = 16 * kMegabyte;
constexpr auto kRetryPeriod = std::chrono::milliseconds(1000);
// Attempts after the stop request before the rest is given up.
constexpr int kStopAttempts = 3;

QChar localeTimeSeparator()
{
    const QString f = QLocale::system().timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < f.size() && f.at(i).toLower() != QLatin1Char('h'))
        ++i;
    while (i < f.size() && f.at(i).toLower() == QLatin1Char('h'))
        ++i;
    if (i < f.size() && f.at(i).isPunct() && f.at(i) != QLatin1Char('\''))
        return f.at(i);
    return QLatin1Char(':');
}

QString formatTime(const QDateTime &ATime)
{
    static const QChar sep = localeTimeSeparator();
    const QTime t = ATime.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return ATime.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + two(t.hour()) + sep
           + two(t.minute()) + sep + two(t.second());
}

QByteArray byteOrderMark(QStringConverter::Encoding AEncoding)
{
    switch (AEncoding) {
    case QStringConverter::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case QStringConverter::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
        return QByteArray("\xFF\xFE\x00\x00", 4);
    case QStringConverter::Utf32BE:
        return QByteArray("\x00\x00\xFE\xFF", 4);
    default:
        return {};
    }
}

// Files are read on other machines: host-order UTF-16/32 is written as little-endian, like its mark.
QStringConverter::Encoding fileEncoding(QStringConverter::Encoding AEncoding)
{
    if (AEncoding == QStringConverter::Utf16)
        return QStringConverter::Utf16LE;
    if (AEncoding == QStringConverter::Utf32)
        return QStringConverter::Utf32LE;
    return AEncoding;
}

} // namespace

class TLogWriter : public QThread
{
public:
    TLogWriter(const QString &AFileName, int AMaxSizeMB, QStringConverter::Encoding AEncoding)
        : FFN(AFileName), FMaxSize(AMaxSizeMB), FEncoding(fileEncoding(AEncoding))
    {
        setObjectName(QStringLiteral("LogWriter"));
    }

    void Add(const QString &S, bool AppendDateTime)
    {
        {
            // Only shared copies under the lock; the writer joins them.
            std::lock_guard lk(L);
            Q.append({AppendDateTime ? timeStampLocked() : QString(), S, AppendDateTime});
            FSignalled = true;
        }
        E.notify_one();
    }

    // Lines handed over but not yet taken by the writer.
    bool HasQueued()
    {
        std::lock_guard lk(L);
        return !Q.isEmpty();
    }

    int FailedWrites() const { return FFailures.load(std::memory_order_relaxed); }

    void RequestStop()
    {
        {
            std::lock_guard lk(L);
            FStop = true;
            FSignalled = true;
        }
        E.notify_one();
    }

protected:
    void run() override
    {
        int attemptsAfterStop = 0;
        for (;;) {
            QList<TQueuedLine> lines;
            bool stopping;
            {
                std::unique_lock lk(L);
                const auto woken = [this] { return FSignalled || FStop; };
                if (FUnwritten.isEmpty())
                    E.wait(lk, woken);
                else
                    E.wait_for(lk, kRetryPeriod, woken);
                FSignalled = false;
                lines.swap(Q);
                stopping = FStop;
            }
            if (!lines.isEmpty())
                append(lines);
            if (!FUnwritten.isEmpty()) {
                if (!writeBatch())
                    limitHeldBack();
                else if (FMaxSize > 0)
                    RotateLogFile(FFN, FMaxSize);
            }
            if (stopping && (FUnwritten.isEmpty() || ++attemptsAfterStop >= kStopAttempts))
                break;
        }
        if (!FUnwritten.isEmpty())
            qWarning("Log %s: %lld bytes of lines could not be written.", qUtf8Printable(FFN),
                     qint64(FUnwritten.size()));
    }

private:
    struct TQueuedLine
    {
        QString Stamp;
        QString Text;
        bool Dated;
    };

    // The local time is worked out once a second: it is the costly part of a line.
    const QString &timeStampLocked()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec != FStampSecond) {
            FStampSecond = now.tv_sec;
            FStamp = formatTime(QDateTime::fromSecsSinceEpoch(now.tv_sec));
        }
        return FStamp;
    }

    // Log texts carry names, titles and requests from outside: a line break in one would forge a line of
    // its own (with a time stamp of its choosing), so each control character but tab becomes a blank.
    static QString oneLine(QString AText)
    {
        for (QChar &c : AText) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != u'\t') || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
                c = u' ';
        }
        return AText;
    }

    void append(const QList<TQueuedLine> &ALines)
    {
        QStringEncoder encoder(FEncoding);
        for (const TQueuedLine &line : ALines) {
            const QString body = oneLine(line.Text);
            const QString text = line.Dated ? QLatin1Char('[') + line.Stamp + QStringLiteral("] ") + body : body;
            FUnwritten += encoder.encode(text + QStringLiteral("\r\n"));
        }
    }

    // Only what a failed write holds back is limited; a healthy batch is written whole, however large.
    void limitHeldBack()
    {
        if (FUnwritten.size() <= kMaxUnwritten)
            return;
        // Drop whole lines from the front: up to a line end on a character boundary.
        const QByteArray crlf = QStringEncoder(FEncoding).encode(QStringLiteral("\r\n"));
        const qsizetype unit = qMax<qsizetype>(1, crlf.size() / 2);
        qsizetype cut = FUnwritten.indexOf(crlf, FUnwritten.size() - kMaxUnwritten);
        while (cut >= 0 && cut % unit != 0)
            cut = FUnwritten.indexOf(crlf, cut + 1);
        cut = cut < 0 ? FUnwritten.size() : cut + crlf.size();
        FDropped += cut;
        FUnwritten.remove(0, cut);
    }

    // Appends FUnwritten under an exclusive lock; what was written leaves FUnwritten. A failure keeps the
    // rest for the next attempt and is reported once per run of failures.
    bool writeBatch()
    {
        QDir().mkpath(QFileInfo(FFN).absolutePath());
        const QByteArray path = QFile::encodeName(FFN);
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return failed(errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            return failed(err);
        }
        struct stat st{};
        const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
        QByteArray head = empty ? byteOrderMark(FEncoding) : QByteArray();
        if (FDropped > 0) {
            head += QStringEncoder(FEncoding).encode(
                QStringLiteral("[%1] %2 bytes of log lines were lost while the file could not be written.\r\n")
                    .arg(formatTime(QDateTime::currentDateTime()))
                    .arg(FDropped));
        }
        int err = 0;
        const qsizetype headWritten = writeAll(fd, head, err);
        qsizetype written = 0;
        if (headWritten == head.size()) {
            FDropped = 0;
            written = writeAll(fd, FUnwritten, err);
        }
        ::close(fd);
        FUnwritten.remove(0, written);
        if (err)
            return failed(err);
        FFailing = false;
        return true;
    }

    // Bytes of AData written; AErr is set when not all of them were.
    static qsizetype writeAll(int AFd, const QByteArray &AData, int &AErr)
    {
        qsizetype written = 0;
        while (written < AData.size()) {
            const ssize_t n = ::write(AFd, AData.constData() + written, size_t(AData.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                AErr = n < 0 ? errno : ENOSPC;
                break;
            }
            written += n;
        }
        return written;
    }

    bool failed(int AErr)
    {
        if (!FFailing)
            qWarning("Log %s cannot be written: %s", qUtf8Printable(FFN), qUtf8Printable(qt_error_string(AErr)));
        FFailing = true;
        FFailures.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    // Shared with the callers, under L.
    std::mutex L;
    std::condition_variable E;
    QList<TQueuedLine> Q;
    bool FSignalled = false;
    bool FStop = false;
    qint64 FStampSecond = -1;
    QString FStamp;

    // The writer's own.
    const QString FFN;
    const int FMaxSize;
    const QStringConverter::Encoding FEncoding;
    QByteArray FUnwritten;
    qint64 FDropped = 0;
    bool FFailing = false;
    std::atomic<int> FFailures{0};
};

TLog::TLog(const QString &AFileName, int AMaxSizeMB, QStringConverter::Encoding AEncoding) : FFN(AFileName)
{
    if (AFileName.isEmpty())
        throw std::invalid_argument("A log needs a file name.");
    LW = new TLogWriter(AFileName, AMaxSizeMB, AEncoding);
    LW->start();
}

bool TLog::HasQueuedLines() const
{
    return LW->HasQueued();
}

int TLog::FailedWrites() const
{
    return LW->FailedWrites();
}

TLog::~TLog()
{
    if (!LW)
        return;
    LW->RequestStop();
    FreeThreadInBackground(std::unique_ptr<QThread>(LW), 2000);
    LW = nullptr;
}

void TLog::Log(const QString &S, bool AppendDateTime)
{
    if (!LW)
        throw std::logic_error("Log writer not initialized.");
    LW->Add(S, AppendDateTime);
}

QString GetPrevLogFileName(const QString &AFileName)
{
    const qsizetype slash = AFileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = AFileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return AFileName.left(dot) + QStringLiteral("_prv") + AFileName.mid(dot);
    return AFileName + QStringLiteral("_prv");
}

qint64 GetLogFileSize(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    return info.exists() && info.isFile() ? info.size() : 0;
}

void RotateLogFile(const QString &AFileName, int AMaxSizeMB)
{
    if (AMaxSizeMB <= 0 || GetLogFileSize(AFileName) <= qint64(AMaxSizeMB) * kMegabyte)
        return;
    const QString prev = GetPrevLogFileName(AFileName);
    // A failure leaves the file growing until a later rotation succeeds.
    QFile::remove(prev);
    QFile::rename(AFileName, prev);
}
