// The window-free side of the queue, web and notepad tabs: queue durations and reordering, the address
// history and the addresses a web tab may open, the notes' RTF reader and writer, find and replace, and the
// notepad's file names, sizes and files.

#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "frames/tabs/notes_file.h"
#include "frames/tabs/queue_texts.h"
#include "frames/tabs/rich_notes.h"
#include "frames/tabs/text_find.h"
#include "frames/tabs/web_history.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Reads literals as UTF-8, so the non-ASCII expectations compare as Unicode text.
QString q(const char *AText)
{
    return QString::fromUtf8(AText);
}

// Times are cut to whole seconds (59999 ms → 00:59), and hours appear only from one hour up
// (3725000 ms = 1 h 2 min 5 s → 1:02:05). Zero or a negative time shows dashes in a row but 00:00
// as a total.
TEST(QueueTexts, DurationsTotalsAndMoves)
{
    const struct
    {
        qint64 Ms;
        const char *Row;
        const char *Total;
    } cases[] = {
        {3725000, "1:02:05", "1:02:05"}, {59000, "00:59", "00:59"}, {59999, "00:59", "00:59"},
        {0, "\u2013\u2013:\u2013\u2013", "00:00"}, {-1, "\u2013\u2013:\u2013\u2013", "00:00"},
        {36000000, "10:00:00", "10:00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QueueDurationText(c.Ms), q(c.Row)) << c.Ms;
        EXPECT_EQ(QueueTotalText(c.Ms), q(c.Total)) << c.Ms;
    }

    // The vector owns the items and the queue holds raw pointers to them; the durations 1000 to
    // 4000 ms add up to 10000.
    std::vector<std::unique_ptr<TPlaylistItem>> items;
    TPlaybackQueue queue;
    for (int i = 0; i < 4; ++i) {
        items.push_back(std::make_unique<TPlaylistItem>());
        items.back()->T.Duration = 1000 * (i + 1);
        queue.Add(nullptr, items.back().get());
    }
    EXPECT_EQ(QueueTotalMs(queue), 10000);
    // Maps each queue entry back to its item's index, giving the queue's order as item numbers.
    const auto order = [&] {
        QList<int> o;
        for (int i = 0; i < queue.Count(); ++i)
            for (int k = 0; k < 4; ++k)
                if (queue.GetItem(i).Item == items[std::size_t(k)].get())
                    o << k;
        return o;
    };
    // A move takes the entry out and inserts it at the target: moving 0 to 2 in [0,1,2,3] gives
    // [1,2,0,3], then moving 3 to 1 gives [1,3,2,0].
    ASSERT_TRUE(MoveQueueEntry(queue, 0, 2));
    EXPECT_EQ(order(), (QList<int>{1, 2, 0, 3}));
    ASSERT_TRUE(MoveQueueEntry(queue, 3, 1));
    EXPECT_EQ(order(), (QList<int>{1, 3, 2, 0}));
    // Indexes outside 0..3 and a move onto the same index are refused and leave the order
    // untouched.
    for (const auto &bad : {std::pair{-1, 0}, {0, 4}, {4, 0}, {2, 2}})
        EXPECT_FALSE(MoveQueueEntry(queue, bad.first, bad.second));
    EXPECT_EQ(order(), (QList<int>{1, 3, 2, 0}));
}

// The newest entry comes first and repeats are kept. The last of 25 adds, i = 24, is h/0, and the
// one before it, i = 23, is h/2; only kWebHistoryMax lines remain.
TEST(WebHistory, RepeatsKeptAndCappedAtTwenty)
{
    QString history;
    for (int i = 0; i < 25; ++i)
        history = WebHistoryText(AddWebHistory(history, QStringLiteral("http://h/%1").arg(i % 3)));
    const QStringList lines = WebHistoryLines(history);
    ASSERT_EQ(lines.size(), kWebHistoryMax);
    EXPECT_EQ(lines.first(), q("http://h/0"));
    EXPECT_EQ(lines.at(1), q("http://h/2"));
    const QStringList twice = AddWebHistory(WebHistoryText(AddWebHistory(QString(), q("a"))), q("a"));
    EXPECT_EQ(twice, (QStringList{q("a"), q("a")}));
    // Lines are split on CRLF, and the empty piece after the final break is dropped.
    EXPECT_EQ(WebHistoryLines(q("x\r\ny\r\n")), (QStringList{q("x"), q("y")}));
}

TEST(WebHistory, OnlyHttpHttpsAndFileLoad)
{
    const struct
    {
        const char *Text;
        bool Ok;
        const char *Url;
    } cases[] = {
        {"http://example.org/a", true, "http://example.org/a"},
        {"https://example.org", true, "https://example.org"},
        {"file:///tmp/page.html", true, "file:///tmp/page.html"},
        {"example.org", true, "http://example.org"},
        {"javascript:alert(1)", false, ""},
        {"data:text/html,<b>x</b>", false, ""},
        {"ftp://example.org/f", false, ""},
        {"   ", false, ""},
    };
    for (const auto &c : cases) {
        const TWebAddress a = CheckWebAddress(q(c.Text));
        EXPECT_EQ(a.Ok, c.Ok) << c.Text;
        if (c.Ok)
            EXPECT_EQ(a.Url, q(c.Url)) << c.Text;
        else
            EXPECT_FALSE(a.Error.isEmpty()) << c.Text;
    }
}

// AHalf is the size in half-points, so 28 is 14 pt and 17 is a size that is not a whole point.
TRichRun run(const char *AText, bool ABold = false, bool AItalic = false, bool AUnder = false,
             const char *AFont = "", int AHalf = 0)
{
    TRichRun r;
    r.Text = q(AText);
    r.Bold = ABold;
    r.Italic = AItalic;
    r.Underline = AUnder;
    r.Font = q(AFont);
    r.HalfPoints = AHalf;
    return r;
}

// A different paragraph or run count stops the comparison before any index is read.
void expectSame(const TRichDocument &A, const TRichDocument &B)
{
    ASSERT_EQ(A.Paragraphs.size(), B.Paragraphs.size());
    for (int i = 0; i < A.Paragraphs.size(); ++i) {
        const TRichParagraph &pa = A.Paragraphs[i];
        const TRichParagraph &pb = B.Paragraphs[i];
        EXPECT_EQ(pa.Align, pb.Align) << i;
        EXPECT_EQ(pa.Bullet, pb.Bullet) << i;
        ASSERT_EQ(pa.Runs.size(), pb.Runs.size()) << i;
        for (int k = 0; k < pa.Runs.size(); ++k) {
            EXPECT_EQ(pa.Runs[k].Text, pb.Runs[k].Text);
            EXPECT_TRUE(pa.Runs[k].SameFormat(pb.Runs[k])) << pa.Runs[k].Text.toStdString();
        }
    }
}

TEST(RichNotes, WhatTheToolbarMakesSurvivesWriteAndRead)
{
    TRichDocument doc;
    doc.Paragraphs.clear();
    TRichParagraph p1;
    p1.Runs = {run("plain "), run("bold", true), run(" it", false, true), run(" under", false, false, true),
               run(" Arial 14", false, false, false, "Arial", 28), run(" all", true, true, true, "Courier New", 17)};
    TRichParagraph p2;
    p2.Align = raCenter;
    p2.Runs = {run("centred {braces} \\ back\tslash")};
    TRichParagraph p3;
    p3.Align = raRight;
    p3.Bullet = true;
    p3.Runs = {run("bullet \u00e9t\u00e9 \u20ac \U0001F600 \u2028second line")};
    TRichParagraph p4;
    p4.Bullet = true;
    TRichParagraph p5;
    p5.Align = raJustify;
    p5.Runs = {run("last")};
    doc.Paragraphs = {p1, p2, p3, p4, p5};
    const QString rtf = WriteRichNotes(doc);
    EXPECT_TRUE(IsRtfText(rtf));
    // Every written character is ASCII, so all other characters must reach the RTF as escapes.
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 0x80) << "RTF is written in ASCII";
    expectSame(ReadRichNotes(rtf), doc);
    expectSame(ReadRichNotes(WriteRichNotes(TRichDocument())), TRichDocument());
}

