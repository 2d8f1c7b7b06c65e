// Component text: the readable form of the settings files.

#include "core/components/component_tree.h"

#include <QStringDecoder>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvanta::stream {

namespace {

// Maximum number of characters string() writes, counted from the start of the current output line,
// before it breaks the run with " +" and a new line. It is also the length above which a string
// starts on its own line.
constexpr int LineLength = 64;
// Bytes per line of a binary value, so each full line holds 64 hex digits.
constexpr int BytesPerLine = 32;

// True when every UTF-16 unit is at most 127; an empty string counts as ASCII.
bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 127)
            return false;
    return true;
}

// Declared ahead because valueAscii and namesAscii call each other through collection items.
bool namesAscii(const std::vector<Property> &props);

// Checks only the kinds the writer copies verbatim as UTF-8: identifiers, set members, and names
// inside lists and collections. String values pass because string() escapes every non-ASCII unit
// as a #code.
bool valueAscii(const Value &v)
{
    switch (v.kind) {
    case Value::Ident:
        return isAscii(v.s);
    case Value::Set:
        for (const QString &m : v.members)
            if (!isAscii(m))
                return false;
        return true;
    case Value::List:
        for (const Value &e : v.list)
            if (!valueAscii(e))
                return false;
        return true;
    case Value::Collection:
        for (const Item &it : v.items)
            if (!namesAscii(it.Props))
                return false;
        return true;
    default:
        return true;
    }
}

bool namesAscii(const std::vector<Property> &props)
{
    for (const Property &p : props)
        if (!isAscii(p.Name) || !valueAscii(p.V))
            return false;
    return true;
}

// Walks the whole tree (class names, object names, properties and children) and stops at the first
// non-ASCII text; writeText uses the result to decide whether to write a UTF-8 byte order mark.
bool objectAscii(const Object &o)
{
    if (!isAscii(o.ClassName) || !isAscii(o.Name) || !namesAscii(o.Props))
        return false;
    for (const Object &c : o.Children)
        if (!objectAscii(c))
            return false;
    return true;
}

// Serializes an Object tree into the text form by appending to Out; level is the current nesting
// depth, each level indents two spaces, and every line ends in CR LF.
class TextWriter
{
public:
    QByteArray Out;

    // Writes the header line, then all properties, then all children one level deeper, then "end"
    // at the header's indent. Properties always come before children, which is the order
    // objectParts requires when reading back.
    void object(const Object &o)
    {
        indent();
        // Bit 1 wins over bit 4, so an object with both flags is written as inherited; with
        // neither bit set it is written as "object".
        Out += (o.Flags & 1) ? "inherited " : (o.Flags & 4) ? "inline " : "object ";
        // An unnamed object writes just the class, as in "object TFoo"; a named one writes "object
        // Bar: TFoo", which the parser splits at the colon.
        if (!o.Name.isEmpty())
            Out += o.Name.toUtf8() + ": ";
        Out += o.ClassName.toUtf8();
        if (o.HasIndex)
            Out += " [" + QByteArray::number(o.Index) + "]";
        Out += "\r\n";
        ++level;
        for (const Property &p : o.Props)
            property(p);
        for (const Object &c : o.Children)
            object(c);
        --level;
        indent();
        Out += "end\r\n";
    }

private:
    int level = 0;

    void indent() { Out.append(2 * level, ' '); }
    // Breaks the line and indents to the current level; used before each list element, each
    // collection item and each continued string.
    void newLine()
    {
        Out += "\r\n";
        indent();
    }

    void property(const Property &p)
    {
        indent();
        Out += p.Name.toUtf8() + " = ";
        value(p.V);
        Out += "\r\n";
    }

