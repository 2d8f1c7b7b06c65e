/*
 * Reads and writes the small subset of RTF used by the notepad. ReadRtf makes one forward pass
 * with a TReader. A stack of TGroup copies carries character formatting and the skip and
 * font-table marks through nested braces. Control words go through ReadControl into Apply. Plain
 * characters go through AddChar into the runs of the current paragraph, and a run grows while the
 * format stays the same. Font names are gathered from the font table into a number-to-name map.
 * WriteRichNotes emits the same subset, one group per run, with Escape for the text.
 */
#include "frames/tabs/rich_notes.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace {

// Groups whose content is not text of the document.
bool IsSkippedDestination(const QString &AWord)
{
    // Apply looks these up only for the first word of a group; a match marks the group Skip, and
    // every group nested inside it inherits the mark.
    static const QStringList words = {
        QStringLiteral("colortbl"),   QStringLiteral("stylesheet"), QStringLiteral("info"),
        QStringLiteral("pict"),       QStringLiteral("header"),     QStringLiteral("footer"),
        QStringLiteral("headerl"),    QStringLiteral("headerr"),    QStringLiteral("footerl"),
        QStringLiteral("footerr"),    QStringLiteral("footnote"),   QStringLiteral("pntext"),
        QStringLiteral("pntxta"),     QStringLiteral("pntxtb"),     QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("generator"), QStringLiteral("object"),
        QStringLiteral("field"),      QStringLiteral("fldinst"),    QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),  QStringLiteral("latentstyles"), QStringLiteral("rsidtbl"),
        QStringLiteral("filetbl"),    QStringLiteral("revtbl"),     QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),    QStringLiteral("datastore"),  QStringLiteral("mmathPr")};
    return words.contains(AWord);
}

// The formatting of one group. A FontNo of -1 names no font, and HalfPoints 0 means the editor's
// size.
struct TCharState
{
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int FontNo = -1;
    int HalfPoints = 0;
};

// On '{' the parent group is copied, so a nested group starts with the parent's formatting and
// marks. It is dropped on '}', which brings the parent's state back.
struct TGroup
{
    TCharState Chars;
    bool Skip = false;     // content is not text
    bool FontTable = false; // inside {\fonttbl ...}
    int UnicodeSkip = 1;
};

class TReader
{
public:
    explicit TReader(const QString &AText) : S(AText) {}

    TRichDocument Run()
    {
        // The root group stays below the document's own "{\rtf" group and is never popped.
        Stack.push_back(TGroup());
        while (P < S.size()) {
            const QChar c = S.at(P);
            if (c == u'{') {
                ++P;
                // Beyond 256 open groups, a new group is skipped whole instead of pushed, so the
                // stack stays bounded.
                if (Stack.size() >= kMaxDepth) {
                    SkipGroup();
                    continue;
                }
                Stack.push_back(Stack.back());
                GroupStart = true;
                continue;
            }
            if (c == u'}') {
                ++P;
                // Closing a font-table group completes a name that has no ';' after it.
                if (Stack.back().FontTable)
                    FinishFontName();
                if (Stack.size() > 1)
                    Stack.pop_back();
                // The stack falls back to the root only when the outer "{\rtf" group closes;
                // braces after that are still counted, but nothing more is read.
                if (Stack.size() == 1)
                    Done = true; // the document's own group ended
                GroupStart = false;
                continue;
            }
            if (Done) {
                ++P;
                continue;
            }
            if (c == u'\\') {
                // "{\*\word" still counts as the start of the group for the word.
                if (!ReadControl())
                    GroupStart = false;
                continue;
            }
            ++P;
            GroupStart = false;
            // Raw line breaks in RTF are only layout. Paragraphs come from \par, and from a
            // backslash before the line break.
            if (c == u'\r' || c == u'\n')
                continue;
            AddChar(c);
        }
        // Para holds the paragraph still open, and the last slot receives it. The document starts
        // with one paragraph, so a slot always exists.
        Doc.Paragraphs.last() = Para;
        return Doc;
    }

private:
    static constexpr std::size_t kMaxDepth = 256;

    // Called just after the '{'. It counts braces until the group closes, and it steps over the
    // character after each backslash so that escaped braces do not count.
    void SkipGroup()
    {
        int depth = 1;
        while (P < S.size() && depth > 0) {
            const QChar c = S.at(P++);
            if (c == u'\\')
                ++P;
            else if (c == u'{')
                ++depth;
            else if (c == u'}')
                --depth;
        }
    }