TEST(RichNotes, ForeignAndDamagedTexts)
{
    const struct
    {
        const char *Text;
        const char *Plain;
    } cases[] = {
        // What another editor writes: tables, colours, generator and unknown optional groups are skipped.
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
         "{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 Red{\\*\\unknown hidden} text\\par\n"
         "{\\info{\\title T}}second\\par\n}",
         "Red text\nsecond\n"},
        {"{\\rtf1 caf\\'e9 \\'93q\\'94 \\u8364? \\u-10179?\\u-8704?x}", "caf\u00e9 \u201cq\u201d \u20ac \U0001F600x"},
        {"{\\rtf1 {\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}item\\par plain}", "item\nplain"},
        // Damaged: cut short, unbalanced, a stray backslash at the end.
        {"{\\rtf1 {\\b cut", "cut"},
        {"{\\rtf1 a}}}} b", "a"},
        {"{\\rtf1 x\\", "x"},
        {"{\\rtf1 \\fs999999999999 \\u99999999999 \\'zz y}", " y"},
        // Not RTF at all: shown as it is.
        {"just text\nline two", "just text\nline two"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadRichNotes(q(c.Text)).PlainText(), q(c.Plain)) << c.Text;

    // The \pntext marker's text is skipped, yet the bullet still holds for "plain" after \par.
    const TRichDocument bullets = ReadRichNotes(q(cases[2].Text));
    EXPECT_TRUE(bullets.Paragraphs[0].Bullet);
    EXPECT_TRUE(bullets.Paragraphs[1].Bullet) << "a bullet lasts until \\pard";
    // The font comes from \f0 in the font table, and \fs20 is kept as 20 half-points.
    const TRichDocument foreign = ReadRichNotes(q(cases[0].Text));
    EXPECT_EQ(foreign.Paragraphs[0].Runs[0].Font, q("Arial"));
    EXPECT_EQ(foreign.Paragraphs[0].Runs[0].HalfPoints, 20);

    // Deep nesting neither overflows nor loses the text after it.
    const QString deep = q("{\\rtf1 ") + QString(100000, u'{') + q("in") + QString(100000, u'}') + q(" out}");
    EXPECT_TRUE(ReadRichNotes(deep).PlainText().endsWith(q(" out")));
}

