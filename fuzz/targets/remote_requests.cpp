// The remote interface's request dispatcher, whatever a client sends: the method, the path and query, the
// content type and the body, through parameter decoding, the password check and the command path. The
// executor's rule answers for the commands, as it does for the remote interface in the program.

#include "fuzz_targets.h"

#include "core/items/ov_commands.h"
#include "player/core/command_executor.h"
#include "remote/server/rs_dispatch.h"

#include <limits>

namespace orvanta::fuzz {

namespace {

remote::TRemoteDispatcher &dispatcher()
{
    static remote::TRemoteDispatcher *const d = [] {
        auto *x = new remote::TRemoteDispatcher; // lives for the whole run
        x->SetPassword(QStringLiteral("pw"));
        x->WrongPasswordDelay = std::chrono::milliseconds(0);
        x->FailuresBeforeBackOff = std::numeric_limits<int>::max();
        x->WriteReport = [](const QString &) {};
        x->ExecCmd = [](const QString &ACmd) {
            TScheduleCmdRes res;
            res.Code = ParseCommandKind(ACmd);
            if (!CommandAllowedFrom(ACmd, coRemote))
                res.ErrMsg = CommandRefusal(ACmd, coRemote);
            return res;
        };
        return x;
    }();
    return *d;
}

// The next line of AIn from AAt (without its LF); AAt moves past it.
QByteArray nextLine(const QByteArray &AIn, qsizetype &AAt)
{
    const qsizetype lf = AIn.indexOf('\n', AAt);
    const qsizetype end = lf < 0 ? AIn.size() : lf;
    const QByteArray line = AIn.mid(AAt, end - AAt);
    AAt = lf < 0 ? AIn.size() : lf + 1;
    return line;
}

} // namespace

// Input: the method, the target and the content type, one line each, then the body.
void runRemoteRequests(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray in(reinterpret_cast<const char *>(Data), qsizetype(Size));
    qsizetype at = 0;
    remote::TRemoteRequest r;
    r.Method = nextLine(in, at);
    r.Target = nextLine(in, at);
    r.ContentType = nextLine(in, at);
    r.Body = in.mid(at);
    r.ClientAddress = QStringLiteral("127.0.0.1");
    dispatcher().Handle(r);
}

QList<QByteArray> seedsRemoteRequests()
{
    return {"GET\n/?pass=pw&cmd=stop\n\n",
            "GET\n/?pass=pw&cmd=set%20foo\n\n",
            "GET\n/?pass=pw&cmd=run+touch+%2Ftmp%2Fx\n\n",
            "GET\n/?pass=pw&cmd=load%20%2Fetc%2Fpasswd.m3u\n\n",
            "GET\n/?pass=pw&cmd=download%20http://127.0.0.1/a%20/tmp/a\n\n",
            "GET\n/?pass=wrong&cmd=stop\n\n",
            "GET\n/?pass=pw&action=getlog\n\n",
            "GET\n/?pass=pw&action=nosuchaction&x=%ZZ&&=&a\n\n",
            "POST\n/?x=1\napplication/x-www-form-urlencoded\npass=pw&cmd=next&cmd=prev",
            "POST\n/\napplication/zip\nPK\x03\x04"};
}

} // namespace orvanta::fuzz