    // Whether it was the "\*" of an optional destination.
    bool ReadControl()
    {
        ++P; // the backslash
        if (P >= S.size())
            return false;
        const QChar c = S.at(P);
        // A control symbol: a backslash followed by a non-letter, or by a letter outside ASCII. It
        // is a single character and takes no parameter.
        if (!c.isLetter() || c.unicode() > 0x7f) {
            ++P;
            switch (c.unicode()) {
            case u'\\':
            case u'{':
            case u'}':
                AddChar(c);
                break;
            case u'~':
                AddChar(QChar(0xa0));
                break;
            case u'_':
                AddChar(QChar(0x2011));
                break;
            case u'\'': {
                bool ok = false;
                // \'hh is one byte in hex. If it has fewer than two hex digits left, or digits
                // that do not parse, it adds nothing.
                const int v = S.mid(P, 2).toInt(&ok, 16);
                if (ok && P + 2 <= S.size())
                    AddChar(FromCodePage(v));
                P = qMin(P + 2, S.size()); // a damaged byte is dropped
                break;
            }
            case u'*':
                // "\*" marks an optional destination only right after '{'. Elsewhere Star becomes
                // false and the symbol is ignored.
                Star = GroupStart;
                return Star;
            case u'\r':
            case u'\n':
                // A backslash before a line break acts like \par.
                NewParagraph();
                break;
            default:
                break;
            }
            return false;
        }
        const qsizetype start = P;
        // The control word is up to 32 ASCII letters; for example "\fs24 " gives the word "fs" and
        // the number 24.
        while (P < S.size() && P - start < 32 && S.at(P).isLetter() && S.at(P).unicode() < 0x80)
            ++P;
        const QString word = S.mid(start, P - start);
        bool hasNum = false;
        long long num = 0;
        const qsizetype numStart = P;
        if (P < S.size() && S.at(P) == u'-')
            ++P;
        while (P < S.size() && S.at(P).unicode() >= u'0' && S.at(P).unicode() <= u'9')
            ++P;
        // An optional '-' followed by digits; a lone '-' is no parameter, and P goes back to it.
        if (P > numStart && !(P == numStart + 1 && S.at(numStart) == u'-')) {
            // A parameter too long for a number counts as the largest one.
            const bool negative = S.at(numStart) == u'-';
            // More than 11 characters with the sign could overflow the conversion, so they clamp
            // to ±2147483647 instead.
            if (P - numStart > 11) {
                num = negative ? -2147483647LL : 2147483647LL;
                hasNum = true;
            } else {
                num = S.mid(numStart, P - numStart).toLongLong(&hasNum);
            }
        } else {
            P = numStart;
        }
        // One space ends the control word and is not text.
        if (P < S.size() && S.at(P) == u' ')
            ++P;
        // Star and GroupStart belong only to the first word of a group, so they are read here
        // before Star is reset.
        const bool star = Star;
        const bool groupStart = GroupStart;
        Star = false;
        Apply(word, hasNum, int(qBound<long long>(-2147483647LL, num, 2147483647LL)), groupStart, star);
        return false;
    }

    // Windows-1252, the code page the writer declares.
    static QChar FromCodePage(int AByte)
    {
        static const char16_t high[32] = {0x20ac, 0x81,   0x201a, 0x192,  0x201e, 0x2026, 0x2020, 0x2021,
                                          0x2c6,  0x2030, 0x160,  0x2039, 0x152,  0x8d,   0x17d,  0x8f,
                                          0x90,   0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                          0x2dc,  0x2122, 0x161,  0x203a, 0x153,  0x9d,   0x17e,  0x178};
        // Bytes 0x80 to 0x9f come from the table, and every other byte maps to the code point of
        // the same value.
        if (AByte >= 0x80 && AByte < 0xa0)
            return QChar(high[AByte - 0x80]);
        return QChar(char16_t(AByte));
    }

