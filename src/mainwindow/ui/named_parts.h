#pragma once

// The window's widgets, actions and timers carry object names: the language file and name look-ups find
// them by it.

#include <QLatin1String>
#include <QTimer>

namespace orvanta::mainui {

template <typename T> T *named(T *AObject, const char *AName)
{
    AObject->setObjectName(QLatin1String(AName));
    return AObject;
}

inline QTimer *namedTimer(QObject *AOwner, const char *AName, int AInterval)
{
    auto *t = named(new QTimer(AOwner), AName);
    t->setInterval(AInterval);
    return t;
}

} // namespace orvanta::mainui
