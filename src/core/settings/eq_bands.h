#pragma once

#include "core/components/classes.h"

// One band of the built-in equaliser: its centre frequency in Hz.
class TEQBandsBand : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int CenterFreq MEMBER CenterFreq)

public:
    Q_INVOKABLE explicit TEQBandsBand(TCollection *Collection = nullptr);

    int CenterFreq = 0;
};

class TEQBands : public TCollection
{
    Q_OBJECT
public:
    explicit TEQBands(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TEQBandsBand)
    void SetItem(int Index, const TEQBandsBand *Value) { TCollection::SetItem(Index, Value); }
};
