/*
 * Runs a private MariaDB server for the tests. templateDir builds one initialised data folder per
 * build directory under a lock file, and Prepare copies it into a fresh temporary folder, writes
 * an init script for the test user and picks a free loopback port. Start launches mariadbd
 * detached and polls until the pid file appears and a login succeeds, moving to a new port when
 * the first one was taken. Stop signals the server's pid and waits. When run as root, the tools
 * and the server run as nobody through runuser, and the folders are chowned to that user.
 */
#include "mariadb_server.h"
#include "loopback.h"
#include "child_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

bool asRoot() { return geteuid() == 0; }

// Runs a program, as nobody when we are root; its output goes to ALog.
QStringList asServiceUser(const QString &AProgram, const QStringList &AArgs)
{
    if (!asRoot())
        return QStringList{AProgram} + AArgs;
    // runuser -u nobody -- program args: the server and install tool refuse to run as root without
    // extra options, so root switches user first.
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), AProgram} + AArgs;
}

bool run(const QStringList &ACmd, int ATimeoutMs, QString &AErr)
{
    const orvanta::test::ChildResult r = orvanta::test::runChild(ACmd.first(), ACmd.mid(1), ATimeoutMs, true);
    if (!r.ok())
        AErr = ACmd.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromLocal8Bit(r.Out.right(2000));
    return r.ok();
}

void giveToServiceUser(const QString &APath)
{
    if (asRoot()) {
        QString ignored;
        // Failure to chown is ignored; a server that cannot write will show up later as a start
        // failure.
        run({QStringLiteral("chown"), QStringLiteral("-R"), QStringLiteral("nobody"), APath}, 60000, ignored);
    }
}

int freePort()
{
    return orvanta::test::freeLoopbackPort();
}

const QStringList &serverOptions()
{
    // The same options are passed to mariadb-install-db and to mariadbd, so the template's files
    // are made with the settings the server then runs with.
    static const QStringList o{QStringLiteral("--innodb-buffer-pool-size=32M"), QStringLiteral("--innodb-log-file-size=4M"),
                               QStringLiteral("--innodb-flush-log-at-trx-commit=0"), QStringLiteral("--innodb-doublewrite=0"),
                               QStringLiteral("--skip-log-bin")};
    return o;
}

// The initialised data folder every test process copies: mariadb-install-db takes far longer than a copy.
bool templateDir(QString &ADir, QString &AErr)
{
    // ORVANTA_TEST_BINARY_DIR is a compile-time string, so every test process of one build shares
    // this template.
    const QString base = QStringLiteral(ORVANTA_TEST_BINARY_DIR "/mariadb-template");
    ADir = base + QStringLiteral("/data");
    QDir().mkpath(base);
    QLockFile lock(base + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // lock() waits until another process building the template finishes, and then that process's
    // ready marker is seen.
    if (!lock.lock())
        return false;
    // The ready marker is written only after a successful install, so a half-built folder left by
    // a failed run is wiped and rebuilt below.
    if (QFile::exists(base + QStringLiteral("/ready")))
        return true;
    QDir(ADir).removeRecursively();
    QDir().mkpath(ADir);
    // Others get read and execute on base, so nobody can reach the data folder inside it.
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    giveToServiceUser(ADir);
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + ADir,
                     QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db"),
                     QStringLiteral("--innodb-data-file-path=ibdata1:4M:autoextend")};
    args += serverOptions();
    if (!run(asServiceUser(QStringLiteral("mariadb-install-db"), args), 300000, AErr))
        return false;
    QFile ready(base + QStringLiteral("/ready"));
    // The template counts as built only if the marker file can be created; the lock is released
    // when it goes out of scope.
    return ready.open(QIODevice::WriteOnly);
}

} // namespace

// Stops the server first, then deletes the data copy, the socket, the pid file and the logs with
// it.
TMariaDbServer::~TMariaDbServer()
{
    Stop();
    if (!FDir.isEmpty())
        QDir(FDir).removeRecursively();
}

