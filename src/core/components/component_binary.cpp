// Binary form ("TPF0") of the component streaming, little-endian.

#include "core/components/component_tree.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace orvanta::stream {

namespace {

// Type tags that open each value in the stream; the reader rejects any tag outside this list.
enum : quint8 {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
    vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20,
};


// IEEE double <-> 80-bit extended (64-bit mantissa with explicit integer bit, exponent bias 16383).
void toExtended(double v, uchar out[10])
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // The sign goes to bit 15 of the top 16-bit word. The 52 stored mantissa bits move up 11
    // places, under the explicit integer bit at bit 63.
    const quint16 sign = (bits >> 63) ? 0x8000 : 0;
    const int exp = int((bits >> 52) & 0x7FF);
    quint64 mant = bits & ((quint64(1) << 52) - 1);
    quint16 e = 0;
    quint64 m = 0;
    // Infinity and NaN keep the all-ones exponent, and a NaN's non-zero fraction survives the
    // shift.
    if (exp == 0x7FF) {
        e = 0x7FFF;
        m = (quint64(1) << 63) | (mant << 11);
    } else if (exp == 0 && mant == 0) {
        e = 0;
        m = 0;
    } else if (exp == 0) { // subnormal double: normal in extended
        // Shifts until bit 63 is set, lowering the exponent each time. The smallest subnormal
        // (mant 1) takes 52 shifts, giving e2 of -1074 and e of 15309, so 2^-1074 is stored
        // exactly.
        int e2 = 1 - 1023;
        m = mant << 11;
        while (!(m & (quint64(1) << 63))) {
            m <<= 1;
            --e2;
        }
        e = quint16(e2 + 16383);
    } else {
        m = (quint64(1) << 63) | (mant << 11);
        // Rebias: 1.0 has exp 1023, so e is 16383 and m is just the integer bit.
        e = quint16(exp - 1023 + 16383);
    }
    qToLittleEndian(m, out);
    qToLittleEndian(quint16(e | sign), out + 8);
}

double fromExtended(const uchar in[10])
{
    const quint64 m = qFromLittleEndian<quint64>(in);
    const quint16 se = qFromLittleEndian<quint16>(in + 8);
    const bool neg = se & 0x8000;
    const int e = se & 0x7FFF;
    double v;
    // m << 1 drops the explicit integer bit, so only a non-zero fraction reads as NaN. Finite
    // values are m times 2^(e-16383-63), so e of 16383 with only bit 63 set gives 1.
    if (e == 0x7FFF)
        v = (m << 1) ? std::nan("") : INFINITY;
    else if (m == 0)
        v = 0;
    else
        v = std::ldexp(double(m), e - 16383 - 63);
    return neg ? -v : v;
}

// Appends everything to Out. Error records only the first problem while writing goes on, so
// writeBinary checks Error before it uses the output.
class BinWriter
{
public:
    QByteArray Out;
    QString Error;

    void object(const Object &o)
    {
        // The prefix byte is written only when needed: high nibble F0, Flags bits 1 and 4 kept,
        // and bit 2 marking an index that follows. Flags 1 with an index gives F3.
        if (o.Flags || o.HasIndex) {
            Out += char(0xF0 | (o.Flags & 5) | (o.HasIndex ? 2 : 0));
            if (o.HasIndex)
                integer(o.Index);
        }
        shortStr(o.ClassName);
        shortStr(o.Name);
        props(o.Props);
        for (const Object &c : o.Children)
            object(c);
        // A zero byte ends the children list.
        Out += '\0';
    }

private:
    template <typename T>
    void put(T v)
    {
        uchar b[sizeof(T)];
        qToLittleEndian(v, b);
        Out.append(reinterpret_cast<const char *>(b), sizeof(T));
    }

    // One length byte, then the UTF-8 bytes. A longer name records an error and is cut to 255
    // bytes, so the length byte still matches what follows.
    void shortStr(const QString &s)
    {
        const QByteArray u = s.toUtf8();
        if (u.size() > 255 && Error.isEmpty())
            Error = QStringLiteral("Name too long for the binary form: %1").arg(s.left(40));
        Out += char(quint8(qMin<qsizetype>(u.size(), 255)));
        Out += u.left(255);
    }

