/*
 * Pure text transforms shared across the program; none keeps state between calls. The XML pair
 * turns "name=value" lines into one item element and back; EscapeXml does the escaping for both
 * names and values. ApplyTextConversion rereads its map file on each call. The comparisons return
 * only -1, 0 or 1.
 */
#include "core/util/mz_text.h"

#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"

#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <cstring>

bool IsValidXmlChar(QChar C)
{
    // Code units from 0xD800 to 0xDFFF fail here, so a surrogate not paired by the caller is
    // dropped.
    const char16_t u = C.unicode();
    return u == 9 || u == 10 || u == 13 || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
}

QString EscapeXml(const QString &S)
{
    QString out;
    // One eighth extra leaves room for the longer entity forms without regrowing on most input.
    out.reserve(S.size() + S.size() / 8);
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        // A complete surrogate pair is a valid character outside the BMP (an emoji): kept.
        if (c.isHighSurrogate() && i + 1 < S.size() && S.at(i + 1).isLowSurrogate()) {
            out += c;
            out += S.at(++i);
            continue;
        }
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\t': out += QLatin1String("&#09;"); break;
        default:
            if (IsValidXmlChar(c))
                out += c;
        }
    }
    return out;
}

QString BuildXmlItem(const QStringList &Pairs)
{
    // Each attribute is followed by a blank, so the element ends with "\" />".
    QString out = QStringLiteral("<item ");
    for (const QString &line : Pairs) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without '=' gives an attribute with an empty value; "a=b=c" splits at the first
        // '=', giving name a and value "b=c".
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        out += EscapeXml(name) + QLatin1String("=\"") + EscapeXml(value) + QLatin1String("\" ");
    }
    out += QLatin1String("/>");
    return out;
}

QStringList ParseXmlItem(const QString &Xml, QString *Error)
{
    QStringList out;
    QXmlStreamReader r(Xml);
    while (!r.atEnd()) {
        // Every start element named item is read, nested or not, so several items add up in one
        // list.
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("item"))
            continue;
        const QXmlStreamAttributes attrs = r.attributes();
        for (const QXmlStreamAttribute &a : attrs)
            out.append(a.qualifiedName().toString() + QLatin1Char('=') + a.value().toString());
    }
    if (r.hasError() && Error)
        *Error = r.errorString();
    return out;
}

QString URLEncode(const QByteArray &S)
{
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(S.size() * 3);
    for (const char ch : S) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
            || (b != 0 && std::strchr("!$'()*-.@_", b) != nullptr)) {
            out += QLatin1Char(static_cast<char>(b));
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            // High and low nibble: byte 0xE9 becomes "%e9".
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

QString RemoveInvalidFileNameChars(const QString &S)
{
    static const QString bad = QStringLiteral("\"*/:<>?\\|");
    QString out;
    out.reserve(S.size());
    for (const QChar c : S)
        if (!bad.contains(c))
            out += c;
    return out;
}

QString ApplyTextConversion(const QString &Text, const QString &MapFile)
{
    // DataFolder is joined directly, so it must end with a separator.
    const QString file = MapFile.isEmpty() ? DataFolder + QStringLiteral("textconversion.txt") : MapFile;
    if (!QFileInfo::exists(file))
        return Text;
    orvanta::IniFile ini;
    if (!ini.load(file))
        return Text;
    // Keys are single characters; the first entry of a character (any case) wins.
    QHash<QString, QString> map;
    const QStringList pairs = ini.sectionPairs(QStringLiteral("Convert"));
    for (const QString &p : pairs) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        const QString key = p.left(eq);
        // One code point, so a surrogate pair such as an emoji also counts as a single key.
        if (key.toUcs4().size() != 1)
            continue;
        const QString folded = key.toCaseFolded();
        // With "ä=ae" followed by "Ä=AE", only "ae" is stored, and both ä and Ä in the text become
        // "ae".
        if (!map.contains(folded))
            map.insert(folded, p.mid(eq + 1));
    }
    if (map.isEmpty())
        return Text;
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A complete pair is looked up as one character; a high surrogate at the very end stands
        // alone.
        const qsizetype len = (Text.at(i).isHighSurrogate() && i + 1 < Text.size()) ? 2 : 1;
        const QString ch = Text.mid(i, len);
        const QString repl = map.value(ch.toCaseFolded());
        // An empty replacement cannot delete a character: it keeps the original.
        out += repl.isEmpty() ? ch : repl;
        i += len - 1;
    }
    return out;
}