bool TMariaDbServer::Prepare(QString &AErr)
{
    // A non-empty FDir means the copy and port already exist, so a restart after Stop keeps its
    // data.
    if (!FDir.isEmpty())
        return true;
    QString tmpl;
    if (!templateDir(tmpl, AErr))
        return false;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvanta-mariadb-XXXXXX"));
    // The folder must outlive this QTemporaryDir; the destructor removes it.
    dir.setAutoRemove(false);
    FDir = dir.path();
    QFile::setPermissions(FDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // cp -a keeps the template's owner and modes, so the copy stays writable by the service user.
    if (!run({QStringLiteral("cp"), QStringLiteral("-a"), tmpl, FDir + QStringLiteral("/data")}, 120000, AErr))
        return false;
    QFile init(FDir + QStringLiteral("/init.sql"));
    if (!init.open(QIODevice::WriteOnly))
        return false;
    // The server runs this at every start through --init-file; IF NOT EXISTS keeps restarts from
    // failing on the existing user.
    init.write(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%2';\nGRANT ALL ON *.* TO '%1'@'%';\n")
                   .arg(User(), Password())
                   .toUtf8());
    init.close();
    giveToServiceUser(FDir);
    // A port of 0 or less means no free port was found, and preparation fails.
    FPort = freePort();
    return FPort > 0;
}

bool TMariaDbServer::Start(QString &AErr)
{
    // Running only means a server pid was read; it is not checked again here.
    if (Running())
        return true;
    if (!Prepare(AErr))
        return false;
    // An old pid file from an earlier run would make the poll below believe the server is already
    // up.
    QFile::remove(FDir + QStringLiteral("/pid"));
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + FDir + QStringLiteral("/data"),
                     QStringLiteral("--socket=") + FDir + QStringLiteral("/sock"), QStringLiteral("--port=%1").arg(FPort),
                     QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--pid-file=") + FDir + QStringLiteral("/pid"),
                     QStringLiteral("--skip-name-resolve"), QStringLiteral("--log-error=") + FDir + QStringLiteral("/err.log"),
                     QStringLiteral("--init-file=") + FDir + QStringLiteral("/init.sql")};
    args += serverOptions();
    const QStringList cmd = asServiceUser(QStringLiteral("mariadbd"), args);
    // FLauncherPid is the started process, which is runuser when root; the server's own pid comes
    // only from the pid file.
    if (!QProcess::startDetached(cmd.first(), cmd.mid(1), QString(), &FLauncherPid))
        return false;
    // Ready when the server has written its pid and accepts a login.
    QElapsedTimer t;
    t.start();
    // Up to 120 s in total, and each login attempt may take up to 10 s of that.
    while (t.elapsed() < 120000) {
        QFile pid(FDir + QStringLiteral("/pid"));
        if (pid.open(QIODevice::ReadOnly))
            FPid = pid.readAll().trimmed().toLongLong();
        if (FPid > 0) {
            QString ignored;
            if (run({QStringLiteral("mariadb"), QStringLiteral("-h127.0.0.1"), QStringLiteral("-P%1").arg(FPort),
                     QStringLiteral("-u") + User(), QStringLiteral("-p") + Password(), QStringLiteral("-e"),
                     QStringLiteral("SELECT 1")},
                    10000, ignored))
                return true;
        }
        if (FPid <= 0 && kill(static_cast<pid_t>(FLauncherPid), 0) != 0)
            break; // the launcher ended without a server
        if (FPid > 0 && kill(static_cast<pid_t>(FPid), 0) != 0)
            break; // the server wrote its pid and ended
        QThread::msleep(100);
    }
    // If the log cannot be opened, text is empty and only the generic message below is reported.
    QFile log(FDir + QStringLiteral("/err.log"));
    log.open(QIODevice::ReadOnly);
    const QByteArray text = log.readAll();
    // Clears both pids before a retry or before reporting failure.
    Stop();
    // Another test's server may have taken the port since it was picked: start again on a new one.
    if (text.contains("Address already in use") && ++FBindRetries <= 5) {
        log.close();
        QFile::remove(FDir + QStringLiteral("/err.log"));
        FPort = freePort();
        if (FPort > 0)
            return Start(AErr);
    }
    // The last 2000 bytes of the error log carry the server's own reason.
    AErr = QStringLiteral("MariaDB did not start: ") + QString::fromLocal8Bit(text.right(2000));
    return false;
}

void TMariaDbServer::Stop()
{
    // Only the server pid is signalled; the launcher is not.
    if (FPid > 0) {
        kill(static_cast<pid_t>(FPid), SIGTERM);
        QElapsedTimer t;
        t.start();
        // Waits up to 60 s for the process to vanish, then clears FPid whether it ended or not.
        while (kill(static_cast<pid_t>(FPid), 0) == 0 && t.elapsed() < 60000)
            QThread::msleep(50);
        FPid = 0;
    }
    FLauncherPid = 0;
}

// Tried only once per process: a failed start is remembered, and every later call gets nullptr
// with the same error. The server is destroyed, and so stopped, when static objects are destroyed
// at process exit.
TMariaDbServer *TMariaDbServer::Shared(QString &AErr)
{
    static std::unique_ptr<TMariaDbServer> server;
    static QString error;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto s = std::make_unique<TMariaDbServer>();
        if (s->Start(error))
            server = std::move(s);
    }
    AErr = error;
    return server.get();
}
