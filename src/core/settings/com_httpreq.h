/*
 * Declares one configurable HTTP request and its typed collection. Each request holds a URL, a
 * request type, an encoding number and flags choosing which kinds of event send it. Enabled is
 * listed under the DefaultedKeys class info.
 */
#pragma once

#include "core/components/classes.h"

#include <QString>

// An HTTP request the program sends when certain things happen.
class THTTPRequest : public TCollectionItem
{
    Q_OBJECT
    Q_CLASSINFO("DefaultedKeys", "Enabled")
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(int HttpEncoding MEMBER HttpEncoding)
    Q_PROPERTY(QString RequestType MEMBER RequestType)
    Q_PROPERTY(bool NotifyPlayback MEMBER NotifyPlayback)
    Q_PROPERTY(bool NotifyServer MEMBER NotifyServer)
    Q_PROPERTY(bool NotifySilence MEMBER NotifySilence)
    Q_PROPERTY(bool NotifyErrors MEMBER NotifyErrors)
public:
    Q_INVOKABLE explicit THTTPRequest(TCollection *Collection = nullptr);

    bool Enabled = true;
    QString URL;
    int HttpEncoding = 0;
    // A new request starts enabled, as GET, with only the playback notification on.
    QString RequestType = QStringLiteral("GET");
    bool NotifyPlayback = true;
    bool NotifyServer = false;
    bool NotifySilence = false;
    bool NotifyErrors = false;
};

class THTTPRequests : public TCollection
{
    Q_OBJECT
public:
    explicit THTTPRequests(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(THTTPRequest)
};