    // Writes one value without a line end, since the caller adds CR LF; nested lists and
    // collections raise level so their lines sit one step deeper than the property.
    void value(const Value &v)
    {
        switch (v.kind) {
        case Value::Null:
            Out += "nil";
            break;
        case Value::List:
            // Each element goes on its own deeper line and the closing parenthesis follows the
            // last element directly; an empty list gives "()".
            Out += '(';
            ++level;
            for (const Value &e : v.list) {
                newLine();
                value(e);
            }
            --level;
            Out += ')';
            break;
        case Value::Int:
            Out += QByteArray::number(v.i);
            break;
        case Value::Extended:
            Out += formatExtended(v.f);
            break;
        case Value::Single:
            // Seven significant digits with the s suffix, so 1.5 becomes "1.5s"; toUpper turns an
            // exponent into "E", which numberToken accepts.
            Out += QByteArray::number(v.f, 'g', 7).toUpper() + 's';
            break;
        case Value::Currency:
            // The stored count of 1/10000 is divided back, so i = 15000 writes "1.5c"; the parser
            // multiplies by 10000 again.
            Out += QByteArray::number(double(v.i) / 10000.0, 'g', 19).toUpper() + 'c';
            break;
        case Value::Date:
            // Fifteen significant digits with the d suffix, which valueBody reads back as Date.
            Out += QByteArray::number(v.f, 'g', 15).toUpper() + 'd';
            break;
        case Value::String:
            string(v.s);
            break;
        case Value::Ident:
            Out += v.s.toUtf8();
            break;
        case Value::False:
            Out += "False";
            break;
        case Value::True:
            Out += "True";
            break;
        case Value::Binary:
            binary(v.bytes);
            break;
        case Value::Set:
            // Members are written comma-separated in their stored order, as "[a, b]"; an empty set
            // gives "[]".
            Out += '[';
            for (qsizetype n = 0; n < v.members.size(); ++n) {
                if (n)
                    Out += ", ";
                Out += v.members[n].toUtf8();
            }
            Out += ']';
            break;
        case Value::Collection:
            // Each item starts on its own line one level deeper, its properties go one level
            // deeper still, and its "end" returns to the item's indent; the closing '>' follows
            // the last "end" directly.
            Out += '<';
            ++level;
            for (const Item &it : v.items) {
                newLine();
                Out += "item";
                if (it.HasIndex)
                    Out += " [" + QByteArray::number(it.Index) + "]";
                Out += "\r\n";
                ++level;
                for (const Property &p : it.Props)
                    property(p);
                --level;
                indent();
                Out += "end";
            }
            --level;
            Out += '>';
            break;
        }
    }

    // Printable ASCII runs go between apostrophes, everything else as #code; a run breaks after 64
    // characters counted from the start of the line, and a string over 64 characters starts on a new line.
    void string(const QString &w)
    {
        const qsizetype L = w.size();
        if (L == 0) {
            Out += "''";
            return;
        }
        // The apostrophe is excluded, so it is written as #39 rather than doubled; control
        // characters and units above 127 likewise become #codes.
        auto printable = [](char16_t c) { return c >= 32 && c != u'\'' && c <= 127; };
        // Raised so that continuation lines sit one indent deeper than the property.
        ++level;
        // A 70-character string therefore starts on a fresh line instead of after "Name = ".
        if (L > LineLength)
            newLine();
        // i is the next unit to write and k is where the current output line began; runs are
        // limited by i - k.
        qsizetype i = 0, k = 0;
        do {
            bool lineBreak = false;
            const char16_t c = w[i].unicode();
            if (printable(c)) {
                const qsizetype j = i;
                // Takes at least one unit, then extends the run while units stay printable and the
                // line has room. For example, 70 printable units give a quoted run of 64, then "
                // +", a new line, and a run of 6.
                do
                    ++i;
                while (i < L && printable(w[i].unicode()) && i - k < LineLength);
                if (i - k >= LineLength)
                    lineBreak = true;
                Out += '\'';
                for (qsizetype n = j; n < i; ++n)
                    Out += char(w[n].unicode());
                Out += '\'';
            } else {
                // A non-printable unit is written in decimal, such as "#13", and counts as one
                // unit toward the line limit however many digits it takes.
                Out += '#' + QByteArray::number(int(c));
                ++i;
                if (i - k >= LineLength)
                    lineBreak = true;
            }
            // No " +" follows the last piece, so a string of exactly 64 units stays on one line.
            if (lineBreak && i < L) {
                Out += " +";
                newLine();
                k = i;
            }
        } while (i < L);
        --level;
    }