    void props(const std::vector<Property> &ps)
    {
        for (const Property &p : ps) {
            shortStr(p.Name);
            value(p.V);
        }
        Out += '\0';
    }

    // Picks the narrowest tag that holds v: 100 takes one byte after vaInt8, 200 takes vaInt16
    // with bytes C8 00, and 40000 takes vaInt32.
    void integer(qint64 v)
    {
        if (v >= -128 && v <= 127) {
            Out += char(vaInt8);
            Out += char(qint8(v));
        } else if (v >= -32768 && v <= 32767) {
            Out += char(vaInt16);
            put(qint16(v));
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            Out += char(vaInt32);
            put(qint32(v));
        } else {
            Out += char(vaInt64);
            put(qint64(v));
        }
    }

    void string(const QString &s)
    {
        bool ascii = true;
        for (QChar c : s)
            if (c.unicode() > 127)
                ascii = false;
        // ASCII text goes out as single bytes: vaString with a one-byte length below 256, and
        // vaLString with a 32-bit length from 256 up.
        if (ascii) {
            const QByteArray a = s.toLatin1();
            if (a.size() < 256) {
                Out += char(vaString);
                Out += char(quint8(a.size()));
            } else {
                Out += char(vaLString);
                put(quint32(a.size()));
            }
            Out += a;
            return;
        }
        // Other text takes the shorter of UTF-8 and UTF-16. "é" is 2 UTF-8 bytes against 2 UTF-16
        // bytes and goes as vaWString, while "aé" is 3 bytes against 4 and goes as vaUTF8String.
        const QByteArray u = s.toUtf8();
        if (u.size() < 2 * s.size()) {
            Out += char(vaUTF8String);
            put(quint32(u.size()));
            Out += u;
        } else {
            Out += char(vaWString);
            put(quint32(s.size()));
            for (QChar c : s)
                put(quint16(c.unicode()));
        }
    }

    void value(const Value &v)
    {
        switch (v.kind) {
        case Value::Null:
            Out += char(vaNil);
            break;
        case Value::List:
            Out += char(vaList);
            for (const Value &e : v.list)
                value(e);
            Out += '\0';
            break;
        case Value::Int:
            integer(v.i);
            break;
        case Value::Extended: {
            Out += char(vaExtended);
            uchar b[10];
            toExtended(v.f, b);
            Out.append(reinterpret_cast<const char *>(b), 10);
            break;
        }
        case Value::Single:
            Out += char(vaSingle);
            // Narrowed to float; any precision beyond single is lost.
            put(float(v.f));
            break;
        // Currency and Date go out as the raw 64-bit integer and the raw double of the value, with
        // no conversion.
        case Value::Currency:
            Out += char(vaCurrency);
            put(qint64(v.i));
            break;
        case Value::Date:
            Out += char(vaDate);
            put(v.f);
            break;
        case Value::String:
            string(v.s);
            break;
        case Value::Ident:
            Out += char(vaIdent);
            shortStr(v.s);
            break;
        case Value::False:
            Out += char(vaFalse);
            break;
        case Value::True:
            Out += char(vaTrue);
            break;
        case Value::Binary:
            Out += char(vaBinary);
            put(quint32(v.bytes.size()));
            Out += v.bytes;
            break;
        case Value::Set:
            Out += char(vaSet);
            for (const QString &m : v.members)
                shortStr(m);
            Out += '\0';
            break;
        case Value::Collection:
            Out += char(vaCollection);
            // Each item is an optional index integer, the vaList marker, then its properties
            // ending in a zero byte; another zero byte closes the collection.
            for (const Item &it : v.items) {
                if (it.HasIndex)
                    integer(it.Index);
                Out += char(vaList);
                props(it.Props);
            }
            Out += '\0';
            break;
        }
    }
};

// Reads through a reference to Data, so the array must outlive the reader. p is the read position,
// and every read is bounds-checked through need.
class BinReader
{
public:
    explicit BinReader(const QByteArray &Data)
        : d(Data)
    {
    }

    QString Error;