    void Apply(const QString &W, bool HasNum, int N, bool AGroupStart, bool AStar)
    {
        TGroup &g = Stack.back();
        // A font table holds names instead of text. The names are collected through AddChar while
        // Skip keeps them out of the document.
        if (AGroupStart && W == QLatin1String("fonttbl")) {
            g.FontTable = true;
            g.Skip = true;
            return;
        }
        if (AGroupStart && W == QLatin1String("pn")) {
            // The old paragraph numbering: a bullet level makes the paragraph a bullet.
            g.Skip = true;
            g.FontTable = false;
            return;
        }
        // Any "{\*\word" group is skipped, even when the word is unknown, since optional
        // destinations may be ignored.
        if (AGroupStart && (IsSkippedDestination(W) || AStar)) {
            g.Skip = true;
            g.FontTable = false;
            return;
        }
        // This is checked before the Skip test, because it arrives inside the skipped "{\*\pn...}"
        // group that WriteRichNotes emits for a bullet.
        if (W == QLatin1String("pnlvlblt")) {
            Para.Bullet = true;
            return;
        }
        if (g.FontTable) {
            // "\fN" inside the table closes the previous entry and starts the name of font N.
            // Other words in the table, such as \fnil, are ignored.
            if (W == QLatin1String("f") && HasNum) {
                FinishFontName();
                FontNo = N;
                FontName.clear();
            }
            return;
        }
        if (g.Skip)
            return;
        if (W == QLatin1String("par")) {
            NewParagraph();
        } else if (W == QLatin1String("line")) {
            AddChar(QChar(0x2028));
        } else if (W == QLatin1String("tab")) {
            AddChar(u'\t');
        } else if (W == QLatin1String("b")) {
            // "\b" and "\b1" turn bold on, and "\b0" turns it off. Italic and underline follow the
            // same rule.
            g.Chars.Bold = !HasNum || N != 0;
        } else if (W == QLatin1String("i")) {
            g.Chars.Italic = !HasNum || N != 0;
        } else if (W == QLatin1String("ul")) {
            g.Chars.Underline = !HasNum || N != 0;
        } else if (W == QLatin1String("ulnone")) {
            g.Chars.Underline = false;
        } else if (W == QLatin1String("f") && HasNum) {
            g.Chars.FontNo = N;
        } else if (W == QLatin1String("fs") && HasNum) {
            // Sizes outside 1 to 3276 half points fall back to 0, the editor's size.
            g.Chars.HalfPoints = (N > 0 && N <= 3276) ? N : 0;
        } else if (W == QLatin1String("plain")) {
            // Resets only the current group's character state. The enclosing groups keep theirs.
            g.Chars = TCharState();
        } else if (W == QLatin1String("pard")) {
            // \pard resets the open paragraph's alignment and bullet, which otherwise carry over
            // into the following paragraphs.
            Para.Align = raLeft;
            Para.Bullet = false;
        } else if (W == QLatin1String("ql")) {
            Para.Align = raLeft;
        } else if (W == QLatin1String("qc")) {
            Para.Align = raCenter;
        } else if (W == QLatin1String("qr")) {
            Para.Align = raRight;
        } else if (W == QLatin1String("qj")) {
            Para.Align = raJustify;
        } else if (W == QLatin1String("ls") && HasNum) {
            Para.Bullet = N > 0;
        } else if (W == QLatin1String("uc") && HasNum) {
            g.UnicodeSkip = qBound(0, N, 8);
        } else if (W == QLatin1String("u") && HasNum) {
            if (N >= -32768 && N <= 65535)
                AddChar(QChar(char16_t(quint16(N))));
            SkipFallback(g.UnicodeSkip);
        }
    }

    // The characters that stand in for a \u character in readers without Unicode.
    void SkipFallback(int ACount)
    {
        // Stops early at a brace, and at any control word other than \'hh. A \'hh escape counts as
        // one fallback character spanning four source characters.
        for (int i = 0; i < ACount && P < S.size(); ++i) {
            const QChar c = S.at(P);
            if (c == u'{' || c == u'}')
                return;
            if (c == u'\\') {
                if (P + 1 < S.size() && S.at(P + 1) == u'\'')
                    P += 4;
                else
                    return;
            } else {
                ++P;
            }
        }
        P = qMin(P, S.size());
    }

    void FinishFontName()
    {
        // The first name given for a font number stays. An entry without a number, or with an
        // empty name, is dropped.
        if (FontNo >= 0) {
            QString name = FontName.trimmed();
            if (name.endsWith(u';'))
                name.chop(1);
            if (!name.isEmpty() && !Fonts.contains(FontNo))
                Fonts.insert(FontNo, name);
        }
        FontNo = -1;
        FontName.clear();
    }

    void AddChar(QChar AChar)
    {
        TGroup &g = Stack.back();
        // Inside the font table, ';' ends a name, and a name keeps at most 256 characters.
        if (g.FontTable) {
            if (AChar == u';')
                FinishFontName();
            else if (FontName.size() < 256)
                FontName += AChar;
            return;
        }
        if (g.Skip || Done)
            return;
        TRichRun run;
        run.Bold = g.Chars.Bold;
        run.Italic = g.Chars.Italic;
        run.Underline = g.Chars.Underline;
        // The number is resolved when the character is read. A number missing from the table gives
        // an empty font, which means the editor's font.
        run.Font = Fonts.value(g.Chars.FontNo);
        run.HalfPoints = g.Chars.HalfPoints;
        QList<TRichRun> &runs = Para.Runs;
        // A new run starts only when the format changes, so "ab" in one format becomes one run.
        if (runs.isEmpty() || !runs.last().SameFormat(run)) {
            run.Text = AChar;
            runs.append(run);
        } else {
            runs.last().Text += AChar;
        }
    }

