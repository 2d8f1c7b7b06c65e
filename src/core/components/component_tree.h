#pragma once

// The streamed form of one object, shared by the text and binary forms and the property reader/writer.
// Internal to the settings store (component_stream.h is the public side).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QObject;

namespace orvanta::stream {

// Deeper nesting is refused: the readers recurse, and a crafted file must not overflow the stack.
constexpr int MaxDepth = 64;

struct Property;

struct Item
{
    bool HasIndex = false; // "item [n]": an order index, read and kept but not used
    qint64 Index = 0;
    std::vector<Property> Props;
};

struct Value
{
    // The kinds of the binary form; Single, Currency and Date only come from files written elsewhere.
    enum Kind { Null, List, Int, Extended, Single, Currency, Date, String, Ident, False, True, Binary, Set,
                Collection };
    Kind kind = Null;
    qint64 i = 0;           // Int; Currency in units of 1/10000
    double f = 0;           // Extended, Single, Date
    QString s;              // String, Ident
    QByteArray bytes;       // Binary
    QStringList members;    // Set
    std::vector<Value> list; // List
    std::vector<Item> items; // Collection
};

struct Property
{
    QString Name; // dotted path
    Value V;
};

struct Object
{
    QString ClassName;
    QString Name;
    int Flags = 0;      // 1 inherited, 2 child (unused), 4 inline
    bool HasIndex = false;
    qint64 Index = 0;
    std::vector<Property> Props;
    std::vector<Object> Children;
};

// Each returns an empty string on success, else the error text.
QString writeText(const Object &Root, QByteArray &Out);
QString parseText(const QByteArray &Text, Object &Root);
QString writeBinary(const Object &Root, QByteArray &Out);
QString parseBinary(const QByteArray &Data, Object &Root);

// Object <-> streamed form. objectToTree fails only on a key type the store cannot write.
QString objectToTree(const QObject *Component, Object &Root);
// Applies every property; keys unknown to the class and values it has no name for are skipped and listed in
// Warnings. A value that does not fit its key (wrong kind or shape, out of range) is an error: nothing is
// applied when the class can be created fresh for a trial (else the keys before it stay applied).
QString treeToObject(const Object &Root, QObject *Component, QStringList &Warnings);

// Fixed-point text of a floating-point value: 16 significant digits, 18 decimals.
QByteArray formatExtended(double V);

} // namespace orvanta::stream
