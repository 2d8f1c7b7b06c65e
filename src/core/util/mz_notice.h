#pragma once

// Notices inside the program: each kind of news is a small struct of its own, carried as itself from the
// sender to the receiver's thread. A receiver names the structs it handles; one it does not name is left
// for QObject (and so ignored), never read as another kind.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace orvanta {

// The one event type every notice travels as.
QEvent::Type NoticeEventType();

// A notice's identity across the program's libraries.
template <class T> const void *NoticeTag()
{
    static const char tag = 0;
    return &tag;
}

class TNoticeEvent : public QEvent
{
public:
    const void *Tag() const { return FTag; }
    // The notice itself; its type is the one Tag names.
    virtual const void *Data() const = 0;
    // Set by the handler that took it (QObject takes every user event silently).
    bool Handled = false;

protected:
    explicit TNoticeEvent(const void *ATag) : QEvent(NoticeEventType()), FTag(ATag) {}

private:
    const void *FTag;
};

template <class T> class TNotice : public TNoticeEvent
{
public:
    explicit TNotice(T AValue) : TNoticeEvent(NoticeTag<T>()), Value(std::move(AValue)) {}
    const void *Data() const override { return &Value; }

    T Value;
};

// Queued: returns at once; the receiver handles it on its own thread after what was queued before it.
template <class T> void PostNotice(QObject *AReceiver, T ANotice)
{
    if (!AReceiver)
        throw std::invalid_argument(std::string("Notice ") + typeid(T).name() + " posted to no receiver.");
    QCoreApplication::postEvent(AReceiver, new TNotice<T>(std::move(ANotice)));
}

// Immediate: handled before this returns, on the receiver's thread only. Whether the receiver handled it.
template <class T> bool SendNotice(QObject *AReceiver, T ANotice)
{
    if (!AReceiver)
        throw std::invalid_argument(std::string("Notice ") + typeid(T).name() + " sent to no receiver.");
    if (AReceiver->thread() != QThread::currentThread())
        throw std::logic_error(std::string("Notice ") + typeid(T).name() + " sent from a foreign thread.");
    TNotice<T> event(std::move(ANotice));
    QCoreApplication::sendEvent(AReceiver, &event);
    return event.Handled;
}

// The handlers of one receiver, one per notice struct; its event() hands every event to Dispatch.
class TNoticeHandlers
{
public:
    template <class T> void On(std::function<void(const T &)> AHandler)
    {
        FHandlers.push_back({NoticeTag<T>(), [h = std::move(AHandler)](const void *AData) {
                                 h(*static_cast<const T *>(AData));
                             }});
    }

    // True when AEvent is a notice this receiver handles (it has run then).
    bool Dispatch(QEvent *AEvent) const
    {
        if (AEvent->type() != NoticeEventType())
            return false;
        auto *n = static_cast<TNoticeEvent *>(AEvent);
        for (const THandler &h : FHandlers)
            if (h.Tag == n->Tag()) {
                n->Handled = true;
                h.Run(n->Data());
                return true;
            }
        return false;
    }

private:
    struct THandler
    {
        const void *Tag;
        std::function<void(const void *)> Run;
    };
    std::vector<THandler> FHandlers;
};

// Handlers for notices posted to an object by those who are not the object (the window's parts, each
// handling its own notices posted to the window): filters AReceiver's events. Owned by AOwner, AReceiver
// when null; the handlers end with either of them.
class TNoticeHook : public QObject
{
public:
    explicit TNoticeHook(QObject *AReceiver, QObject *AOwner = nullptr) : QObject(AOwner ? AOwner : AReceiver)
    {
        AReceiver->installEventFilter(this);
    }

    template <class T> TNoticeHook &On(std::function<void(const T &)> AHandler)
    {
        FHandlers.On<T>(std::move(AHandler));
        return *this;
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        return FHandlers.Dispatch(AEvent) || QObject::eventFilter(AWatched, AEvent);
    }

private:
    TNoticeHandlers FHandlers;
};

} // namespace orvanta
