// Between objects and their streamed form: which keys are written, and how read values are applied.

#include "core/components/classes.h"
#include "core/components/component_stream.h"
#include "core/components/component_tree.h"

#include <QHash>
#include <QMetaProperty>
#include <QReadWriteLock>
#include <QSet>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace orvanta::stream {

namespace {

// True for a key whose type points to a QObject-derived class; such keys are streamed as a
// collection or as the dotted keys of the object, never as a plain value.
bool isObjectPointer(const QMetaProperty &p)
{
    return p.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

// A key holding no object gives null, which apply() reports as a warning when a path runs through
// it.
QObject *readObject(const QMetaProperty &p, const QObject *owner)
{
    return qvariant_cast<QObject *>(p.read(owner));
}

// The number inside an enum or flags value, whatever the enum's size (little-endian).
qint64 enumBits(const QVariant &v)
{
    qint64 bits = 0;
    // The bytes fill the low end of a zeroed 64-bit integer and are then sign-extended by size: a
    // 1-byte enum holding 0xFF is 255 after the copy and -1 after the qint8 cast. A size of 0 or
    // above 8 gives 0.
    const qsizetype size = v.metaType().sizeOf();
    if (size > 0 && size <= qsizetype(sizeof bits))
        std::memcpy(&bits, v.constData(), size_t(size));
    if (size == 1)
        bits = qint8(bits);
    else if (size == 2)
        bits = qint16(bits);
    else if (size == 4)
        bits = qint32(bits);
    return bits;
}

// QVariant copies as many bytes as the enum type is wide from the start of bits, on little-endian
// its low bytes, so 5 for a 4-byte enum stores 5.
QVariant enumVariant(QMetaType type, qint64 bits)
{
    return QVariant(type, &bits);
}

// Registered names per integer type name, in registration order; the lock lets lookups run
// together while registration writes alone.
struct IdentRegistry
{
    QReadWriteLock lock;
    QHash<QString, QList<QPair<QString, qint64>>> types;
};

IdentRegistry &identRegistry()
{
    static IdentRegistry r;
    return r;
}

// The ident type of a key from Q_CLASSINFO("IdentKeys", "Key:Type,..."), empty when it has none.
QString identType(const QMetaObject *mo, const char *key)
{
    // classInfoCount includes the base classes' entries, so every IdentKeys entry of the class and
    // its bases is searched and the first pair naming the key wins.
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const QMetaClassInfo ci = mo->classInfo(i);
        if (qstrcmp(ci.name(), "IdentKeys") != 0)
            continue;
        for (const QString &pair : QString::fromLatin1(ci.value()).split(u',', Qt::SkipEmptyParts)) {
            const qsizetype colon = pair.indexOf(u':');
            // colon > 0 skips pairs with no colon or an empty key; both sides are trimmed and the
            // key is compared with case, so " Color : TColor" gives TColor for Color.
            if (colon > 0 && pair.left(colon).trimmed() == QLatin1String(key))
                return pair.mid(colon + 1).trimmed();
        }
    }
    return {};
}

QString identOf(const QString &type, qint64 value)
{
    if (type.isEmpty())
        return {};
    IdentRegistry &r = identRegistry();
    QReadLocker lock(&r.lock);
    // A 32-bit key matches its name whether it is held signed or unsigned (0xFF000005 is -16777211).
    const auto is32 = [](qint64 v) { return v >= INT32_MIN && v <= qint64(UINT32_MAX); };
    for (const auto &id : r.types.value(type))
        if (id.second == value || (is32(id.second) && is32(value) && quint32(id.second) == quint32(value)))
            return id.first;
    return {};
}

// Names match without regard to case; *known separates a registered value of 0 from no match,
// which also returns 0.
qint64 identValue(const QString &type, const QString &name, bool *known)
{
    *known = false;
    if (type.isEmpty())
        return 0;
    IdentRegistry &r = identRegistry();
    QReadLocker lock(&r.lock);
    for (const auto &id : r.types.value(type))
        if (id.first.compare(name, Qt::CaseInsensitive) == 0) {
            *known = true;
            return id.second;
        }
    return 0;
}

// Names listed in Q_CLASSINFO("DefaultedKeys", ...) of the class and its bases.
QSet<QString> defaultedKeys(const QMetaObject *mo)
{
    // Names are trimmed and duplicates collapse; writeProps matches them with case against
    // property names.
    QSet<QString> keys;
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const QMetaClassInfo ci = mo->classInfo(i);
        if (qstrcmp(ci.name(), "DefaultedKeys") != 0)
            continue;
        for (const QString &k : QString::fromLatin1(ci.value()).split(u',', Qt::SkipEmptyParts))
            keys.insert(k.trimmed());
    }
    return keys;
}