    // Fewer than 32 bytes stay on the property's line, as in "{0A1B}"; 32 or more put each 32-byte
    // chunk on its own deeper line, and an empty array gives "{}".
    void binary(const QByteArray &b)
    {
        Out += '{';
        ++level;
        const bool multiLine = b.size() >= BytesPerLine;
        for (qsizetype pos = 0; pos < b.size(); pos += BytesPerLine) {
            if (multiLine)
                newLine();
            Out += b.mid(pos, BytesPerLine).toHex().toUpper();
        }
        --level;
        Out += '}';
    }
};

// --- Parser ----------------------------------------------------------------------------------------------

struct Token
{
    enum Type { Eof, Symbol, Ident, String, Int, Float };
    Type type = Eof;
    QChar sym;
    QString text; // Ident, String
    qint64 i = 0;
    double f = 0;
    // Suffix of a Float token; an explicit 'f' suffix is stored as 0, the same as no suffix, and
    // yields Extended.
    char floatType = 0; // 0, 's', 'c', 'd'
    // Line where the token began, used in error messages.
    int line = 1;
};

class Parser
{
public:
    // Keeps a reference to Text, so the string must outlive the parser, as the local in parseText
    // does.
    explicit Parser(const QString &Text)
        : s(Text)
    {
    }

    // First error message; it stays empty while parsing succeeds.
    QString error;

    // Reads exactly one root object from the whole text; o may be partly filled when false is
    // returned.
    bool object(Object &o)
    {
        // next() loads the first token, since every parse step expects t to hold the current
        // token.
        if (!next() || !objectBody(o))
            return false;
        // Keys after the last "end" would be lost without a word: the text is damaged.
        if (t.type != Token::Eof)
            return fail(QStringLiteral("text after the end of the object"));
        return true;
    }

private:
    const QString &s;
    qsizetype p = 0;
    int line = 1;
    // Shared by objectBody and value, so nested objects and nested values count together against
    // MaxDepth.
    int depth = 0;
    Token t;

    // Keeps only the first failure, because false propagates up the recursion and later calls
    // would otherwise overwrite the cause; the line is that of the current token.
    bool fail(const QString &what)
    {
        if (error.isEmpty())
            error = QStringLiteral("Line %1: %2").arg(t.line).arg(what);
        return false;
    }

    bool isIdentStart(QChar c) const { return c == u'_' || c.isLetter(); }
    bool isIdentChar(QChar c) const { return c == u'_' || c.isLetterOrNumber(); }

    // Loads the next token into t and returns false only for a malformed string or number; at the
    // end of the text t becomes Eof and the result is still true.
    bool next()
    {
        // Whitespace and all control characters are skipped, and only LF advances the line count,
        // so CR LF and LF endings count the same.
        while (p < s.size() && (s[p].isSpace() || s[p].unicode() < 32)) {
            if (s[p] == u'\n')
                ++line;
            ++p;
        }
        t = Token();
        t.line = line;
        if (p >= s.size())
            return true;
        const QChar c = s[p];
        // Letters include non-ASCII ones, matching the non-ASCII names writeText can emit under a
        // byte order mark.
        if (isIdentStart(c)) {
            const qsizetype b = p;
            while (p < s.size() && isIdentChar(s[p]))
                ++p;
            t.type = Token::Ident;
            t.text = s.mid(b, p - b);
            return true;
        }
        if (c == u'\'' || c == u'#')
            return stringToken();
        // A minus starts a number only when a digit or '$' follows; otherwise it becomes a Symbol.
        if (c.isDigit() || c == u'$' || (c == u'-' && p + 1 < s.size() && (s[p + 1].isDigit() || s[p + 1] == u'$')))
            return numberToken();
        t.type = Token::Symbol;
        t.sym = c;
        ++p;
        return true;
    }