    bool object(Object &o, int depth = 0)
    {
        // Depth counts nested objects and values, so deeply nested input stops at MaxDepth instead
        // of recursing further.
        if (depth > MaxDepth)
            return fail(QStringLiteral("objects nested too deeply"));
        quint8 b;
        if (!peek(b))
            return false;
        // A byte with high nibble F0 is the prefix the writer emits for flags or an index. Any
        // other byte is the class name's length byte and is left unread here.
        if ((b & 0xF0) == 0xF0) {
            ++p;
            o.Flags = b & 5;
            if (b & 2) {
                Value v;
                if (!value(v, depth) || v.kind != Value::Int)
                    return fail(QStringLiteral("invalid object index"));
                o.HasIndex = true;
                o.Index = v.i;
            }
        }
        if (!shortStr(o.ClassName) || !shortStr(o.Name) || !props(o.Props, depth))
            return false;
        // Child objects follow until a zero byte, each read one level deeper.
        return untilEnd([&] {
            o.Children.emplace_back();
            return object(o.Children.back(), depth + 1);
        });
    }

    bool atEnd() const { return p == d.size(); }

private:
    const QByteArray &d;
    qsizetype p = 0;

    bool fail(const QString &what)
    {
        // Only the first error is kept, with the offset at which it happened.
        if (Error.isEmpty())
            Error = QStringLiteral("Invalid stream format at byte %1: %2").arg(p).arg(what);
        return false;
    }

    bool need(qsizetype n)
    {
        // Compares the bytes left with n, rather than p + n with the size, so a large n cannot
        // overflow. With p 10, size 12 and n 5, the check fails because 2 < 5; a negative n also
        // fails.
        if (n < 0 || d.size() - p < n)
            return fail(QStringLiteral("unexpected end of data"));
        return true;
    }

    bool peek(quint8 &b)
    {
        if (!need(1))
            return false;
        b = quint8(d[p]);
        return true;
    }

    bool byte(quint8 &b)
    {
        if (!peek(b))
            return false;
        ++p;
        return true;
    }

    template <typename T>
    bool get(T &v)
    {
        if (!need(sizeof(T)))
            return false;
        v = qFromLittleEndian<T>(d.constData() + p);
        p += sizeof(T);
        return true;
    }

    // An integer stored in T bytes, widened into v.
    template <typename T>
    bool getInt(Value &v)
    {
        T x;
        v.kind = Value::Int;
        if (!get(x))
            return false;
        v.i = x;
        return true;
    }

    bool bytes(qsizetype n, QByteArray &out)
    {
        if (!need(n))
            return false;
        out = d.mid(p, n);
        p += n;
        return true;
    }

    bool shortStr(QString &s)
    {
        quint8 n;
        QByteArray b;
        if (!byte(n) || !bytes(n, b))
            return false;
        s = QString::fromUtf8(b);
        return true;
    }

    // Reads entries with ReadOne until the zero byte that closes the list, which it consumes.
    template <typename F>
    bool untilEnd(F ReadOne)
    {
        // Peeks first, so an entry's own first byte is left for ReadOne; only the closing zero is
        // consumed.
        for (;;) {
            quint8 b;
            if (!peek(b))
                return false;
            if (b == 0) {
                ++p;
                return true;
            }
            if (!ReadOne())
                return false;
        }
    }

    bool props(std::vector<Property> &ps, int depth)
    {
        return untilEnd([&] {
            Property prop;
            if (!shortStr(prop.Name) || !value(prop.V, depth + 1))
                return false;
            ps.push_back(std::move(prop));
            return true;
        });
    }