QString AddToRecentList(const QString &Entry, const QString &ListText)
{
    QStringList lines = ListText.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Split leaves a trailing empty element after the final CR LF, which would otherwise count as
    // an entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the first match is removed. An empty Entry removes the first empty line and adds
        // nothing.
        if (lines.at(i).compare(Entry, Qt::CaseInsensitive) == 0) {
            lines.removeAt(i);
            break;
        }
    }
    if (!Entry.isEmpty())
        lines.prepend(Entry);
    // The oldest entries fall off the bottom. Every kept line, the last included, ends in CR LF,
    // and an empty list gives an empty string.
    while (lines.size() > 20)
        lines.removeLast();
    QString out;
    for (const QString &l : lines)
        out += l + QLatin1String("\r\n");
    return out;
}

int CompareStrLogical(const QString &A, const QString &B)
{
    qsizetype i = 0, j = 0;
    const qsizetype na = A.size(), nb = B.size();
    while (i < na && j < nb) {
        if (A.at(i).isDigit() && B.at(j).isDigit()) {
            // Compare digit runs by value: skip leading zeros, then by length, then digit by digit.
            qsizetype si = i, sj = j;
            while (si < na && A.at(si) == QLatin1Char('0'))
                ++si;
            while (sj < nb && B.at(sj) == QLatin1Char('0'))
                ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < na && A.at(ei).isDigit())
                ++ei;
            while (ej < nb && B.at(ej).isDigit())
                ++ej;
            // The shorter run after the zeros is the smaller number: "file007" against "file10"
            // compares "7" with "10", and lengths 1 and 2 give -1.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (qsizetype k = 0; k < ei - si; ++k) {
                const int d = A.at(si + k).digitValue() - B.at(sj + k).digitValue();
                if (d != 0)
                    return d < 0 ? -1 : 1;
            }
            // Equal runs such as "07" and "7" count as equal, and the scan goes on after both.
            i = ei;
            j = ej;
            continue;
        }
        const QString ca = QString(A.at(i)).toCaseFolded();
        const QString cb = QString(B.at(j)).toCaseFolded();
        const int c = ca.compare(cb);
        if (c != 0)
            return c < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string is a prefix of the other, the longer one sorts after it.
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

namespace {
QString foldAccents(const QString &S)
{
    // Compatibility decomposition also splits ligatures and similar forms, so "ﬁ" compares as
    // "fi".
    const QString d = S.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            out += c;
    return out.toCaseFolded();
}
} // namespace

int CompareTextIgnoreAccents(const QString &A, const QString &B)
{
    // Compared code unit by code unit after folding, not by locale.
    const int c = foldAccents(A).compare(foldAccents(B));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString EscapeAmpersands(const QString &S)
{
    QString out = S;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString RemoveAmpersands(const QString &S)
{
    QString out = S;
    return out.remove(QLatin1Char('&'));
}

QString RandomLetters(int N)
{
    QString out;
    // bounded(25) yields 0 to 24.
    for (int i = 0; i < N; ++i)
        out += QChar(u'A' + QRandomGenerator::global()->bounded(25));
    return out;
}

void ShuffleStrings(QStringList &List)
{
    // Each position from the end swaps with a random index at or below it, i included.
    for (qsizetype i = List.size() - 1; i >= 1; --i)
        List.swapItemsAt(i, QRandomGenerator::global()->bounded(static_cast<int>(i) + 1));
}

void StrToAnsiBuf(const QString &S, char *Buf, int H)
{
    // H is the highest index written, so Buf must hold H + 1 bytes. For H = 3, "ab" writes 'a',
    // 'b', 0, and "abcdef" writes "abcd" with no terminator.
    if (H < 0)
        return;
    const QByteArray bytes = S.toLatin1();
    const qsizetype n = std::min<qsizetype>(bytes.size(), qsizetype(H) + 1);
    std::memcpy(Buf, bytes.constData(), static_cast<size_t>(n));
    if (n < qsizetype(H) + 1)
        Buf[n] = 0;
}