    // Joins adjacent quoted runs and #codes with no space between them, so 'ab'#13#10'cd' is one
    // token. It stops at the first other character, leaving '+' continuation to valueBody.
    bool stringToken()
    {
        t.type = Token::String;
        while (p < s.size()) {
            if (s[p] == u'\'') {
                ++p;
                for (;;) {
                    // A quoted run must close on its own line, which the writer always does before
                    // " +".
                    if (p >= s.size() || s[p] == u'\r' || s[p] == u'\n')
                        return fail(QStringLiteral("unterminated string"));
                    if (s[p] == u'\'') {
                        // A doubled apostrophe inside quotes stands for one literal apostrophe.
                        if (p + 1 < s.size() && s[p + 1] == u'\'') {
                            t.text += u'\'';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    t.text += s[p++];
                }
            } else if (s[p] == u'#') {
                ++p;
                uint code = 0;
                bool ok = false;
                // "#$41" is read as hexadecimal and "#65" as decimal; with no digits, toUInt fails
                // and the string is rejected.
                if (p < s.size() && s[p] == u'$') {
                    ++p;
                    const qsizetype b = p;
                    while (p < s.size() && isxdigit(s[p].toLatin1()))
                        ++p;
                    code = s.mid(b, p - b).toUInt(&ok, 16);
                } else {
                    const qsizetype b = p;
                    while (p < s.size() && s[p].isDigit())
                        ++p;
                    code = s.mid(b, p - b).toUInt(&ok, 10);
                }
                // Each code is a single UTF-16 unit, so a character outside the BMP must come as
                // two codes, as the writer produces them.
                if (!ok || code > 0xFFFF)
                    return fail(QStringLiteral("invalid character code in string"));
                t.text += QChar(char16_t(code));
            } else {
                break;
            }
        }
        return true;
    }

    // Reads decimal or $-hex integers, and floats with an optional exponent and type suffix; b
    // includes any minus sign, so num keeps it.
    bool numberToken()
    {
        const qsizetype b = p;
        bool neg = false;
        // next() has already checked that a digit or '$' follows the minus, so s[p] stays in
        // range.
        if (s[p] == u'-') {
            neg = true;
            ++p;
        }
        if (s[p] == u'$') {
            ++p;
            const qsizetype hb = p;
            while (p < s.size() && isxdigit(s[p].toLatin1()))
                ++p;
            bool ok = false;
            // A bare "$" leaves no digits and fails here; more than 16 digits overflow and fail as
            // well.
            const quint64 v = s.mid(hb, p - hb).toULongLong(&ok, 16);
            if (!ok)
                return fail(QStringLiteral("invalid number"));
            // 16 hex digits are the two's complement bits ($FFFFFFFFFFFFFFFF is -1); a minus sign allows
            // down to -$8000000000000000.
            if (neg && v > quint64(1) << 63)
                return fail(QStringLiteral("number out of range"));
            t.type = Token::Int;
            // Negation is done in unsigned arithmetic, so -$8000000000000000 wraps to the minimum
            // qint64 and $FFFFFFFFFFFFFFFF without a sign becomes -1.
            t.i = qint64(neg ? quint64(0) - v : v);
            return true;
        }
        while (p < s.size() && s[p].isDigit())
            ++p;
        bool isFloat = false;
        while (p < s.size() && (s[p].isDigit() || s[p] == u'.' || s[p] == u'e' || s[p] == u'E' ||
                                ((s[p] == u'+' || s[p] == u'-') && (s[p - 1] == u'e' || s[p - 1] == u'E')))) {
            isFloat = true;
            ++p;
        }
        const QString num = s.mid(b, p - b);
        if (p < s.size()) {
            // A suffix letter in either case forces a float even on an integer, so "12c" is
            // Currency 12 and "3D" is a Date.
            const char f = char(s[p].toLower().toLatin1());
            if (f == 's' || f == 'c' || f == 'd' || f == 'f') {
                isFloat = true;
                t.floatType = f == 'f' ? 0 : f;
                ++p;
            }
        }
        bool ok = false;
        if (isFloat) {
            t.type = Token::Float;
            t.f = num.toDouble(&ok);
        } else {
            t.type = Token::Int;
            // An integer too large for qint64 makes toLongLong fail, which is reported as an
            // invalid number.
            t.i = num.toLongLong(&ok);
        }
        if (!ok)
            return fail(QStringLiteral("invalid number '%1'").arg(num));
        return true;
    }

    bool isSym(char c) const { return t.type == Token::Symbol && t.sym == QLatin1Char(c); }
    bool isWord(const char *w) const
    {
        // Keywords compare case-insensitively, so "END" works as "end".
        return t.type == Token::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // Fails unless t is the symbol c, then advances past it.
    bool expectSym(char c)
    {
        if (!isSym(c))
            return fail(QStringLiteral("'%1' expected").arg(QLatin1Char(c)));
        return next();
    }

    // An optional "[n]" after an object's class name or an "item".
    bool optionalIndex(bool &AHasIndex, qint64 &AIndex)
    {
        // A missing index is no error; the flags keep whatever the caller had set.
        if (!isSym('['))
            return true;
        if (!next())
            return false;
        if (t.type != Token::Int)
            return fail(QStringLiteral("index expected"));
        AHasIndex = true;
        AIndex = t.i;
        // Only an Int token is accepted, so "[-1]" works but "[1.0]" fails.
        return next() && expectSym(']');
    }

    // Wraps objectParts in the depth guard; depth is restored on both success and failure.
    bool objectBody(Object &o)
    {
        if (depth >= MaxDepth)
            return fail(QStringLiteral("objects nested too deeply"));
        ++depth;
        const bool ok = objectParts(o);
        --depth;
        return ok;
    }

    // The grammar is: keyword, then "Name: Class" or just "Class", an optional [n], properties,
    // child objects, and "end". A property placed after a child is not accepted and ends in "'end'
    // expected".
    bool objectParts(Object &o)
    {
        if (isWord("inherited"))
            o.Flags = 1;
        else if (isWord("inline"))
            o.Flags = 4;
        else if (!isWord("object"))
            return fail(QStringLiteral("'object' expected"));
        if (!next())
            return false;
        if (t.type != Token::Ident)
            return fail(QStringLiteral("class name expected"));
        o.ClassName = t.text;
        if (!next())
            return false;
        // The first identifier counts as the class until a colon shows it was the name, so "object
        // Bar: TFoo" gives Name Bar and ClassName TFoo.
        if (isSym(':')) {
            if (!next())
                return false;
            if (t.type != Token::Ident)
                return fail(QStringLiteral("class name expected"));
            o.Name = o.ClassName;
            o.ClassName = t.text;
            if (!next())
                return false;
        }
        if (!optionalIndex(o.HasIndex, o.Index))
            return false;
        // The loop also stops on any non-identifier token, which then fails at the "end" check.
        while (t.type == Token::Ident && !isWord("end") && !isWord("object") && !isWord("inherited") &&
               !isWord("inline")) {
            o.Props.emplace_back();
            if (!property(o.Props.back()))
                return false;
        }
        while (isWord("object") || isWord("inherited") || isWord("inline")) {
            o.Children.emplace_back();
            if (!objectBody(o.Children.back()))
                return false;
        }
        if (!isWord("end"))
            return fail(QStringLiteral("'end' expected"));
        return next();
    }

    // Called with t on the property's first identifier; "Font.Style = x" is stored under the
    // dotted name "Font.Style".
    bool property(Property &prop)
    {
        prop.Name = t.text;
        if (!next())
            return false;
        while (isSym('.')) {
            if (!next())
                return false;
            if (t.type != Token::Ident)
                return fail(QStringLiteral("property name expected"));
            prop.Name += u'.' + t.text;
            if (!next())
                return false;
        }
        if (!expectSym('='))
            return false;
        return value(prop.V);
    }

    // Applies the same depth guard as objectBody over the shared counter.
    bool value(Value &v)
    {
        if (depth >= MaxDepth)
            return fail(QStringLiteral("values nested too deeply"));
        ++depth;
        const bool ok = valueBody(v);
        --depth;
        return ok;
    }

    // Dispatches on the current token and always leaves t on the token after the value.
    bool valueBody(Value &v)
    {
        switch (t.type) {
        case Token::Eof:
            return fail(QStringLiteral("value expected"));
        case Token::Int:
            v.kind = Value::Int;
            v.i = t.i;
            return next();
        case Token::Float:
            switch (t.floatType) {
            case 's':
                v.kind = Value::Single;
                v.f = t.f;
                break;
            case 'c':
                // Currency is a 64-bit count of 1/10000.
                if (!(std::fabs(t.f) < 9.2e14))
                    return fail(QStringLiteral("number out of range"));
                v.kind = Value::Currency;
                // The bound above keeps t.f * 10000 under 9.2e18, below the qint64 limit of about
                // 9.22e18, so llround cannot overflow; writing the test negated also rejects NaN.
                // For example, 1.5c becomes 15000.
                v.i = qint64(std::llround(t.f * 10000.0));
                break;
            case 'd':
                v.kind = Value::Date;
                v.f = t.f;
                break;
            default:
                v.kind = Value::Extended;
                v.f = t.f;
            }
            return next();
        case Token::String:
            v.kind = Value::String;
            // Pieces joined by '+' are concatenated, so 'ab' + 'cd' gives "abcd", matching the
            // writer's broken lines; a '+' followed by anything but a string fails.
            for (;;) {
                v.s += t.text;
                if (!next())
                    return false;
                if (!isSym('+'))
                    return true;
                if (!next())
                    return false;
                if (t.type != Token::String)
                    return fail(QStringLiteral("string expected"));
            }
        case Token::Ident:
            // True, False and nil are recognised in any case; any other identifier is kept
            // verbatim as an Ident value.
            if (isWord("True"))
                v.kind = Value::True;
            else if (isWord("False"))
                v.kind = Value::False;
            else if (isWord("nil"))
                v.kind = Value::Null;
            else {
                v.kind = Value::Ident;
                v.s = t.text;
            }
            return next();
        case Token::Symbol:
            // Symbols fall out of the switch into the bracket dispatch below.
            break;
        }
        if (isSym('['))
            return set(v);
        if (isSym('('))
            return list(v);
        if (isSym('{'))
            return binary(v);
        if (isSym('<'))
            return collection(v);
        return fail(QStringLiteral("invalid property value"));
    }

    // Accepts "[]" or identifiers separated by commas; a trailing comma fails because the token
    // after it is not an identifier.
    bool set(Value &v)
    {
        v.kind = Value::Set;
        if (!next())
            return false;
        if (isSym(']'))
            return next();
        for (;;) {
            if (t.type != Token::Ident)
                return fail(QStringLiteral("set member expected"));
            v.members << t.text;
            if (!next())
                return false;
            if (isSym(']'))
                return next();
            if (!expectSym(','))
                return false;
        }
    }

    // Elements are read until ')'; a missing ')' runs to Eof, where value reports "value
    // expected".
    bool list(Value &v)
    {
        v.kind = Value::List;
        if (!next())
            return false;
        while (!isSym(')')) {
            v.list.emplace_back();
            if (!value(v.list.back()))
                return false;
        }
        return next();
    }

    // Reads raw characters past the '{' instead of tokens, since hex digits such as "0A" would
    // otherwise tokenize as a number and an identifier; whitespace and line breaks between digits
    // are ignored.
    bool binary(Value &v)
    {
        v.kind = Value::Binary;
        QByteArray hex;
        for (;; ++p) {
            if (p >= s.size())
                return fail(QStringLiteral("'}' expected"));
            const QChar c = s[p];
            if (c == u'}')
                break;
            // Lines are counted here because next() is bypassed.
            if (c == u'\n')
                ++line;
            if (c.isSpace())
                continue;
            if (!isxdigit(c.toLatin1()))
                return fail(QStringLiteral("invalid binary value"));
            hex += c.toLatin1();
        }
        ++p;
        // An odd digit count cannot form whole bytes, so it is rejected rather than padded.
        if (hex.size() % 2)
            return fail(QStringLiteral("invalid binary value"));
        v.bytes = QByteArray::fromHex(hex);
        return next();
    }

    // Accepts "<", then item blocks, each with an optional [n], properties and "end", then ">"; an
    // empty collection is "<>".
    bool collection(Value &v)
    {
        v.kind = Value::Collection;
        if (!next())
            return false;
        while (!isSym('>')) {
            if (!isWord("item"))
                return fail(QStringLiteral("'item' expected"));
            // Built locally and moved into the collection only once it is complete.
            Item it;
            if (!next())
                return false;
            if (!optionalIndex(it.HasIndex, it.Index))
                return false;
            // Inside an item only "end" closes the properties; the object keywords have no special
            // meaning here.
            while (t.type == Token::Ident && !isWord("end")) {
                it.Props.emplace_back();
                if (!property(it.Props.back()))
                    return false;
            }
            if (!isWord("end"))
                return fail(QStringLiteral("'end' expected"));
            if (!next())
                return false;
            v.items.push_back(std::move(it));
        }
        return next();
    }
};

} // namespace

// Writes 16 significant digits in fixed point with exactly 18 decimals where the value allows it,
// the E form from 1e16 up, and NAN or INF for non-finite values.
QByteArray formatExtended(double V)
{
    if (std::isnan(V))
        return "NAN";
    if (std::isinf(V))
        return V < 0 ? "-INF" : "INF";
    // 16 significant digits, but never more than 18 decimals; the digits come from the decimal rounding
    // itself, so no binary noise shows in the padding.
    char buf[64];
    // "%.15e" rounds to 16 significant digits once, and its mantissa digits and exponent are
    // reused from there; 1.5 gives "1.500000000000000e+00" with exp10 0.
    std::snprintf(buf, sizeof buf, "%.15e", V);
    const char *e = std::strchr(buf, 'e');
    const int exp10 = std::atoi(e + 1);
    // From 1e16 up the integer part alone would exceed 16 digits, so the E form is used, as in
    // "1.000000000000000E+16".
    if (exp10 >= 16) {
        std::snprintf(buf, sizeof buf, "%.15E", V);
        return buf;
    }
    QByteArray out;
    // When the 16 digits would reach past 18 decimals, printf rounds to 18 decimals instead: 1e-4
    // has exp10 -4, and 15 + 4 = 19, giving "0.000100000000000000".
    if (15 - exp10 > 18) {
        std::snprintf(buf, sizeof buf, "%.18f", V);
        out = buf;
    } else {
        // digits ends up with exactly 16 characters, the mantissa without sign and point.
        const bool neg = buf[0] == '-';
        QByteArray digits;
        for (const char *c = buf + (neg ? 1 : 0); c < e; ++c)
            if (*c != '.')
                digits += *c;
        QByteArray intPart, frac;
        // For 123.456, exp10 is 2, which splits off "123" and leaves 13 fraction digits to be
        // padded to 18.
        if (exp10 >= 0) {
            intPart = digits.left(exp10 + 1);
            frac = digits.mid(exp10 + 1);
        } else {
            intPart = "0";
            // For 0.001, exp10 is -3: two zeros plus the 16 digits make the full 18 decimals,
            // "0.001000000000000000".
            frac = QByteArray(-exp10 - 1, '0') + digits;
        }
        out = (neg ? "-" : "") + intPart + '.' + frac.leftJustified(18, '0');
    }
    // -0.0, and tiny negatives that round to zero, come out as "-0.000..."; when every character
    // except '-' and '.' is a zero, the sign is dropped.
    if (out.startsWith('-') && out.count('0') == out.size() - 2)
        out.remove(0, 1); // no negative zero
    return out;
}

// Always returns an empty string; Out receives the whole text.
QString writeText(const Object &Root, QByteArray &Out)
{
    TextWriter w;
    // Non-ASCII names and identifiers are written as raw UTF-8, so the byte order mark tells
    // parseText to decode them as UTF-8.
    if (!objectAscii(Root))
        w.Out = "\xEF\xBB\xBF";
    w.object(Root);
    Out = w.Out;
    return {};
}

QString parseText(const QByteArray &Text, Object &Root)
{
    QString decoded;
    // With the mark, the rest is decoded as UTF-8 regardless of its content.
    if (Text.startsWith("\xEF\xBB\xBF")) {
        decoded = QString::fromUtf8(Text.mid(3));
    } else {
        // Without a mark, strict UTF-8 is tried first; any invalid sequence makes the whole text
        // Latin-1, which decodes every byte.
        QStringDecoder utf8(QStringDecoder::Utf8);
        decoded = utf8(Text);
        if (utf8.hasError())
            decoded = QString::fromLatin1(Text);
    }
    // decoded outlives parser, which keeps only a reference to it.
    Parser parser(decoded);
    Object o;
    // Root is left untouched on failure, because parsing fills a local that is moved in only on
    // success.
    if (!parser.object(o))
        return parser.error;
    Root = std::move(o);
    return {};
}

} // namespace orvanta::stream
