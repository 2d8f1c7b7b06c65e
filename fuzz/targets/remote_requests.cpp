// The remote interface's request dispatcher, whatever a client sends: the method, the path and query, the
// content type and the body, through parameter decoding, the password check and the command path. The
// executor's rule answers for the commands, as it does for the remote interface in the program.

#include "fuzz_targets.h"

#include "core/items/ov_commands.h"
#include "core/schedule/schedule.h"
#include "core/util/ini_file.h"
#include "player/core/command_executor.h"
#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"
#include "remote/server/rs_params.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/files/schedule_ini.h"

#include <cstdlib>
#include <exception>
#include <limits>
#include <optional>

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

// A schedule request's event as the remote interface reads it; one it accepts must come back from its file
// as the same single section with the same fields, whatever control characters it held.
void checkEventRoundTrip(const remote::TRemoteRequest &ARequest)
{
    const qsizetype q = ARequest.Target.indexOf('?');
    QString xml;
    try {
        const remote::TRemoteParams params(q >= 0 ? ARequest.Target.mid(q + 1) : ARequest.Body);
        xml = params.Value(QStringLiteral("event"));
    } catch (const std::exception &) {
        return; // the dispatcher answers a broken encoding itself
    }
    if (xml.isEmpty())
        return;
    TSchedule event;
    if (!remote::ParseRemoteEvent(xml, event).isEmpty())
        return;
    IniFile ini;
    scheduler::WriteEventToIni(ini, QStringLiteral("Event1"), event);
    IniFile again;
    again.loadFromText(QString::fromUtf8(ini.toBytes()));
    if (again.sections() != QStringList{QStringLiteral("Event1")}
        || again.sectionPairs(QStringLiteral("Event1")) != ini.sectionPairs(QStringLiteral("Event1")))
        std::abort();
    TSchedule back;
    scheduler::ReadEventFromIni(again, back, QStringLiteral("Event1"));
    if (back.TaskName != event.TaskName || back.GroupName != event.GroupName || !back.RemoteOrigin
        || scheduler::EventLines(back.FileName) != scheduler::EventLines(event.FileName.trimmed()))
        std::abort();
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
    // What the loop thread answers at once never differs from the full path (an action's XML may carry the
    // time, so only its kind and status are compared).
    const std::optional<remote::TRemoteReply> atOnce = dispatcher().HandleAtOnce(r);
    const remote::TRemoteReply full = dispatcher().Handle(r);
    if (atOnce
        && (atOnce->Status != full.Status || atOnce->Kind != full.Kind
            || (atOnce->Kind == remote::rkText && atOnce->Body != full.Body)))
        std::abort();
    checkEventRoundTrip(r);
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
            "POST\n/\napplication/zip\nPK\x03\x04",
            "GET\n/?pass=pw&action=schedule&type=add&event=%3Citem%20TaskName%3D%22a%0D%0A%5BEvent9%5D%22%20"
            "FileName%3D%22%2Fm%2Fa.mp3%0D%2Fm%2Fb.mp3%0A%0Bx%22%2F%3E\n\n",
            "GET\n/?pass=pw&action=schedule&type=add&event=%3Citem%20TaskName%3D%22a%26%2310%3B%5Bb%5D%22%20"
            "GroupName%3D%22g%0Dh%22%20FileName%3D%22stop%22%2F%3E\n\n",
            // Line and paragraph separators, NEL, NUL, ESC and DEL, raw and as character references.
            "GET\n/?pass=pw&action=schedule&type=add&event=%3Citem%20TaskName%3D%22a%E2%80%A8b%22%20"
            "FileName%3D%22stop%C2%85next%E2%80%A9%00x%1B%7F%22%2F%3E\n\n",
            "GET\n/?pass=pw&action=schedule&type=update&id=x&event=%3Citem%20FileName%3D%22stop%26%2313%3B%26%2310%3B"
            "next%26%23x2028%3B%22%20TaskName%3D%22t%26%239%3Bu%22%20Comment%3D%22%26%2312%3B%5BEvent2%5D%22%2F%3E\n\n",
            "POST\n/\napplication/x-www-form-urlencoded\npass=pw&action=schedule&type=add&event=%3Citem+TaskName%3D%22x%22+"
            "FileName%3D%22stop%0D%0A%0D%0Anext%0D%22+GroupName%3D%22%0A%5BEvent1%5D%0AFileName%3Drun+x%22%2F%3E"};
}

} // namespace orvanta::fuzz