    bool value(Value &v, int depth)
    {
        if (depth > MaxDepth)
            return fail(QStringLiteral("values nested too deeply"));
        quint8 type;
        if (!byte(type))
            return false;
        switch (type) {
        case vaNil:
            v.kind = Value::Null;
            return true;
        case vaList:
            v.kind = Value::List;
            return untilEnd([&] {
                v.list.emplace_back();
                return value(v.list.back(), depth + 1);
            });
        case vaInt8:
            return getInt<qint8>(v);
        case vaInt16:
            return getInt<qint16>(v);
        case vaInt32:
            return getInt<qint32>(v);
        case vaInt64:
            return getInt<qint64>(v);
        case vaExtended: {
            v.kind = Value::Extended;
            if (!need(10))
                return false;
            v.f = fromExtended(reinterpret_cast<const uchar *>(d.constData() + p));
            p += 10;
            return true;
        }
        case vaSingle: {
            float x;
            v.kind = Value::Single;
            if (!get(x))
                return false;
            v.f = x;
            return true;
        }
        case vaCurrency:
            v.kind = Value::Currency;
            return get(v.i);
        case vaDate:
            v.kind = Value::Date;
            return get(v.f);
        case vaString: {
            quint8 n;
            QByteArray b;
            v.kind = Value::String;
            if (!byte(n) || !bytes(n, b))
                return false;
            // vaString bytes are read as Latin-1, matching the ASCII-only text the writer puts
            // there.
            v.s = QString::fromLatin1(b);
            return true;
        }
        case vaLString:
        case vaUTF8String: {
            quint32 n;
            QByteArray b;
            v.kind = Value::String;
            if (!get(n) || !bytes(qsizetype(n), b))
                return false;
            v.s = type == vaLString ? QString::fromLatin1(b) : QString::fromUtf8(b);
            return true;
        }
        case vaWString: {
            quint32 n;
            QByteArray b;
            v.kind = Value::String;
            if (!get(n))
                return false;
            // Caps n so n*2 stays within int32. The bytes are checked for presence before the
            // string is sized, so a claimed count larger than the data fails without a large
            // allocation.
            if (n > quint32(INT32_MAX / 2))
                return fail(QStringLiteral("string of %1 characters too long").arg(n));
            if (!bytes(qsizetype(n) * 2, b))
                return false;
            v.s.resize(n);
            for (quint32 k = 0; k < n; ++k)
                v.s[k] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * k));
            return true;
        }
        case vaIdent:
            v.kind = Value::Ident;
            return shortStr(v.s);
        case vaFalse:
            v.kind = Value::False;
            return true;
        case vaTrue:
            v.kind = Value::True;
            return true;
        case vaBinary: {
            quint32 n;
            v.kind = Value::Binary;
            return get(n) && bytes(qsizetype(n), v.bytes);
        }
        // Members run until an empty name, which is how the writer's closing zero byte reads.
        case vaSet:
            v.kind = Value::Set;
            for (;;) {
                QString m;
                if (!shortStr(m))
                    return false;
                if (m.isEmpty())
                    return true;
                v.members << m;
            }
        case vaCollection:
            v.kind = Value::Collection;
            for (;;) {
                quint8 b;
                if (!byte(b))
                    return false;
                if (b == 0)
                    return true;
                Item it;
                // Only 8, 16 and 32-bit integer tags are taken as an item index. p steps back so
                // value reads the tag again, and the byte after the index must then be vaList.
                if (b == vaInt8 || b == vaInt16 || b == vaInt32) {
                    --p;
                    Value idx;
                    if (!value(idx, depth + 1))
                        return false;
                    it.HasIndex = true;
                    it.Index = idx.i;
                    if (!byte(b))
                        return false;
                }
                if (b != vaList)
                    return fail(QStringLiteral("collection item expected"));
                if (!props(it.Props, depth + 1))
                    return false;
                v.items.push_back(std::move(it));
            }
        default:
            // Steps back so the reported offset is that of the unknown tag.
            --p;
            return fail(QStringLiteral("unknown value type %1").arg(type));
        }
    }
};

} // namespace

// Out is assigned only when no error was recorded; on error it keeps its old content.
QString writeBinary(const Object &Root, QByteArray &Out)
{
    BinWriter w;
    w.Out = "TPF0";
    w.object(Root);
    if (!w.Error.isEmpty())
        return w.Error;
    Out = w.Out;
    return {};
}

QString parseBinary(const QByteArray &Data, Object &Root)
{
    if (!Data.startsWith("TPF0"))
        return QStringLiteral("Invalid stream format: signature missing");
    // The reader holds a reference, so body stays alive for it; error offsets count from after the
    // four signature bytes.
    const QByteArray body = Data.mid(4);
    BinReader r(body);
    Object o;
    // Every failure carries a text: an empty one would read as success with nothing applied.
    if (!r.object(o))
        return r.Error.isEmpty() ? QStringLiteral("Invalid stream format") : r.Error;
    // Bytes left after the root object are rejected rather than ignored.
    if (!r.atEnd())
        return QStringLiteral("Invalid stream format: data after the end of the object");
    Root = std::move(o);
    return {};
}

} // namespace orvanta::stream
