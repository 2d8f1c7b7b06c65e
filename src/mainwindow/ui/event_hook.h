#pragma once

// Runs a handler for the events of one kind that reach a watched object, before the object itself sees
// them; the event goes on. Owned by the watched object.

#include <QEvent>
#include <QObject>

#include <functional>

class TEventHook : public QObject
{
public:
    TEventHook(QObject *AWatched, QEvent::Type AType, std::function<void(QEvent *)> AProc)
        : QObject(AWatched), FType(AType), FProc(std::move(AProc))
    {
        AWatched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == FType)
            FProc(AEvent);
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QEvent::Type FType;
    std::function<void(QEvent *)> FProc;
};