// With a selection the search resumes at its end, 5 + 3 = 8; with no selection it starts at 0.
TEST(NotesFind, StartHitsAndReplaceAll)
{
    EXPECT_EQ(FindStartPos(5, 3), 8);
    EXPECT_EQ(FindStartPos(7, 0), 0) << "the caret alone does not count";
    // "cat" occurs at 0, at 4 as "Cat", at 8, and at 15 inside "concat".
    const QString text = q("cat Cat cat concat");
    const struct
    {
        const char *What;
        int From;
        bool Case;
        bool Word;
        int Hit;
    } cases[] = {
        {"cat", 0, false, false, 0}, {"cat", 1, false, false, 4}, {"cat", 1, true, false, 8},
        {"cat", 9, false, false, 15}, {"cat", 9, false, true, -1}, {"", 0, false, false, -1},
        {"dog", 0, false, false, -1},
    };
    // From 1, the case-blind search hits "Cat" at 4, while the case-sensitive one goes on to 8.
    // From 9 only the hit inside "concat" is left, and a whole-word search refuses it. The search
    // never wraps round.
    for (const auto &c : cases)
        EXPECT_EQ(FindTextFrom(text, q(c.What), c.From, {c.Case, c.Word}), c.Hit) << c.What << " " << c.From;

    // Inserted text is not searched again, and hits do not overlap, so "aa" in "aaa" is found only
    // at 0; with case matched, "Cat" is left alone.
    EXPECT_EQ(ReplaceAllText(q("a a a"), q("a"), q("aa"), {}), q("aa aa aa"));
    EXPECT_EQ(ReplaceAllHits(q("aaa"), q("aa"), {}), (QList<int>{0}));
    EXPECT_EQ(ReplaceAllText(q("Cat cat"), q("cat"), q("dog"), {true, false}), q("Cat dog"));
}

TEST(NotesFind, SaveNamesSizesAndFiles)
{
    // A name without an extension gets .txt for format 1 and .rtf for format 0; an existing
    // extension is kept.
    EXPECT_EQ(NotesSaveName(q("/tmp/notes"), 1), q("/tmp/notes.txt"));
    EXPECT_EQ(NotesSaveName(q("/tmp/notes"), 0), q("/tmp/notes.rtf"));
    EXPECT_EQ(NotesSaveName(q("/tmp/notes.rtf"), 1), q("/tmp/notes.rtf"));
    // A size is a whole number once trimmed; text, an empty string, a negative number or exponent
    // notation falls back to 10.
    for (const auto &c : {std::pair{"x", 10}, {"14", 14}, {" 26 ", 26}, {"", 10}, {"-3", 10}, {"1e3", 10}})
        EXPECT_EQ(NotesFontSize(q(c.first)), c.second) << c.first;

    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("notes_files"));
    const QString file = dir + q("/n.txt");
    QString error;
    ASSERT_TRUE(WriteNotesFile(file, q("first \u00e9"), error)) << error.toStdString();
    // The second write replaces the whole first content.
    ASSERT_TRUE(WriteNotesFile(file, q("second"), error));
    QString text;
    ASSERT_TRUE(ReadNotesFile(file, text, error));
    EXPECT_EQ(text, q("second"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{q("n.txt")}) << "no temporary file left";
    // Writing into a missing folder fails and fills the error text; reading a missing file fails
    // too.
    EXPECT_FALSE(WriteNotesFile(dir + q("/missing/n.txt"), q("x"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ReadNotesFile(dir + q("/missing.txt"), text, error));

    // The bytes are the UTF-16 little-endian byte-order mark FF FE followed by "hi" in two-byte
    // units, which the reader must decode.
    QFile bom(dir + q("/bom.txt"));
    ASSERT_TRUE(bom.open(QIODevice::WriteOnly));
    bom.write(QByteArray("\xff\xfe") + QByteArray("h\0i\0", 4));
    bom.close();
    ASSERT_TRUE(ReadNotesFile(bom.fileName(), text, error));
    EXPECT_EQ(text, q("hi"));
}

} // namespace
