/*
 * Writes a crash report from a fatal-signal handler using only bytes prepared beforehand.
 * SetCrashReportFolder, SetBugReportStyleName and RefreshCrashReportClock copy the folder,
 * executable path, style line and UTC offset into one static fixed-buffer state under a mutex; the
 * handler reads them without locking. InstallCrashReportHandler fills that state, loads the
 * unwinder early and puts crashHandler on an alternate stack for five signals. On a crash, only
 * the first arriving thread works out the local time by arithmetic, creates a uniquely named file
 * with O_EXCL, writes a header built in a TOut buffer and appends the backtrace, before the
 * signal's default action runs.
 */
#include "app/bugreport/bugreport_file.h"

#include <QFile>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace orvanta {

namespace {

// Everything the handler reads is prepared here beforehand, in fixed buffers: it may not allocate.
struct TCrashState
{
    // Includes the trailing "/"; copyTo cuts anything longer than 4095 bytes.
    char Folder[4096] = {0};
    char StyleLine[512] = {0};
    char Executable[4096] = {0};
    // Seconds east of UTC. It is added to time() in the handler, which cannot call localtime_r.
    std::atomic<long> UtcOffset{0};
    std::atomic<bool> Installed{false};
    // Counts entries into the handler; only the entry that finds 0 writes a report.
    std::atomic<int> Writing{0};
};

TCrashState &state()
{
    static TCrashState s;
    return s;
}

QMutex &setupLock()
{
    static QMutex m;
    return m;
}

QString &styleName()
{
    static QString s;
    return s;
}

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void copyTo(char *ADst, size_t ASize, const QByteArray &ASrc)
{
    // ASize must be at least 1. A 5000-byte path into the 4096-byte Folder keeps 4095 bytes plus
    // the terminating NUL.
    const size_t n = std::min(ASize - 1, size_t(ASrc.size()));
    std::memcpy(ADst, ASrc.constData(), n);
    ADst[n] = 0;
}

// A small text builder over a fixed buffer.
struct TOut
{
    char Buf[2048];
    size_t Len = 0;
    void put(const char *S)
    {
        // Stops at 2047 characters, leaving room for the NUL that WriteCrashReport adds; anything
        // beyond that is dropped silently.
        while (*S && Len < sizeof(Buf) - 1)
            Buf[Len++] = *S++;
    }
    void num(unsigned long long V, int AWidth = 0, int ABase = 10)
    {
        char tmp[32];
        int n = 0;
        // Digits come out least significant first and are copied back reversed. The do-while makes
        // V=0 print "0". For example, num(7, 2) fills tmp with "7" then "0" and prints "07".
        do {
            const int d = int(V % unsigned(ABase));
            tmp[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
            V /= unsigned(ABase);
        } while (V && n < 31);
        while (n < AWidth && n < 31)
            tmp[n++] = '0';
        while (n > 0 && Len < sizeof(Buf) - 1)
            Buf[Len++] = tmp[--n];
    }
    // Year, month, day, hour, minute, second: the date parts joined by ADateSep, the time parts by
    // ATimeSep, AMid between them.
    void stamp(const int (&AParts)[6], const char *ADateSep, const char *AMid, const char *ATimeSep)
    {
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                put(i == 3 ? AMid : i < 3 ? ADateSep : ATimeSep);
            // The year is padded to 4 digits and the rest to 2: {2026,12,7,10,0,5} with "", "-",
            // "" gives "20261207-100005".
            num(unsigned(AParts[i]), i == 0 ? 4 : 2);
        }
    }
};

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civil(long long ADays, int &AY, int &AM, int &AD)
{
    // Moves the epoch to 0000-03-01 so that the leap day ends a year. Worked example: ADays 0
    // becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1, month 1 and
    // year 1970.
    ADays += 719468;
    // Floors the division for negative day counts.
    const long long era = (ADays >= 0 ? ADays : ADays - 146096) / 146097;
    const long long doe = ADays - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    AD = int(doy - (153 * mp + 2) / 5 + 1);
    AM = int(mp < 10 ? mp + 3 : mp - 9);
    AY = int(yoe + era * 400 + (AM <= 2 ? 1 : 0));
}

const char *signalName(int ASig)
{
    switch (ASig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

const char *signalText(int ASig)
{
    switch (ASig) {
    case SIGSEGV: return "Access violation (invalid memory reference)";
    case SIGBUS: return "Bus error (bad memory access)";
    case SIGFPE: return "Arithmetic error (integer division by zero or overflow)";
    case SIGILL: return "Illegal instruction";
    case SIGABRT: return "Aborted (unhandled exception or failed check)";
    default: return "Fatal signal";
    }
}

// Keeps writing after short writes and retries on EINTR; any other error, or a write of zero
// bytes, ends it silently.
void writeAll(int AFd, const char *AData, size_t ALen)
{
    while (ALen > 0) {
        const ssize_t n = ::write(AFd, AData, ALen);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        AData += n;
        ALen -= size_t(n);
    }
}

void crashHandler(int ASig, siginfo_t *AInfo, void *)
{
    // The calls below may change errno, and the interrupted code must find errno unchanged.
    const int saved = errno;
    TCrashState &s = state();
    if (s.Writing.fetch_add(1) == 0)
        WriteCrashReport(ASig, AInfo ? AInfo->si_addr : nullptr);
    else
        ::sleep(5); // another thread writes the report and ends the process
    errno = saved;
    // The default action ends the process; returning re-runs the faulting instruction under it.
    ::signal(ASig, SIG_DFL);
    // A signal sent by a process (si_code zero or less) or an abort would not recur on return, so
    // it is raised again to reach the default action.
    if (AInfo == nullptr || AInfo->si_code <= 0 || ASig == SIGABRT)
        ::raise(ASig);
}

} // namespace

QString BugReportStyleLine(const QString &AStyleName)
{
    // A field width of -19 left-aligns the label: "style name " plus 8 spaces, then ": Dark". This
    // matches the 19-character labels of the other report lines.
    return QStringLiteral("%1: %2").arg(QStringLiteral("style name "), -19).arg(AStyleName);
}

QString InsertBugReportStyleLine(const QString &AReport, const QString &AStyleName)
{
    QStringList lines = AReport.split(QLatin1Char('\n'));
    // qMin keeps the index valid for short texts; a one-line report gets the style line appended
    // as its second line.
    lines.insert(qMin<qsizetype>(2, lines.size()), BugReportStyleLine(AStyleName));
    return lines.join(QLatin1Char('\n'));
}

void RefreshCrashReportClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff includes daylight-saving time as it is right now, so the value goes stale after a
    // change until this runs again.
    state().UtcOffset.store(local.tm_gmtoff);
}

void SetBugReportStyleName(const QString &AName)
{
    QMutexLocker lock(&setupLock());
    styleName() = AName;
    // The fixed line is updated under the same lock as the name; the handler reads it without a
    // lock.
    copyTo(state().StyleLine, sizeof(state().StyleLine), BugReportStyleLine(AName).toUtf8());
}

QString BugReportStyleName()
{
    QMutexLocker lock(&setupLock());
    return styleName();
}

void SetCrashReportFolder(const QString &AFolder)
{
    TCrashState &s = state();
    {
        QMutexLocker lock(&setupLock());
        copyTo(s.Folder, sizeof(s.Folder), QFile::encodeName(AFolder));
        char exe[4096];
        // readlink adds no NUL, so n gives the length; on failure the path is written as "?".
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        copyTo(s.Executable, sizeof(s.Executable), n > 0 ? QByteArray(exe, int(n)) : QByteArray("?"));
        // Fills the line only if SetBugReportStyleName has not already done so.
        if (!s.StyleLine[0])
            copyTo(s.StyleLine, sizeof(s.StyleLine), BugReportStyleLine(styleName()).toUtf8());
    }
    RefreshCrashReportClock();
}

void InstallCrashReportHandler(const QString &AFolder)
{
    SetCrashReportFolder(AFolder);
    TCrashState &s = state();
    // Only the first call installs the handler; later calls end here, after the folder has been
    // updated.
    if (s.Installed.exchange(true))
        return;
    // The unwinder loads on its first use; that must not happen inside the handler.
    void *frames[4];
    backtrace(frames, 4);
    // The alternate stack lets the handler run even when the crash is a stack overflow.
    static char altStack[64 * 1024];
    stack_t st{};
    st.ss_sp = altStack;
    st.ss_size = sizeof(altStack);
    sigaltstack(&st, nullptr);
    struct sigaction sa{};
    sa.sa_sigaction = crashHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &sa, nullptr);
}

