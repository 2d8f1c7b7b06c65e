#include "python_test_server.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>

namespace playertest {

namespace {

// The named user and anonymous logins both get read-only "elr" rights on the root. Each passive
// (PASV, EPSV) or active (PORT, EPRT) command appends its mode before the stock handler runs. The
// notes path is a fourth argument, beyond the three that startFtp passes.
const char *const FtpScript = R"(
import sys, json
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, notes = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
def note(d):
    with open(notes, 'a') as f:
        f.write(json.dumps(d) + '\n')
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm='elr')
auth.add_anonymous(root)
class Handler(FTPHandler):
    def ftp_PASV(self, line):
        note({'mode': 'passive'}); return FTPHandler.ftp_PASV(self, line)
    def ftp_EPSV(self, line):
        note({'mode': 'passive'}); return FTPHandler.ftp_EPSV(self, line)
    def ftp_PORT(self, line):
        note({'mode': 'active'}); return FTPHandler.ftp_PORT(self, line)
    def ftp_EPRT(self, line):
        note({'mode': 'active'}); return FTPHandler.ftp_EPRT(self, line)
Handler.authorizer = auth
server = FTPServer(('127.0.0.1', 0), Handler)
note({'port': server.address[1]})
server.serve_forever()
)";

// load_cert_chain is given one file, so that file must hold both the private key and the
// certificate.
const char *const HttpsScript = R"(
import http.server, functools, json, ssl, sys
root, cert, notes = sys.argv[1], sys.argv[2], sys.argv[3]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(notes, 'a') as f:
    f.write(json.dumps({'port': server.server_address[1]}) + '\n')
server.serve_forever()
)";

} // namespace

PythonTestServer::~PythonTestServer() = default;

bool PythonTestServer::startFtp(const QString &ARoot)
{
    return FServer.startScript(FtpScript, {ARoot, QString::fromLatin1(User), QString::fromLatin1(Password)});
}

bool PythonTestServer::startHttps(const QString &ARoot)
{
    // A certificate of its own for "localhost" and 127.0.0.1.
    const QString cert = ARoot + QStringLiteral(".pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), cert,
                   QStringLiteral("-out"), ARoot + QStringLiteral(".crt")});
    // A process that never started also ends here, since waitForFinished then returns false; the
    // message joins openssl's stderr and the process error text.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        FError = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
        return false;
    }
    QFile key(cert);
    QFile crt(ARoot + QStringLiteral(".crt"));
    if (!key.open(QIODevice::Append) || !crt.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("cannot join the key and certificate");
        return false;
    }
    // Appending the certificate to the unencrypted (-nodes) key file builds the single PEM that
    // the HTTPS script loads.
    key.write(crt.readAll());
    key.close();
    return FServer.startScript(HttpsScript, {ARoot, cert});
}

QStringList PythonTestServer::modes() const
{
    QStringList modes;
    for (const QJsonObject &r : FServer.records())
        modes << r.value(QStringLiteral("mode")).toString();
    return modes;
}

} // namespace playertest
