/*
 * Declares typed collections of integers, strings and column layouts on top of TCollection. Each
 * item class exposes its fields as MEMBER properties, and its collection passes that item's
 * meta-object to TCollection, so Add creates items of that class.
 */
#pragma once

#include "core/items/basetype.h"
#include "core/components/classes.h"

#include <QString>
#include <QVector>

class TIntegerItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int Value MEMBER Value)
public:
    Q_INVOKABLE explicit TIntegerItem(TCollection *Collection = nullptr);

    int Value = 0;
};

class TIntegerArr : public TCollection
{
    Q_OBJECT
public:
    explicit TIntegerArr(QObject *parent = nullptr);
    // Supplies the typed item access (Items(i) returning TIntegerItem*) that Insert in
    // com_lists.cpp relies on.
    ORVANTA_TYPED_COLLECTION(TIntegerItem)
    // Inserts a new item at index and returns it.
    TIntegerItem *Insert(int index);
};

class TStringItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Value MEMBER Value)
public:
    Q_INVOKABLE explicit TStringItem(TCollection *Collection = nullptr);

    QString Value;
};

class TStringArr : public TCollection
{
    Q_OBJECT
public:
    explicit TStringArr(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TStringItem)
};

// The layout of one list column; Pos is its display position.
class TMyColumn : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(int Pos MEMBER Pos)
    Q_PROPERTY(bool Visible MEMBER Visible)
public:
    Q_INVOKABLE explicit TMyColumn(TCollection *Collection = nullptr);

    int Width = 0;
    // Stays -1 until set; GetOrderArray passes it through unchanged, so an unplaced column shows
    // up as -1 in the order array.
    int Pos = -1;
    bool Visible = false;
};

class TMyColumns : public TCollection
{
    Q_OBJECT
public:
    explicit TMyColumns(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TMyColumn)
    TIntArr GetOrderArray() const;
    // Both arrays follow collection order, so index i of the order array and of the width array
    // describe the same column.
    TIntArr GetWidthArray() const;
};
