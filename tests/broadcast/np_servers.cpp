#include "np_servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace nptest {

namespace {

// The handler records method, path and body before replying, so a request is noted even when its
// reply is delayed or a 404. Paths starting with /slow wait two seconds, and paths starting with
// /fail get a 404. Bodies are decoded as latin-1, so each byte becomes one character, and Requests
// can restore the bytes with toLatin1. The notes path is the script's only argument.
const char *const kHttpScript = R"(
import http.server, json, sys, time
notes = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def record(self, body):
        with open(notes, 'a') as f:
            f.write(json.dumps({'m': self.command, 'p': self.path, 'b': body.decode('latin-1')}) + '\n')
        if self.path.startswith('/slow'):
            time.sleep(2)
        code = 404 if self.path.startswith('/fail') else 200
        reply = b'not here' if code == 404 else b'OK'
        self.send_response(code)
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def do_GET(self):
        self.record(b'')
    def do_POST(self):
        n = int(self.headers.get('Content-Length') or 0)
        self.record(self.rfile.read(n))
    def log_message(self, *a):
        pass
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
with open(notes, 'a') as f:
    f.write('port %d\n' % s.server_address[1])
s.serve_forever()
)";

// The script unpacks its arguments in a fixed order: root, user, password, tls flag, cert, key,
// notes. This must match StartFtp's list plus the notes path that Start appends. With the flag
// "1", both control and data connections must use TLS. The user gets the full permission set on
// the root folder.
const char *const kFtpScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler, TLS_DTPHandler
# pyftpdlib closes a data connection that is readable before its transfer command; a client that starts
# TLS on it at once (curl) would be cut off in its handshake.
class DTP(TLS_DTPHandler):
    def readable(self):
        if self._ssl_accepting and not self._ssl_established:
            return True
        return super().readable()
from pyftpdlib.servers import FTPServer
root, user, password, tls, cert, key, notes = sys.argv[1:8]
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm='elradfmwMT')
if tls == '1':
    H = TLS_FTPHandler
    H.dtp_handler = DTP
    H.certfile = cert
    H.keyfile = key
    H.tls_control_required = True
    H.tls_data_required = True
else:
    H = FTPHandler
H.authorizer = auth
H.passive_ports = None
s = FTPServer(('127.0.0.1', 0), H)
with open(notes, 'a') as f:
    f.write('port %d\n' % s.address[1])
s.serve_forever()
)";

// Runs openssl with a one-minute limit. A timeout or a non-zero exit fills AError with the command
// line and its stderr, and returns false.
bool runOpenssl(const QStringList &AArgs, QString &AError)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), AArgs);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        AError = QStringLiteral("openssl %1: %2").arg(AArgs.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace

bool MakeTestCa(const QString &ADir, QString &ACaFile, QString &ACertFile, QString &AKeyFile, QString &AError)
{
    ACaFile = ADir + QStringLiteral("ca.crt");
    ACertFile = ADir + QStringLiteral("server.crt");
    AKeyFile = ADir + QStringLiteral("server.key");
    const QString caKey = ADir + QStringLiteral("ca.key");
    const QString csr = ADir + QStringLiteral("server.csr");
    const QString ext = ADir + QStringLiteral("server.ext");
    QFile e(ext);
    // A failure to write the extension file returns false but leaves AError unchanged.
    if (!e.open(QIODevice::WriteOnly))
        return false;
    e.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    e.close();
    return runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Orvanta Test CA",
                       "-keyout", caKey, "-out", ACaFile},
                      AError) &&
           runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", AKeyFile, "-out", csr},
                      AError) &&
           runOpenssl({"x509", "-req", "-in", csr, "-CA", ACaFile, "-CAkey", caKey, "-CAcreateserial", "-days", "2",
                       "-extfile", ext, "-out", ACertFile},
                      AError);
}

PyServer::~PyServer()
{
    Stop();
}

// Kills the process instead of asking it to stop, then waits up to five seconds. A second call
// after the process has ended does nothing.
void PyServer::Stop()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool PyServer::StartHttp(const QString &ADir)
{
    // ADir must end with a separator; the notes file is http.notes inside it.
    return Start(kHttpScript, {}, ADir + QStringLiteral("http.notes"));
}

bool PyServer::StartFtp(const QString &ARoot, bool AUseTls, const QString &ACert, const QString &AKey)
{
    // The list follows the order in which the FTP script unpacks its arguments. The notes file
    // sits beside the root, named as the root path plus ".notes".
    return Start(kFtpScript,
                 {ARoot, QString::fromLatin1(User), QString::fromLatin1(Password), AUseTls ? QStringLiteral("1") : QStringLiteral("0"),
                  ACert, AKey},
                 ARoot + QStringLiteral(".notes"));
}

bool PyServer::Start(const char *AScript, const QStringList &AArgs, const QString &ANotes)
{
    FNotes = ANotes;
    // Removing old notes first ensures that the port read below comes from this run.
    QFile::remove(FNotes);
    // Script errors reach the test's stderr while stdout is discarded; the failure message below
    // points to those errors.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    // The script is passed inline with -c, and the notes path always comes last, after AArgs.
    FProcess.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(AScript)} + AArgs + QStringList{FNotes});
    if (!FProcess.waitForStarted(10000)) {
        FError = FProcess.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Polls about every 50 ms for up to 20 s, and gives up early if the process exits. For
    // example, a first line "port 8080\n" loses its five-character prefix and is trimmed, so FPort
    // becomes 8080.
    while (t.elapsed() < 20000 && FProcess.state() == QProcess::Running) {
        QFile f(FNotes);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray first = f.readLine();
            if (first.startsWith("port ")) {
                FPort = first.mid(5).trimmed().toInt();
                return true;
            }
        }
        FProcess.waitForFinished(50);
    }
    FError = QStringLiteral("the server did not start (see its messages above)");
    return false;
}

// Re-reads the whole notes file on every call. Only lines starting with '{' are request records,
// which skips the port line. An unreadable file gives an empty list.
QList<RecordedRequest> PyServer::Requests() const
{
    QList<RecordedRequest> out;
    QFile f(FNotes);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.startsWith('{'))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        out.append({o.value(QStringLiteral("m")).toString(), o.value(QStringLiteral("p")).toString(),
                    o.value(QStringLiteral("b")).toString().toLatin1()});
    }
    return out;
}

// Polls Requests about every 20 ms and processes Qt events in between, so client code on this
// thread's event loop can still send its requests. Returns false once more than AMs milliseconds
// pass with fewer than ACount records.
bool PyServer::WaitRequests(int ACount, int AMs) const
{
    QElapsedTimer t;
    t.start();
    while (Requests().size() < ACount) {
        if (t.elapsed() > AMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

} // namespace nptest
