/*
 * Declares the objects that the component text streamers save and load for the played history. The
 * storage component's one collection property C holds items whose properties carry an entry's
 * tags, cast title, sent flag, start time and length. Each property is a MEMBER binding, so the
 * streamers read and write the plain fields directly.
 */
#pragma once

// The component-text form of the played history file: one item per entry, newest first.

#include "core/components/classes.h"

#include <QString>

class TPlayedTrackColItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Artist MEMBER Artist)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString Album MEMBER Album)
    Q_PROPERTY(QString CastTitle MEMBER CastTitle)
    Q_PROPERTY(QString Filename MEMBER Filename)
    Q_PROPERTY(bool TitleSent MEMBER TitleSent)
    Q_PROPERTY(double TS MEMBER TS)
    Q_PROPERTY(qint64 Duration MEMBER Duration)
public:
    Q_INVOKABLE explicit TPlayedTrackColItem(TCollection *Collection = nullptr);

    QString Artist;
    QString Title;
    QString Album;
    QString CastTitle;
    QString Filename;
    bool TitleSent = false;
    // A TDateTime value; Save writes 0 when the entry has no valid start.
    double TS = 0;
    qint64 Duration = 0;
};

class TPlayedTracksCol : public TCollection
{
    Q_OBJECT
public:
    explicit TPlayedTracksCol(QObject *AParent = nullptr);
    ORVANTA_TYPED_COLLECTION(TPlayedTrackColItem)
};

class TPlayedTracksStorage : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TPlayedTracksCol *C MEMBER C CONSTANT)
public:
    Q_INVOKABLE explicit TPlayedTracksStorage(QObject *AParent = nullptr);

    // Created with the storage as parent and never replaced, which the CONSTANT property relies
    // on.
    TPlayedTracksCol *const C = new TPlayedTracksCol(this);
};