bool WriteCrashReport(int ASig, const void *AAddr)
{
    TCrashState &s = state();
    if (!s.Folder[0])
        return false;
    // Local time, counted in seconds since 1970.
    const long long now = (long long)::time(nullptr) + s.UtcOffset.load();
    long long days = now / 86400;
    long long secs = now % 86400;
    // Fixes a negative remainder: now = -10 gives days -1 and secs 86390.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y = 0, m = 0, d = 0;
    civil(days, y, m, d);
    const int hh = int(secs / 3600), nn = int(secs / 60 % 60), ss = int(secs % 60);

    const int stampParts[6] = {y, m, d, hh, nn, ss};
    TOut name;
    name.put(s.Folder);
    name.put("bugreport_");
    name.stamp(stampParts, "", "-", "");
    const size_t stem = name.Len;
    int fd = -1;
    // Tries the plain name, then "_2" up to "_99". O_EXCL never overwrites a file; EEXIST moves on
    // to the next name, any other error gives up, and a 99th taken name returns false.
    for (int n = 1; n <= 99 && fd < 0; ++n) {
        name.Len = stem;
        if (n > 1) {
            name.put("_");
            name.num(unsigned(n));
        }
        name.put(".txt");
        // put never writes a terminator, and open needs one.
        name.Buf[name.Len] = 0;
        fd = ::open(name.Buf, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    TOut t;
    t.put("date/time          : ");
    t.stamp(stampParts, "-", ", ", ":");
    t.put("\nexception class    : ");
    t.put(signalName(ASig));
    t.put("\n");
    t.put(s.StyleLine);
    t.put("\nexception message  : ");
    t.put(signalText(ASig));
    t.put(" at address 0x");
    t.num((unsigned long long)(uintptr_t)AAddr, 0, 16);
    t.put("\nprocess id         : ");
    t.num((unsigned long long)::getpid());
    t.put("\nexecutable         : ");
    t.put(s.Executable);
    // The header is written before the backtrace because backtrace_symbols_fd writes straight to
    // the file.
    t.put("\n\ncall stack:\n");
    writeAll(fd, t.Buf, t.Len);
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
    return true;
}

} // namespace orvanta