class TreeWriter
{
public:
    // The first key whose type has no stored form; writing goes on past it, but objectToTree then
    // returns this text instead of the tree.
    QString Error;

    // Appends one Property per stored, readable key, named prefix plus key, and recurses so a Font
    // object's Name becomes Font.Name. def gives the defaults from an instance of the same class
    // or its matching sub-object; when def is null nothing has a default and every key is written.
    void writeProps(const QObject *obj, const QObject *def, const QString &prefix, std::vector<Property> &out)
    {
        const QMetaObject *mo = obj->metaObject();
        const QSet<QString> defaulted = defaultedKeys(mo);
        for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (!p.isStored() || !p.isReadable())
                continue;
            const QString name = prefix + QLatin1String(p.name());
            const QVariant v = p.read(obj);
            QVariant dv;
            // Looked up by name, so a def lacking the key leaves dv invalid and hasDef false.
            if (def && def->metaObject()->indexOfProperty(p.name()) >= 0)
                dv = def->metaObject()->property(def->metaObject()->indexOfProperty(p.name())).read(def);
            const bool hasDef = dv.isValid();
            // Used only for bool, integer, enum and set keys; the other kinds follow their
            // empty-or-zero rule through hasDef.
            const bool isDefaulted = hasDef && defaulted.contains(QLatin1String(p.name()));

            // A null object writes nothing, a collection becomes one Collection value, and any
            // other object has its keys written under name plus a dot, against the default's own
            // sub-object.
            if (isObjectPointer(p)) {
                QObject *child = qvariant_cast<QObject *>(v);
                if (!child)
                    continue;
                if (auto *coll = qobject_cast<TCollection *>(child)) {
                    Property prop{name, {}};
                    prop.V.kind = Value::Collection;
                    writeCollection(coll, prop.V);
                    out.push_back(std::move(prop));
                } else {
                    writeProps(child, hasDef ? qvariant_cast<QObject *>(dv) : nullptr, name + u'.', out);
                }
                continue;
            }

            Value val;
            const int type = p.metaType().id();
            if (p.isEnumType()) {
                const QMetaEnum me = p.enumerator();
                const int iv = int(enumBits(v));
                if (isDefaulted && iv == int(enumBits(dv)))
                    continue;
                if (p.isFlagType()) {
                    val.kind = Value::Set;
                    for (int k = 0; k < me.keyCount(); ++k) {
                        const int bit = me.value(k);
                        // Only members whose value is a single bit are listed, so combined masks
                        // and a zero member never appear: with A=1, B=2 and AB=3, the value 3 is
                        // written [A, B].
                        if (bit && (bit & (bit - 1)) == 0 && (iv & bit))
                            val.members << QLatin1String(me.key(k));
                    }
                } else if (const char *key = me.valueToKey(iv)) {
                    val.kind = Value::Ident;
                    val.s = QLatin1String(key);
                } else {
                    val.kind = Value::Int;
                    val.i = iv;
                }
            } else if (type == QMetaType::Bool) {
                if (isDefaulted && v.toBool() == dv.toBool())
                    continue;
                val.kind = v.toBool() ? Value::True : Value::False;
            } else if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
                       type == QMetaType::Short || type == QMetaType::UShort || type == QMetaType::Long ||
                       type == QMetaType::ULong || type == QMetaType::Char || type == QMetaType::SChar ||
                       type == QMetaType::UChar) {
                const qint64 iv = v.toLongLong();
                if (isDefaulted && iv == dv.toLongLong())
                    continue;
                val.kind = Value::Int;
                val.i = iv;
                // The key's IdentKeys type, if it has one, turns a registered value into its name;
                // otherwise the number stays.
                const QString ident = identOf(identType(mo, p.name()), iv);
                if (!ident.isEmpty()) {
                    val.kind = Value::Ident;
                    val.s = ident;
                }
            } else if (type == QMetaType::ULongLong) {
                const quint64 uv = v.toULongLong();
                if (isDefaulted && uv == dv.toULongLong())
                    continue;
                val.kind = Value::Int;
                val.i = qint64(uv);
            } else if (type == QMetaType::Double || type == QMetaType::Float) {
                const double f = v.toDouble();
                // A non-zero default is written always, so that 0 survives a save and a load.
                if (f == 0 && hasDef && dv.toDouble() == 0)
                    continue;
                val.kind = Value::Extended;
                val.f = f;
            } else if (type == QMetaType::QString) {
                const QString s = v.toString();
                // A non-empty default makes an empty string a written key, so a load sets it back
                // to empty.
                if (s.isEmpty() && hasDef && dv.toString().isEmpty())
                    continue;
                val.kind = Value::String;
                val.s = s;
            } else if (type == QMetaType::QStringList) {
                const QStringList l = v.toStringList();
                if (l.isEmpty() && hasDef && dv.toStringList().isEmpty())
                    continue;
                // Written under name plus .Strings, the shape apply() recognises and hands to
                // setStrings.
                Property prop{name + QLatin1String(".Strings"), {}};
                prop.V.kind = Value::List;
                for (const QString &s : l) {
                    Value e;
                    e.kind = Value::String;
                    e.s = s;
                    prop.V.list.push_back(std::move(e));
                }
                out.push_back(std::move(prop));
                continue;
            } else if (type == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                if (b.isEmpty() && hasDef && dv.toByteArray().isEmpty())
                    continue;
                val.kind = Value::Binary;
                val.bytes = b;
            } else {
                // Only the first unstorable key's message is kept; the key itself is left out.
                if (Error.isEmpty())
                    Error = QStringLiteral("Key %1 of %2 has a type that cannot be stored (%3)")
                                .arg(name, QLatin1String(mo->className()), QLatin1String(p.typeName()));
                continue;
            }
            out.push_back(Property{name, std::move(val)});
        }
    }

    // A fresh instance of a class, for its defaults; null when the class cannot be created.
    QObject *freshInstance(const QMetaObject *mo)
    {
        // Cached per class for the writer's lifetime, so a collection of 100 items of one class
        // builds one instance; the map owns them.
        auto it = fresh.find(mo);
        if (it != fresh.end())
            return it->second.get();
        // newInstance gives null without a Q_INVOKABLE constructor; the null is cached too, and
        // writeProps then writes every key.
        std::unique_ptr<QObject> o(mo->newInstance());
        QObject *raw = o.get();
        fresh.emplace(mo, std::move(o));
        return raw;
    }

