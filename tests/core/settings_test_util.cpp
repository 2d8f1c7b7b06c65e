/*
 * Turns the Qt property values of settings objects into text and finds the first place where two
 * objects differ. valueText formats one property: enum values print as key names, object pointers
 * print as a collection count or font text, and anything else is formatted by its meta type.
 * keyText looks a key up by name and passes it to valueText. compareObjects walks every property
 * except objectName and hands each one to compareValues, which recurses into nested objects and
 * into collection items pairwise. The walk stops at the first mismatch and returns its dotted
 * path. useScratchDataFolder also changes the DataFolder global as a side effect.
 */
#include "settings_test_util.h"

#include "core/components/classes.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_font.h"
#include "test_env.h"

#include <QDir>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QStringList>

namespace orvanta::test {

namespace {

// For a font named Arial with height 10, color 0 and no style flags, this yields "Arial,10,0,[]";
// set flags are listed in the enum's declaration order.
QString fontText(const TFont &f)
{
    QStringList styles;
    // fromType only works if TFontStyles is registered with the meta-object system as a Qt enum or
    // flag.
    const QMetaEnum e = QMetaEnum::fromType<TFont::TFontStyles>();
    for (int i = 0; i < e.keyCount(); ++i)
        if (f.Style.testFlag(TFont::TFontStyle(e.value(i))))
            styles << QString::fromLatin1(e.key(i));
    return QStringLiteral("%1,%2,%3,[%4]").arg(f.Name).arg(f.Height).arg(f.Color).arg(styles.join(QLatin1Char(',')));
}

QString valueText(const QMetaProperty &p, const QVariant &v)
{
    // The enum check comes first, so an enum property prints its key rather than its number; a
    // value that is not one of the enum's keys makes valueToKey return null, which gives an empty
    // string.
    if (p.isEnumType())
        return QString::fromLatin1(p.enumerator().valueToKey(v.toInt()));
    const QMetaType t = p.metaType();
    // Object pointers of any other class print as "?object", so a mismatch message still shows
    // something for them.
    if (t.flags() & QMetaType::PointerToQObject) {
        QObject *o = v.value<QObject *>();
        if (auto *c = qobject_cast<TCollection *>(o))
            return c->Count() == 0 ? QStringLiteral("<>") : QStringLiteral("<%1>").arg(c->Count());
        if (auto *f = qobject_cast<TFont *>(o))
            return fontText(*f);
        return QStringLiteral("?object");
    }
    switch (t.id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // Seventeen significant digits make a double round-trip, so 0.1 prints as
        // 0.10000000000000001 and differences in the last bits are not hidden.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QStringList:
        return v.toStringList().join(QLatin1Char('|'));
    default:
        return v.toString();
    }
}

// Declared ahead because compareValues and compareObjects recurse into each other.
QString compareObjects(const QObject &a, const QObject &b, const QString &path);

QString compareValues(const QMetaProperty &p, const QVariant &va, const QVariant &vb, const QString &path)
{
    if (p.metaType().flags() & QMetaType::PointerToQObject) {
        QObject *oa = va.value<QObject *>();
        QObject *ob = vb.value<QObject *>();
        // Two nulls compare equal; when only one side is null, the message carries no values.
        if (!oa || !ob)
            return oa == ob ? QString() : path + QStringLiteral(": one side is null");
        auto *ca = qobject_cast<TCollection *>(oa);
        auto *cb = qobject_cast<TCollection *>(ob);
        // Items are compared by index only when both sides are collections, and the counts are
        // checked first so that Items(i) stays in range on both sides.
        if (ca && cb) {
            if (ca->Count() != cb->Count())
                return QStringLiteral("%1: %2 items vs %3").arg(path).arg(ca->Count()).arg(cb->Count());
            for (int i = 0; i < ca->Count(); ++i) {
                const QString d = compareObjects(*ca->Items(i), *cb->Items(i), QStringLiteral("%1[%2]").arg(path).arg(i));
                if (!d.isEmpty())
                    return d;
            }
            return {};
        }
        return compareObjects(*oa, *ob, path);
    }
    if (va == vb)
        return {};
    return QStringLiteral("%1: %2 vs %3").arg(path, valueText(p, va), valueText(p, vb));
}

QString compareObjects(const QObject &a, const QObject &b, const QString &path)
{
    const QMetaObject *mo = a.metaObject();
    // A class mismatch stops the comparison at once, because the property indexes of two different
    // classes would not line up.
    if (mo != b.metaObject())
        return path + QStringLiteral(": different classes");
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Skipping objectName means two objects that differ only in their instance name compare
        // equal.
        if (QByteArray(p.name()) == "objectName")
            continue;
        // Paths grow like "Columns[2].Width"; at the top level, where the path is empty, a
        // property contributes only its bare name.
        const QString sub = path.isEmpty() ? QString::fromLatin1(p.name()) : path + QLatin1Char('.') + QLatin1String(p.name());
        const QString d = compareValues(p, p.read(&a), p.read(&b), sub);
        if (!d.isEmpty())
            return d;
    }
    return {};
}

} // namespace

QString keyText(const QObject &obj, const char *key)
{
    const QMetaObject *mo = obj.metaObject();
    const int i = mo->indexOfProperty(key);
    // An unknown key yields "?missing" instead of failing.
    if (i < 0)
        return QStringLiteral("?missing");
    const QMetaProperty p = mo->property(i);
    return valueText(p, p.read(&obj));
}

QString firstDifference(const QObject &a, const QObject &b) { return compareObjects(a, b, QString()); }

QString useScratchDataFolder(const QString &name)
{
    // The trailing slash lets callers append names directly; for example, the subfolder below
    // becomes <dir>/Profile.
    const QString dir = makeScratchDir(name) + QLatin1Char('/');
    DataFolder = dir;
    // The result of mkpath is not checked.
    QDir().mkpath(dir + QStringLiteral("Profile"));
    return dir;
}

} // namespace orvanta::test
