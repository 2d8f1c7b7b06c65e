#include "ftp_test_server.h"

#include <QElapsedTimer>
#include <QFile>

namespace playertest {

namespace {

const char *const Script = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, notes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
def note(text):
    with open(notes, 'a') as f:
        f.write(text + '\n')
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm='elr')
auth.add_anonymous(root)
class Handler(FTPHandler):
    def ftp_PASV(self, line):
        note('mode passive'); return FTPHandler.ftp_PASV(self, line)
    def ftp_EPSV(self, line):
        note('mode passive'); return FTPHandler.ftp_EPSV(self, line)
    def ftp_PORT(self, line):
        note('mode active'); return FTPHandler.ftp_PORT(self, line)
    def ftp_EPRT(self, line):
        note('mode active'); return FTPHandler.ftp_EPRT(self, line)
Handler.authorizer = auth
server = FTPServer(('127.0.0.1', 0), Handler)
note('port %d' % server.address[1])
server.serve_forever()
)";

} // namespace

FtpTestServer::~FtpTestServer()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool FtpTestServer::start(const QString &ARoot)
{
    FNotes = ARoot + QStringLiteral(".notes");
    QFile::remove(FNotes);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), QString::fromUtf8(Script), ARoot, QString::fromLatin1(User),
                    QString::fromLatin1(Password), FNotes});
    if (!FProcess.waitForStarted(10000)) {
        FError = FProcess.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && FProcess.state() == QProcess::Running) {
        for (const QString &line : notes())
            if (line.startsWith(QLatin1String("port ")))
                FPort = line.mid(5).toInt();
        if (FPort > 0)
            return true;
        FProcess.waitForFinished(50);
    }
    FError = QStringLiteral("pyftpdlib did not start (see its messages above)");
    return false;
}

QStringList FtpTestServer::notes() const
{
    QFile f(FNotes);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList FtpTestServer::modes() const
{
    QStringList modes;
    for (const QString &line : notes())
        if (line.startsWith(QLatin1String("mode ")))
            modes << line.mid(5);
    return modes;
}

} // namespace playertest
