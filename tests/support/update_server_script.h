#pragma once

// The update service of the update-check tests, run by TPythonServer::startScript over HTTPS with the test
// authority's certificate and key as its arguments.

namespace orvanta::test {

// Answers every POST with the text of the query's "r"; "/hold" waits for the release file first.
inline constexpr const char *UpdateServerScript = R"(
import http.server, ssl, sys, json, os, time, urllib.parse
cert, key, notes = sys.argv[1:4]
def note(d):
    with open(notes, 'a') as f:
        f.write(json.dumps(d) + '\n')
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        url = urllib.parse.urlsplit(self.path)
        if url.path == '/hold':
            while not os.path.exists(notes + '.release'):
                time.sleep(0.02)
        note({'path': url.path, 'body': body.decode('latin-1'), 'agent': self.headers.get('User-Agent', '')})
        reply = urllib.parse.parse_qs(url.query).get('r', [''])[0].encode()
        self.send_response(200)
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.minimum_version = ssl.TLSVersion.TLSv1_2
ctx.load_cert_chain(cert, key)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
note({'port': server.server_address[1]})
server.serve_forever()
)";

} // namespace orvanta::test
