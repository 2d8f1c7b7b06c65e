/*
 * Turns a list of text fields into one report line and back. JoinReportFields quotes only the
 * fields that need it. SplitReportLine walks the line once with a position index, reading a quoted
 * or bare field, then skipping blanks and at most one separator.
 */
#include "broadcast/reports/report_csv.h"

namespace {

// True at the first blank, control character, quote or semicolon; a NUL met first ends the scan
// with false.
bool needsQuotes(const QString &S)
{
    for (const QChar c : S)
        if (c.unicode() <= u' ' || c == u'"' || c == u';')
            return c.unicode() != 0;
    return false;
}

bool isBlank(QChar C)
{
    return C.unicode() >= 1 && C.unicode() <= u' ';
}

} // namespace

QString JoinReportFields(const QStringList &AFields)
{
    QString out;
    for (qsizetype i = 0; i < AFields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(';');
        const QString &f = AFields.at(i);
        // Example: the fields a b and x"y join as "a b";"x""y".
        if (needsQuotes(f))
            out += QLatin1Char('"') + QString(f).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        else
            out += f;
    }
    return out;
}

QStringList SplitReportLine(const QString &ALine)
{
    QStringList out;
    const qsizetype n = ALine.size();
    qsizetype p = 0;
    const auto at = [&](qsizetype i) { return i < n ? ALine.at(i) : QChar(u'\0'); };
    while (p < n && isBlank(at(p)))
        ++p;
    while (p < n && at(p).unicode() != 0) {
        QString s;
        if (at(p) == u'"') {
            ++p;
            // An unclosed quote takes the rest of the line as the field.
            for (;;) {
                if (p >= n)
                    break;
                if (at(p) == u'"') {
                    if (at(p + 1) == u'"') {
                        s += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += at(p++);
            }
        } else {
            const qsizetype start = p;
            while (p < n && at(p).unicode() > u' ' && at(p) != u';')
                ++p;
            s = ALine.mid(start, p - start);
        }
        out << s;
        while (p < n && isBlank(at(p)))
            ++p;
        if (at(p) == u';') {
            // A separator ending the line adds a last empty field: a; splits into a and an empty
            // string.
            if (p + 1 >= n)
                out << QString();
            do
                ++p;
            while (p < n && isBlank(at(p)));
        }
    }
    return out;
}