private:
    std::map<const QMetaObject *, std::unique_ptr<QObject>> fresh;

    // Each item is compared against a fresh instance of its own class and written with no prefix
    // into its own Item.
    void writeCollection(const TCollection *coll, Value &out)
    {
        for (int k = 0; k < coll->Count(); ++k) {
            const TCollectionItem *item = coll->Items(k);
            Item it;
            writeProps(item, freshInstance(item->metaObject()), QString(), it.Props);
            out.items.push_back(std::move(it));
        }
    }
};

// Property lookup ignores case, as the stored names always did.
int findProperty(const QMetaObject *mo, const QString &name)
{
    // Own properties only, in index order, so of two names differing just in case the lower index
    // wins; -1 when none matches.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        if (name.compare(QLatin1String(mo->property(i).name()), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Keys the class does not know (a newer version's, say) and values it has no name for are warnings; a value
// whose shape does not fit its key, or a number outside its key's range, is an error: the text is damaged.
class TreeReader
{
public:
    // Owned by the caller, so treeToObject can give its trial read a list it throws away.
    QStringList &Warnings;
    QString Error; // the first error; the reader stops there

    // Stops before the next property once any error is set; setCollection calls this per item on
    // the same reader, so an error inside an item also ends the outer loop.
    void applyProps(QObject *obj, const std::vector<Property> &props)
    {
        for (const Property &prop : props) {
            if (!Error.isEmpty())
                return;
            apply(obj, prop);
        }
    }

private:
    // The class is root's even for a nested key, as in "TPanel.Font.Size: unknown key, skipped".
    static QString keyText(QObject *obj, const QString &name, const QString &why)
    {
        return QStringLiteral("%1.%2: %3").arg(QLatin1String(obj->metaObject()->className()), name, why);
    }
    void warn(QObject *obj, const QString &name, const QString &why) { Warnings << keyText(obj, name, why); }
    void error(QObject *obj, const QString &name, const QString &why)
    {
        if (Error.isEmpty())
            Error = keyText(obj, name, why);
    }

    // Walks the dotted name from root: each segment before the last must be an object key, and the
    // last picks the setter. "Font.Name" moves into Font and sets Name; "Lines.Strings" on a
    // string list goes to setStrings; an unknown segment anywhere skips the whole key with a
    // warning.
    void apply(QObject *root, const Property &prop)
    {
        const QStringList path = prop.Name.split(u'.');
        QObject *obj = root;
        for (qsizetype n = 0; n < path.size(); ++n) {
            const int idx = findProperty(obj->metaObject(), path[n]);
            if (idx < 0)
                return warn(root, prop.Name, QStringLiteral("unknown key, skipped"));
            const QMetaProperty p = obj->metaObject()->property(idx);
            const bool last = n + 1 == path.size();
            // Checked before the object case, so the .Strings suffix is not taken for a plain key
            // holding keys.
            if (p.metaType().id() == QMetaType::QStringList && n + 2 == path.size() &&
                path[n + 1].compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0)
                return setStrings(obj, p, root, prop);
            if (isObjectPointer(p)) {
                QObject *child = readObject(p, obj);
                // An object as the last segment takes a value only when it is a collection; a Null
                // value does nothing, any other is an error.
                if (last) {
                    if (auto *coll = qobject_cast<TCollection *>(child))
                        return setCollection(coll, root, prop);
                    if (prop.V.kind != Value::Null)
                        error(root, prop.Name, QStringLiteral("an object cannot take a plain value"));
                    return;
                }
                if (!child)
                    return warn(root, prop.Name, QStringLiteral("no object to set"));
                obj = child;
                continue;
            }
            if (!last)
                return error(root, prop.Name, QStringLiteral("a plain key cannot hold keys"));
            return setValue(obj, p, root, prop);
        }
    }

    // One non-string element ends the key as an error before anything is written.
    void setStrings(QObject *obj, const QMetaProperty &p, QObject *root, const Property &prop)
    {
        if (prop.V.kind != Value::List)
            return error(root, prop.Name, QStringLiteral("a list of strings expected"));
        QStringList l;
        for (const Value &e : prop.V.list) {
            if (e.kind != Value::String)
                return error(root, prop.Name, QStringLiteral("a list of strings expected"));
            l << e.s;
        }
        if (!p.write(obj, l))
            warn(root, prop.Name, QStringLiteral("key cannot be written"));
    }

    // Clearing first makes the stored items replace the old ones. An exception from Add ends the
    // key as a warning, keeping the items already added.
    void setCollection(TCollection *coll, QObject *root, const Property &prop)
    {
        if (prop.V.kind != Value::Collection)
            return error(root, prop.Name, QStringLiteral("a collection expected"));
        coll->Clear();
        for (const Item &it : prop.V.items) {
            TCollectionItem *item = nullptr;
            try {
                item = coll->Add();
            } catch (const std::exception &e) {
                return warn(root, prop.Name, QString::fromUtf8(e.what()));
            }
            applyProps(item, it.Props);
        }
    }

    // Builds one variant of the key's type, then writes once; the read-only check comes first, so
    // a read-only key is only a warning whatever its value's kind.
    void setValue(QObject *obj, const QMetaProperty &p, QObject *root, const Property &prop)
    {
        const Value &v = prop.V;
        const int type = p.metaType().id();
        QVariant out;
        auto wrongKind = [&] { error(root, prop.Name, QStringLiteral("value of the wrong kind")); };
        if (!p.isWritable())
            return warn(root, prop.Name, QStringLiteral("key is read-only, skipped"));
        if (p.isEnumType()) {
            const QMetaEnum me = p.enumerator();
            if (p.isFlagType()) {
                if (v.kind != Value::Set)
                    return wrongKind();
                // Members are OR-ed together; one unknown member skips the whole key rather than
                // writing part of the set.
                int bits = 0;
                for (const QString &m : v.members) {
                    const int k = keyIndex(me, m);
                    if (k < 0)
                        return warn(root, prop.Name, QStringLiteral("unknown set member %1, skipped").arg(m));
                    bits |= me.value(k);
                }
                out = bits;
            } else if (v.kind == Value::Int) {
                // A number must name one of the enum's values: anything else is no value of the type.
                bool known = false;
                // For members 0, 1 and 2, the value 3 is an error.
                for (int k = 0; k < me.keyCount() && !known; ++k)
                    known = me.value(k) == v.i;
                if (!known)
                    return error(root, prop.Name, QStringLiteral("value %1 out of range").arg(v.i));
                out = int(v.i);
            } else {
                if (v.kind != Value::Ident)
                    return wrongKind();
                const int k = keyIndex(me, v.s);
                if (k < 0)
                    return warn(root, prop.Name, QStringLiteral("unknown value %1, skipped").arg(v.s));
                out = me.value(k);
            }
            // Recast to the enum's own meta type, of whatever size, so write receives the type the
            // property declares.
            out = enumVariant(p.metaType(), out.toInt());
        } else if (type == QMetaType::Bool) {
            if (v.kind != Value::True && v.kind != Value::False)
                return wrongKind();
            out = v.kind == Value::True;
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            // Single and Date are taken as doubles too; Currency is an integer in ten-thousandths,
            // so 12345 becomes 1.2345.
            if (v.kind == Value::Extended || v.kind == Value::Single || v.kind == Value::Date)
                out = v.f;
            else if (v.kind == Value::Int)
                out = double(v.i);
            else if (v.kind == Value::Currency)
                out = double(v.i) / 10000.0;
            else
                return wrongKind();
            if (type == QMetaType::Float) {
                const double d = out.toDouble();
                // Infinities and NaN pass; a finite value beyond float range, such as 1e39, is an
                // error rather than becoming infinite.
                if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
                    return error(root, prop.Name, QStringLiteral("value %1 out of range").arg(d));
                out = float(d);
            }
        } else if (type == QMetaType::QString) {
            if (v.kind != Value::String)
                return wrongKind();
            out = v.s;
        } else if (type == QMetaType::QByteArray) {
            if (v.kind != Value::Binary)
                return wrongKind();
            out = v.bytes;
        } else if (type == QMetaType::QStringList) {
            return wrongKind();
        } else {
            // Every other type is read as an integer: an Ident is resolved through the key's
            // IdentKeys names, then the number is range-checked and converted; a type QVariant
            // cannot convert to is of the wrong kind.
            Value num = v;
            if (v.kind == Value::Ident) {
                bool known = false;
                num.kind = Value::Int;
                num.i = identValue(identType(obj->metaObject(), p.name()), v.s, &known);
                if (!known)
                    return warn(root, prop.Name, QStringLiteral("unknown value %1, skipped").arg(v.s));
            }
            if (num.kind != Value::Int)
                return wrongKind();
            // fits checks only the narrow types; for example, 40000 for a short is an error.
            if (!fits(type, num.i))
                return error(root, prop.Name, QStringLiteral("value %1 out of range").arg(num.i));
            out = QVariant(num.i);
            if (!out.convert(p.metaType()))
                return wrongKind();
        }
        if (!p.write(obj, out))
            warn(root, prop.Name, QStringLiteral("key cannot be written"));
    }

    static int keyIndex(const QMetaEnum &me, const QString &name)
    {
        for (int k = 0; k < me.keyCount(); ++k)
            if (name.compare(QLatin1String(me.key(k)), Qt::CaseInsensitive) == 0)
                return k;
        return -1;
    }

    static bool fits(int type, qint64 v)
    {
        switch (type) {
        case QMetaType::Int:
            return v >= INT32_MIN && v <= INT32_MAX;
        case QMetaType::UInt:
            // Older files wrote unsigned keys above the signed range as negative numbers.
            return v >= INT32_MIN && v <= qint64(UINT32_MAX);
        case QMetaType::Short:
            return v >= INT16_MIN && v <= INT16_MAX;
        case QMetaType::UShort:
            return v >= 0 && v <= UINT16_MAX;
        case QMetaType::Char:
        case QMetaType::SChar:
            return v >= INT8_MIN && v <= INT8_MAX;
        case QMetaType::UChar:
            return v >= 0 && v <= UINT8_MAX;
        default:
            return true;
        }
    }
};

} // namespace

