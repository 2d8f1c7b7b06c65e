/*
 * Launches helper servers as inline Python scripts under /usr/bin/python3, and builds with openssl
 * the test authority they use. Each script gets the notes file's path as its last argument and
 * appends one JSON object a line there: first {"port": N} once it listens, then one for each
 * request or message. startScript waits for that first line to learn the port, records() parses
 * the later complete lines, and waitForRecords polls records() while events run. stop() creates
 * the release file before killing the process, so a request parked on "/hold" is let go.
 */
#include "python_servers.h"

#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QUuid>

namespace orvanta::test {

namespace {

// Binds port 0 so the system picks the port, and reports it through the notes file; with tls '1'
// the listening socket is wrapped before serving. A "/hold" request is noted only after the
// release file appears, so a test sees it in records() only once released.
const char *const HttpScript = R"(
import http.server, ssl, sys, json, os, time, urllib.parse
cert, key, tls, notes = sys.argv[1:5]
release = notes + '.release'
def note(d):
    with open(notes, 'a') as f:
        f.write(json.dumps(d) + '\n')
class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, body):
        if self.path.startswith('/hold'):
            while not os.path.exists(release):
                time.sleep(0.02)
        note({'method': self.command, 'path': self.path, 'body': body.decode('latin-1'),
              'agent': self.headers.get('User-Agent', '')})
        if self.path.startswith('/slow'):
            time.sleep(2)
        code = 404 if self.path.startswith('/fail') else 200
        wanted = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get('r')
        reply = b'not here' if code == 404 else wanted[0].encode() if wanted else b'OK'
        self.send_response(code)
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def do_GET(self):
        self.answer(b'')
    def do_POST(self):
        self.answer(self.rfile.read(int(self.headers.get('Content-Length') or 0)))
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
if tls == '1':
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(cert, key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
note({'port': server.server_address[1]})
server.serve_forever()
)";

// Port '0' makes the script try up to 20 random ports from the same range freeLoopbackPort uses,
// re-raising only the last failure; a given port is tried once. In starttls mode the plain
// connection must upgrade before login; in the other mode the session is TLS from the start.
// Logins pass only for the given user and password.
const char *const SmtpScript = R"(
import sys, ssl, json, time, random
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
cert, key, mode, port, user, pw, notes = sys.argv[1:8]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.minimum_version = ssl.TLSVersion.TLSv1_2
ctx.load_cert_chain(cert, key)
def note(d):
    with open(notes, 'a') as f:
        f.write(json.dumps(d) + '\n')
class Handler:
    async def handle_DATA(self, server, session, envelope):
        note({'mode': mode, 'from': envelope.mail_from, 'rcpt': envelope.rcpt_tos,
              'starttls': session.ssl is not None, 'data': envelope.content.decode('utf8', 'replace')})
        return '250 OK'
def auth(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == user.encode() and data.password == pw.encode()
    return AuthResult(success=ok, handled=False)
kw = dict(authenticator=auth, auth_required=True)
def pick():
    # below the range outgoing connections take their ports from, so no client grabs it first
    low = 32768
    try:
        low = int(open('/proc/sys/net/ipv4/ip_local_port_range').read().split()[0])
    except Exception:
        pass
    return random.randint(min(10000, low // 2), low - 1)
tries = 20 if port == '0' else 1
for attempt in range(tries):
    p = pick() if port == '0' else int(port)
    if mode == 'starttls':
        c = Controller(Handler(), hostname='127.0.0.1', port=p, tls_context=ctx, require_starttls=True,
                       auth_require_tls=True, **kw)
    else:
        c = Controller(Handler(), hostname='127.0.0.1', port=p, ssl_context=ctx, auth_require_tls=False, **kw)
    try:
        c.start()
        break
    except Exception:
        if attempt == tries - 1:
            raise
note({'port': c.port})
while True:
    time.sleep(3600)
)";

// With tls '1' both control and data connections must use TLS, and data connections use the DTP
// subclass so a handshake begun before the transfer command is kept open; passive_ports None
// leaves passive ports to the system.
const char *const FtpScript = R"(
import sys, json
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
    f.write(json.dumps({'port': s.address[1]}) + '\n')
s.serve_forever()
)";

bool runOpenssl(const QStringList &AArgs, QString &AError)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), AArgs);
    // Waits up to 60 s; a timeout, crash or non-zero exit puts the subcommand (first argument),
    // openssl's stderr and Qt's error text into AError.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        AError = QStringLiteral("openssl %1: %2 %3")
                     .arg(AArgs.value(0), QString::fromLocal8Bit(p.readAllStandardError()), p.errorString());
        return false;
    }
    return true;
}

