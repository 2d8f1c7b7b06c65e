#pragma once

// The main window's procedure for the messages this subsystem answers: the hand-over of a second start,
// the guard's liveness query, the ping, and the messages the window's stages set actions for. Messages
// reach it from other processes through the window-message socket of the data folder, and from inside the
// program as posted events to the main window. Main thread only.

#include "platform/wndmsg/wnd_record.h"
#include "services/mainwindow/window_messages.h"

#include <QObject>

#include <functional>
#include <map>

namespace orvanta {

constexpr int WM_PING = 0x8000 + 0x6A;
constexpr int WM_GUARD_QUERY = 0x8000 + 0x259;
constexpr int PingAnswer = 10000;

class TWndServer;

class TMainWndProc : public QObject, public IWindowMessages
{
    Q_OBJECT
public:
    explicit TMainWndProc(QObject *AParent = nullptr);
    ~TMainWndProc() override;

    // Opens the socket that other processes of this user reach the window by.
    bool Listen(const QString &AKey, QString *AError = nullptr);
    // The socket's full name, which sibling programs are given to reach the window; empty when not listening.
    QString ServerName() const override;
    // Posted window messages of the main window (TWndMessage events) go through WndProc from now on.
    void Attach(QObject *AWindow) override;

    // The answer of the window procedure. Messages from other processes are limited to those that other
    // programs send (the ping, the hand-over, the guard's query and what a later part allows): the rest
    // are the program's own and are ignored from outside.
    qint64 WndProc(int AMsg, qint64 AWParam, qint64 ALParam, bool AFromOutside);

    // The window's actions per message, set by the window parts as they exist; a message without one
    // changes nothing.
    void SetHandler(int AMsg, std::function<void(qint64 AWParam, qint64 ALParam)> AHandler,
                    bool AFromOutside = false) override;

    // A message whose record carries data (WM_COPYDATA: LParam holds dwData, Data the block); the
    // handler's result answers the sender.
    void SetRecordHandler(int AMsg, std::function<qint64(const TWndRecord &ARecord)> AHandler,
                          bool AFromOutside = false) override;
    // A record from another process: its record handler when there is one, else WndProc.
    qint64 Dispatch(const TWndRecord &ARecord, bool AFromOutside);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    struct THandler
    {
        std::function<void(qint64, qint64)> Run;
        bool FromOutside = false;
    };
    struct TRecordHandler
    {
        std::function<qint64(const TWndRecord &)> Run;
        bool FromOutside = false;
    };
    std::map<int, THandler> FHandlers;
    std::map<int, TRecordHandler> FRecordHandlers;
    TWndServer *FServer = nullptr;
};

} // namespace orvanta