// Root is replaced only when every key could be stored; otherwise it is left as it was and the
// first error is returned.
QString objectToTree(const QObject *Component, Object &Root)
{
    TreeWriter w;
    Object o;
    o.ClassName = QLatin1String(Component->metaObject()->className());
    o.Name = Component->objectName();
    w.writeProps(Component, w.freshInstance(Component->metaObject()), QString(), o.Props);
    if (!w.Error.isEmpty())
        return w.Error;
    Root = std::move(o);
    return {};
}

QString treeToObject(const Object &Root, QObject *Component, QStringList &Warnings)
{
    // A trial on a fresh instance first, so that a damaged text changes nothing.
    if (std::unique_ptr<QObject> trial(Component->metaObject()->newInstance()); trial) {
        // The trial's warnings are thrown away, so each appears once, from the real read.
        QStringList trialWarnings;
        TreeReader t{trialWarnings, {}};
        t.applyProps(trial.get(), Root.Props);
        if (!t.Error.isEmpty())
            return t.Error;
    }
    TreeReader r{Warnings, {}};
    r.applyProps(Component, Root.Props);
    return r.Error;
}

} // namespace orvanta::stream

// Inserting replaces any list already under TypeName; the write lock keeps lookups from seeing it
// mid-change.
void orvanta::RegisterIntegerIdents(const QString &TypeName, const QList<QPair<QString, qint64>> &Idents)
{
    stream::IdentRegistry &r = stream::identRegistry();
    QWriteLocker lock(&r.lock);
    r.types.insert(TypeName, Idents);
}