QString flag(bool AOn)
{
    // Booleans reach the scripts as '1' or '0', the form the Python side compares against.
    return AOn ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

bool makeTestCertificates(const QString &AFolder, TTestCertificates &ACerts, QString &AError)
{
    const QString caKey = AFolder + QStringLiteral("/ca.key");
    const QString csr = AFolder + QStringLiteral("/server.csr");
    const QString ext = AFolder + QStringLiteral("/server.ext");
    ACerts.CaFile = AFolder + QStringLiteral("/ca.crt");
    ACerts.CertFile = AFolder + QStringLiteral("/server.crt");
    ACerts.KeyFile = AFolder + QStringLiteral("/server.key");
    // The signing step reads this extension file, so it must be written first; a failed open or
    // write ends here with AError set.
    QFile e(ext);
    if (!e.open(QIODevice::WriteOnly)
        || e.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n") < 0) {
        AError = QStringLiteral("cannot write ") + ext;
        return false;
    }
    e.close();
    const QString rsa = QStringLiteral("rsa:2048");
    return runOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), rsa,
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=Orvanta Test Authority"),
                       QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), ACerts.CaFile},
                      AError)
           && runOpenssl({QStringLiteral("req"), QStringLiteral("-newkey"), rsa, QStringLiteral("-nodes"),
                          QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                          ACerts.KeyFile, QStringLiteral("-out"), csr},
                         AError)
           && runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr,
                          QStringLiteral("-CA"), ACerts.CaFile, QStringLiteral("-CAkey"), caKey,
                          QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                          QStringLiteral("-extfile"), ext, QStringLiteral("-out"), ACerts.CertFile},
                         AError);
}

TPythonServer::~TPythonServer()
{
    // Stopping here keeps a test's server from outliving its TPythonServer.
    stop();
}

void TPythonServer::stop()
{
    // Creating the release file first frees any handler waiting on "/hold"; on a server never
    // started or already ended, stop does nothing.
    if (FProcess.state() != QProcess::NotRunning) {
        QFile(released()).open(QIODevice::WriteOnly);
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool TPythonServer::startHttp(const TTestCertificates &ACerts, bool ATls)
{
    return startScript(HttpScript, {ACerts.CertFile, ACerts.KeyFile, flag(ATls)});
}

bool TPythonServer::startSmtp(const TTestCertificates &ACerts, const QString &AMode, int APort,
                              const QString &AUser, const QString &APassword)
{
    return startScript(SmtpScript,
                 {ACerts.CertFile, ACerts.KeyFile, AMode, QString::number(APort), AUser, APassword});
}

bool TPythonServer::startFtp(const QString &ARoot, bool ATls, const TTestCertificates &ACerts)
{
    // The FTP login is the class constants User and Password, so a test connects with those.
    return startScript(FtpScript, {ARoot, QString::fromLatin1(User), QString::fromLatin1(Password), flag(ATls),
                             ACerts.CertFile, ACerts.KeyFile});
}

bool TPythonServer::startScript(const char *AScript, const QStringList &AArgs)
{
    // Each start gets a scratch folder with a fresh unique name, so notes from an earlier server
    // are never read.
    FNotes = makeScratchDir(QStringLiteral("server_") + QUuid::createUuid().toString(QUuid::Id128))
             + QStringLiteral("/notes");
    // The script's stderr goes to the test's own stderr, which the failure message below points
    // to; its stdout is discarded.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
                               QString::fromUtf8(AScript)}
                       + AArgs + QStringList{FNotes});
    if (!FProcess.waitForStarted(10000)) {
        FError = FProcess.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Polls for up to 20 s while the process runs: the notes file may not exist yet or may lack
    // the port line, in which case the port parses as 0 and the loop goes on; if the script dies
    // first the loop ends at once.
    while (t.elapsed() < 20000 && FProcess.state() == QProcess::Running) {
        QFile f(FNotes);
        if (f.open(QIODevice::ReadOnly)) {
            FPort = QJsonDocument::fromJson(f.readLine()).object().value(QStringLiteral("port")).toInt();
            if (FPort > 0)
                return true;
        }
        // Doubles as a 50 ms pause that returns early when the script exits.
        FProcess.waitForFinished(50);
    }
    FError = QStringLiteral("the server did not start (see its messages above)");
    return false;
}

QList<QJsonObject> TPythonServer::records() const
{
    QList<QJsonObject> out;
    QFile f(FNotes);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    f.readLine(); // the port
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        // A line without its newline may still be being written by the script, so it is left for a
        // later call.
        if (line.endsWith('\n'))
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

QList<QJsonObject> TPythonServer::waitForRecords(int ACount, int ATimeoutMs) const
{
    QList<QJsonObject> r;
    // The last snapshot is returned even on timeout, so the caller can check its size and see what
    // did arrive.
    settleUntil(
        [&] {
            r = records();
            return r.size() >= ACount;
        },
        ATimeoutMs);
    return r;
}

} // namespace orvanta::test