    void NewParagraph()
    {
        // Stores the finished paragraph and opens an empty slot that the next NewParagraph or the
        // end of Run fills.
        Doc.Paragraphs.last() = Para;
        Doc.Paragraphs.append(TRichParagraph());
        Para.Runs.clear(); // alignment and bullet go on until \pard
    }

    const QString &S;
    qsizetype P = 0;
    std::vector<TGroup> Stack;
    TRichParagraph Para;
    TRichDocument Doc;
    QHash<int, QString> Fonts;
    int FontNo = -1;
    QString FontName;
    bool GroupStart = false;
    bool Star = false;
    bool Done = false;
};

TRichDocument ReadRtf(const QString &AText)
{
    return TReader(AText).Run();
}

QString Escape(const QString &AText)
{
    QString out;
    out.reserve(AText.size());
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u == 0x2028) {
            out += QStringLiteral("\\line ");
        } else if (u == u'\r' || u == u'\n') {
            // A raw line break inside a run stays inside its paragraph as \line, which reads back
            // as U+2028.
            out += QStringLiteral("\\line ");
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    return out;
}

} // namespace

QString TRichDocument::PlainText() const
{
    // Paragraphs are joined with '\n'; tabs and U+2028 stay in the text as they are.
    QStringList lines;
    for (const TRichParagraph &p : Paragraphs) {
        QString line;
        for (const TRichRun &r : p.Runs)
            line += r.Text;
        lines << line;
    }
    return lines.join(u'\n');
}

bool IsRtfText(const QString &AText)
{
    qsizetype i = 0;
    while (i < AText.size() && AText.at(i).isSpace())
        ++i;
    // The test is case-sensitive, and only leading white space is skipped before it.
    return AText.mid(i, 5) == QLatin1String("{\\rtf");
}

TRichDocument ReadRichNotes(const QString &AText)
{
    if (IsRtfText(AText))
        return ReadRtf(AText);
    TRichDocument doc;
    // The default document already holds one paragraph. Since split always returns at least one
    // piece, clearing it still leaves at least one paragraph.
    doc.Paragraphs.clear();
    QString text = AText;
    // A CRLF counts as one line break; a lone '\r' stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : text.split(u'\n')) {
        TRichParagraph p;
        if (!line.isEmpty()) {
            TRichRun r;
            r.Text = line;
            p.Runs << r;
        }
        doc.Paragraphs << p;
    }
    return doc;
}

QString WriteRichNotes(const TRichDocument &ADocument)
{
    QStringList fonts;
    // Fonts are numbered in the order they first appear, and \f uses that index below.
    for (const TRichParagraph &p : ADocument.Paragraphs)
        for (const TRichRun &r : p.Runs)
            if (!r.Font.isEmpty() && !fonts.contains(r.Font))
                fonts << r.Font;
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i) {
        QString name = fonts[i];
        // ';' ends a name in the font table, so it is removed from the name.
        name.remove(u';');
        out += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(Escape(name));
    }
    out += QStringLiteral("}\n");
    for (int pi = 0; pi < ADocument.Paragraphs.size(); ++pi) {
        const TRichParagraph &p = ADocument.Paragraphs[pi];
        // \par goes only between paragraphs, so n paragraphs give n-1 breaks and read back as n.
        if (pi > 0)
            out += QStringLiteral("\\par\n");
        out += QStringLiteral("\\pard");
        static const char *const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
        // Indexed by the TRichAlign order: left, center, right, justify.
        out += QLatin1String(aligns[p.Align]);
        if (p.Bullet)
            out += QStringLiteral("{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720");
        out += u' ';
        for (const TRichRun &r : p.Runs) {
            // Each run is its own group starting with \plain, so its formatting neither leaks into
            // the next run nor inherits from the previous one.
            out += QStringLiteral("{\\plain");
            if (!r.Font.isEmpty())
                out += QStringLiteral("\\f%1").arg(fonts.indexOf(r.Font));
            if (r.HalfPoints > 0)
                out += QStringLiteral("\\fs%1").arg(r.HalfPoints);
            if (r.Bold)
                out += QStringLiteral("\\b");
            if (r.Italic)
                out += QStringLiteral("\\i");
            if (r.Underline)
                out += QStringLiteral("\\ul");
            // This space ends the last control word, so text that starts with a letter or a digit
            // is not read as part of it.
            out += u' ';
            out += Escape(r.Text);
            out += u'}';
        }
    }
    out += QStringLiteral("\n}\n");
    return out;
}
