#pragma once

#include "core/components/classes.h"

// The track-list state cache as stored: one item per source with its last access and remembered file.

class TTrackListStateItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Src MEMBER Src)
    Q_PROPERTY(double D MEMBER D)
    Q_PROPERTY(QString LastFN MEMBER LastFN)

public:
    Q_INVOKABLE explicit TTrackListStateItem(TCollection *Collection = nullptr);

    QString Src;
    double D = 0;
    QString LastFN;
};

class TTrackListStateItemC : public TCollection
{
    Q_OBJECT

public:
    explicit TTrackListStateItemC(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TTrackListStateItem)
};

class TTrackListState : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TTrackListStateItemC *C READ C)

public:
    Q_INVOKABLE explicit TTrackListState(QObject *parent = nullptr);
    TTrackListStateItemC *C() const { return FC; }

private:
    TTrackListStateItemC *FC;
};
