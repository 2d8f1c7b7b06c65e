#pragma once

// The cart wall's items: the stored cart item with a link to the button that shows it, so that every
// change of an item reaches its button and a running engine follows volume and loop at once.

#include "core/settings/com_profileitems.h"

class TCartButton;
class TCartPanel;

class TCartItem2 : public TCartItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCartItem2(TCollection *Collection = nullptr);

    TColor GetColor() const override;
    void SetColor(TColor Value) override;
    void SetFN(const QString &Value) override;
    void SetFontColor(TColor Value) override;
    void SetLen(int Value) override;
    void SetLoop(bool Value) override;
    void SetTitle(const QString &Value) override;
    void SetVolume(int Value) override;
    // Swaps the contents of this item and AOther through their setters, so both buttons follow.
    void Exchange(TCartItem2 &AOther);

    TCartButton *FBtn = nullptr; // not owned; none for items of temporary collections
};

class TCartItemsColl2 : public TCartItemsColl
{
    Q_OBJECT
public:
    explicit TCartItemsColl2(QObject *parent = nullptr);
    TCartItem2 *Add() { return static_cast<TCartItem2 *>(TCollection::Add()); }
    TCartItem2 *Items(int Index) const { return static_cast<TCartItem2 *>(TCollection::Items(Index)); }

    TCartPanel *CartPanel = nullptr; // the owning panel; none for temporary collections
};
