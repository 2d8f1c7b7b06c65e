/*
 * Routes numbered messages with two parameters to handlers, whether they come from another process
 * through TWndServer or as TWndMessage events sent to an attached window. Record handlers see the
 * whole record and take priority for server messages; everything else goes through WndProc, which
 * answers ping and guard queries itself and runs the plain handlers. A handler registered without
 * AFromOutside is never run for a message from the server.
 */
#include "app/events/main_wndproc.h"

#include "app/startup/ov_init.h"
#include "core/util/mz_wndmsg.h"
#include "platform/wndmsg/wnd_server.h"
#include "player/core/player_globals.h"

namespace orvanta {

TMainWndProc::TMainWndProc(QObject *AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("MainWndProc"));
}

TMainWndProc::~TMainWndProc() = default;

bool TMainWndProc::Listen(const QString &AKey, QString *AError)
{
    // Created once, owned by this object; its callback marks every record as coming from outside.
    if (!FServer)
        FServer = new TWndServer([this](const TWndRecord &R) { return Dispatch(R, true); },
                                 this);
    return FServer->Listen(AKey, AError);
}

QString TMainWndProc::ServerName() const
{
    return FServer ? FServer->Path() : QString();
}

void TMainWndProc::Attach(QObject *AWindow)
{
    if (AWindow)
        AWindow->installEventFilter(this);
}

void TMainWndProc::SetHandler(int AMsg, std::function<void(qint64, qint64)> AHandler, bool AFromOutside)
{
    FHandlers[AMsg] = THandler{std::move(AHandler), AFromOutside};
}

void TMainWndProc::SetRecordHandler(int AMsg, std::function<qint64(const TWndRecord &)> AHandler, bool AFromOutside)
{
    FRecordHandlers[AMsg] = TRecordHandler{std::move(AHandler), AFromOutside};
}

qint64 TMainWndProc::Dispatch(const TWndRecord &ARecord, bool AFromOutside)
{
    const auto it = FRecordHandlers.find(int(ARecord.Msg));
    if (it == FRecordHandlers.end())
        return WndProc(int(ARecord.Msg), ARecord.WParam, ARecord.LParam, AFromOutside);
    // A record handler that is blocked for outside callers, or empty, answers 0.
    if ((AFromOutside && !it->second.FromOutside) || !it->second.Run)
        return 0;
    return it->second.Run(ARecord);
}

qint64 TMainWndProc::WndProc(int AMsg, qint64 AWParam, qint64 ALParam, bool AFromOutside)
{
    switch (AMsg) {
    case WM_PING:
        return PingAnswer;
    case WM_GUARD_QUERY:
        return GuardAliveReply.load();
    default:
        break;
    }
    const auto it = FHandlers.find(AMsg);
    // WM_ACTIVATE_INSTANCE is accepted from outside even when no handler is registered; it then
    // answers 0.
    const bool outsideAllowed = AMsg == WM_ACTIVATE_INSTANCE || (it != FHandlers.end() && it->second.FromOutside);
    if (AFromOutside && !outsideAllowed)
        return 0;
    if (it != FHandlers.end() && it->second.Run)
        it->second.Run(AWParam, ALParam);
    // WM_QUERYENDSESSION is answered with 1 whatever its handler does; every other message gets 0.
    return AMsg == WM_QUERYENDSESSION ? 1 : 0;
}

bool TMainWndProc::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    const int type = int(AEvent->type());
    // Only known types between WM_APP and 0xC000 are consumed. Record handlers are not consulted
    // for window events.
    if (type >= WM_APP && type < 0xC000 && (type == WM_PING || type == WM_GUARD_QUERY || FHandlers.count(type)
                                            || type == WM_ACTIVATE_INSTANCE)) {
        // An event of such a type that is not a TWndMessage passes on unhandled.
        if (auto *m = dynamic_cast<TWndMessage *>(AEvent)) {
            WndProc(m->Msg(), m->WParam, m->LParam, false);
            return true;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace orvanta
