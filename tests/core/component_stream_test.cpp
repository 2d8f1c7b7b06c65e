/*
 * Checks the component streamer both ways: an object's values go out as indented "object … end"
 * text or as binary starting with "TPF0", and come back into a fresh object. fill gives
 * TTestSettings one value of each kind, and FullText is the exact text that must result. The
 * binary tests require object-to-binary, text-to-binary and binary-to-text to agree with FullText.
 * Every failure test checks the same rule: the result is Failed with a message and the target is
 * untouched, which shows as Count keeping its default of 5 and bAsk staying true.
 */
#include "core/components/component_stream.h"
#include "core/components/component_tree.h"
#include "stream_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Every value kind, as the writer must produce it.
const QByteArray FullText =
    "object TTestSettings\r\n"
    "  Tag = 7\r\n"
    "  bEnabled = True\r\n"
    "  bAsk = False\r\n"
    "  Count = 300\r\n"
    "  Big = 5000000000\r\n"
    "  Colour = 4294967295\r\n"
    "  BackColor = clWindow\r\n"
    "  Half = 0.500000000000000000\r\n"
    "  Threshold = 0.000000000000000000\r\n"
    "  Gain = -2.250000000000000000\r\n"
    "  Title = ''\r\n"
    "  Comment = 'It'#39's Caf'#233' \"'#220'n'#239'code\" '#26085#26412#13#10'line2'\r\n"
    "  Long = \r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    '456789'\r\n"
    "  Separators.Strings = (\r\n"
    "    'ft.'\r\n"
    "    'feat'\r\n"
    "    '&')\r\n"
    "  Blob = {\r\n"
    "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
    "    2021222324252627}\r\n"
    "  Vis = visSpectrum\r\n"
    "  Styles = [fsBold, fsItalic]\r\n"
    "  Font.Name = 'Arial'\r\n"
    "  Font.Size = 10\r\n"
    "  Font.Style = []\r\n"
    "  Bands = <\r\n"
    "    item\r\n"
    "      CenterFreq = 100\r\n"
    "    end\r\n"
    "    item\r\n"
    "      CenterFreq = 1000\r\n"
    "    end>\r\n"
    "  Encoders = <\r\n"
    "    item\r\n"
    "      Name = 'mp3'\r\n"
    "      CommandLine = 'lame -b 128 - -'\r\n"
    "    end>\r\n"
    "end\r\n";

// Names two TColor values, so BackColor's 0xFF000005 is written and read as clWindow. Colour's
// 0xFFFFFFFF has no name and stays decimal, so both the writing and the reading tests call this
// first.
void registerColours()
{
    orvanta::RegisterIntegerIdents(QStringLiteral("TColor"), {{QStringLiteral("clNone"), 0x1FFFFFFF},
                                                             {QStringLiteral("clWindow"), 0xFF000005}});
}

// Each value exercises one writer rule seen in FullText. Long is 70 characters, so it splits into
// 64 and '456789'. Blob's 40 bytes become a 32-byte hex line and an 8-byte one. Comment's
// apostrophe, accents, CJK and CR LF leave the quotes as codes such as #39, #233 and #13#10.
void fill(TTestSettings &s)
{
    registerColours();
    s.SetTag(7);
    s.bEnabled = true;
    s.bAsk = false;
    s.Count = 300;
    s.Big = 5000000000LL;
    s.Colour = 0xFFFFFFFFu;
    s.BackColor = 0xFF000005u;
    s.Half = 0.5;
    s.Threshold = 0;
    s.Gain = -2.25f;
    s.Title.clear();
    s.Comment = QStringLiteral("It's Café \"Ünïcode\" 日本\r\nline2");
    s.Long = QStringLiteral("0123456789").repeated(7);
    s.Separators = {QStringLiteral("ft."), QStringLiteral("feat"), QStringLiteral("&")};
    for (int i = 0; i < 40; ++i)
        s.Blob += char(i);
    s.Vis = TTestSettings::visSpectrum;
    s.Styles = TTestFont::TFontStyles(TTestFont::fsBold) | TTestFont::fsItalic;
    s.Font()->Name = QStringLiteral("Arial");
    s.Font()->Size = 10;
    s.Bands()->Add()->CenterFreq = 100;
    s.Bands()->Add()->CenterFreq = 1000;
    TCustomEncoder *e = s.Encoders()->Add();
    e->Name = QStringLiteral("mp3");
    e->CommandLine = QStringLiteral("lame -b 128 - -");
    // Secret has no line in FullText, so WritesEveryValueKind also proves it is not written.
    s.Secret = QStringLiteral("never written");
}

// EXPECT_TRUE is non-fatal, so after a failed write the partial text is still compared.
QByteArray textOf(const QObject &o)
{
    QByteArray text;
    const orvanta::TStreamResult r = ComponentToText(&o, text);
    EXPECT_TRUE(r.ok()) << r.Error.toStdString();
    return text;
}

TEST(ComponentText, WritesEveryValueKind)
{
    TTestSettings s;
    fill(s);
    EXPECT_EQ(textOf(s), FullText);
}

// Writing what was read must give FullText again; the field checks pin down values the text alone
// can't show.
TEST(ComponentText, ReadsBackToTheSameBytesAndValues)
{
    registerColours();
    TTestSettings s;
    const orvanta::TStreamResult r = TextToComponent(FullText, &s);
    ASSERT_TRUE(r.ok()) << r.Error.toStdString();
    EXPECT_TRUE(r.Warnings.isEmpty()) << r.Warnings.join(u'\n').toStdString();
    EXPECT_EQ(textOf(s), FullText);
    EXPECT_EQ(s.Comment, QStringLiteral("It's Café \"Ünïcode\" 日本\r\nline2"));
    EXPECT_EQ(s.Colour, 0xFFFFFFFFu);
    EXPECT_EQ(s.BackColor, 0xFF000005u);
    EXPECT_EQ(s.Threshold, 0.0);
    EXPECT_TRUE(s.Title.isEmpty());
    // Level has no line in FullText, so -10 is the value the object already had, left alone by the
    // reader.
    EXPECT_EQ(s.Level, -10);
    EXPECT_EQ(s.Bands()->Items(1)->CenterFreq, 1000);
    EXPECT_EQ(s.Styles, TTestFont::TFontStyles(TTestFont::fsBold) | TTestFont::fsItalic);
}

TEST(ComponentBinary, RoundTripsAndMatchesTheTextForm)
{
    TTestSettings s;
    fill(s);
    QByteArray bin;
    ASSERT_TRUE(ComponentToBinary(&s, bin).ok());
    // 4-byte signature, length byte 0x0D = 13 for "TTestSettings", the name, a zero byte: 4 + 1 +
    // 13 + 1 = 19.
    EXPECT_TRUE(bin.startsWith(QByteArray("TPF0\x0DTTestSettings\x00", 19)));

    TTestSettings back;
    const orvanta::TStreamResult r = BinaryToComponent(bin, &back);
    ASSERT_TRUE(r.ok()) << r.Error.toStdString();
    EXPECT_TRUE(r.Warnings.isEmpty());
    EXPECT_EQ(textOf(back), FullText);

    // Converting text directly must give the very bytes the object wrote, and those bytes must
    // convert back to FullText.
    QByteArray fromText, toText;
    ASSERT_TRUE(ObjectTextToBinary(FullText, fromText).ok());
    EXPECT_EQ(fromText, bin);
    ASSERT_TRUE(ObjectBinaryToText(bin, toText).ok());
    EXPECT_EQ(toText, FullText);
}

// After the name "\x01I" (length 1, then "I") comes a type byte and the value little-endian in as
// few bytes as hold it. 300 = 0x012C gives 2C 01, -1 gives FF, and -32769 = 0xFFFF7FFF needs four
// bytes: FF 7F FF FF.
TEST(ComponentBinary, ChoosesTheSmallestIntegerAndStringForms)
{
    struct Case
    {
        int value;
        QByteArray bytes;
    } cases[] = {
        {300, QByteArray("\x03\x2C\x01", 3)},
        {-1, QByteArray("\x02\xFF", 2)},
        {127, QByteArray("\x02\x7F", 2)},
        {-32769, QByteArray("\x04\xFF\x7F\xFF\xFF", 5)},
    };
    for (const Case &c : cases) {
        TOneValue o;
        o.I = c.value;
        QByteArray bin;
        ASSERT_TRUE(ComponentToBinary(&o, bin).ok());
        EXPECT_TRUE(bin.contains(QByteArray("\x01I", 2) + c.bytes)) << c.value;
    }

    struct StrCase
    {
        QString s;
        char type;
    } strings[] = {
        {QStringLiteral("abc"), 6},
        {QString(300, u'x'), 12},
        {QStringLiteral("Café"), 20},
        {QStringLiteral("日本"), 18},
    };
    // For strings only the type byte after "\x01S" is checked, and a read-back must restore the
    // exact text.
    for (const StrCase &c : strings) {
        TOneValue o;
        o.S = c.s;
        QByteArray bin;
        ASSERT_TRUE(ComponentToBinary(&o, bin).ok());
        EXPECT_TRUE(bin.contains(QByteArray("\x01S", 2) + c.type)) << c.s.toStdString();
        TOneValue back;
        ASSERT_TRUE(BinaryToComponent(bin, &back).ok());
        EXPECT_EQ(back.S, c.s);
    }
}

// A quoted piece holds at most 64 source characters, and a 65th moves to an indented continuation
// joined by " +". The limit counts characters, not output: 70 apostrophes become 64 #39 codes,
// then 6.
TEST(ComponentText, StringForms)
{
    struct Case
    {
        QString value;
        QByteArray line;
    } cases[] = {
        {QStringLiteral("first\r\nsecond"), "  S = 'first'#13#10'second'\r\n"},
        {QString(64, u'a'), "  S = '" + QByteArray(64, 'a') + "'\r\n"},
        {QString(65, u'a'), "  S = \r\n    '" + QByteArray(64, 'a') + "' +\r\n    'a'\r\n"},
        {QStringLiteral("it's"), "  S = 'it'#39's'\r\n"},
        {QString(70, u'\''), "  S = \r\n    " + QByteArray("#39").repeated(64) + " +\r\n    " +
                                 QByteArray("#39").repeated(6) + "\r\n"},
    };
    for (const Case &c : cases) {
        TOneValue o;
        o.S = c.value;
        const QByteArray text = textOf(o);
        EXPECT_EQ(text, "object TOneValue\r\n" + c.line + "  I = 0\r\nend\r\n");
        TOneValue back;
        ASSERT_TRUE(TextToComponent(text, &back).ok());
        EXPECT_EQ(back.S, c.value);
    }
}

// Each expected string has 18 digits after the point, and digits the double doesn't hold come out
// as zeros, so 1/3 ends in …3300. The read-back must land within 1e-15 relative plus 1e-15
// absolute.
TEST(ComponentText, FloatForms)
{
    struct Case
    {
        double value;
        const char *text;
    } cases[] = {
        {0.5, "0.500000000000000000"},
        {0.1, "0.100000000000000000"},
        {0.0177827941003892, "0.017782794100389200"},
        {-43.25, "-43.250000000000000000"},
        {1234.5678, "1234.567800000000000000"},
        {1.0 / 3.0, "0.333333333333333300"},
        {1e-5, "0.000010000000000000"},
        {2.0 / 3.0 * 1e-4, "0.000066666666666667"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(orvanta::stream::formatExtended(c.value), QByteArray(c.text)) << c.value;
        TOneValue back;
        ASSERT_TRUE(TextToComponent(QByteArray("object TOneValue\r\n  D = ") + c.text + "\r\nend\r\n", &back).ok());
        EXPECT_NEAR(back.D, c.value, 1e-15 * (1 + std::abs(c.value)));
    }
}

// An itemless collection is one line, "<>", even as the only key.
TEST(ComponentText, EmptyCollectionAloneIsThreeLines)
{
    TOnlyBands o;
    EXPECT_EQ(textOf(o), QByteArray("object TOnlyBands\r\n  Bands = <>\r\nend\r\n"));
}

// Each key set to empty or zero must come back so, not as a default; Count's default of 5 would
// show if its 0 were dropped.
TEST(ComponentText, EmptiedKeysWithDefaultsSurviveARoundTrip)
{
    TTestSettings s;
    s.Title.clear();
    s.Threshold = 0;
    s.Separators.clear();
    s.Count = 0;
    TTestSettings back;
    ASSERT_TRUE(TextToComponent(textOf(s), &back).ok());
    EXPECT_TRUE(back.Title.isEmpty());
    EXPECT_EQ(back.Threshold, 0.0);
    EXPECT_TRUE(back.Separators.isEmpty());
    EXPECT_EQ(back.Count, 0);
}

// The class name TOtherClass is accepted silently. Removed, Font.Gone and visUnknown give exactly
// three warnings. Names and idents match in any case, so "vis = VISOSCILLOSCOPE" sets Vis.
TEST(ComponentText, SkipsWhatTheClassLacksAndLoadsTheRest)
{
    TTestSettings s;
    const orvanta::TStreamResult r = TextToComponent("object TOtherClass\r\n"
                                                     "  Count = 12\r\n"
                                                     "  Removed = 'x'\r\n"
                                                     "  Font.Gone = 3\r\n"
                                                     "  Vis = visUnknown\r\n"
                                                     "  bAsk = False\r\n"
                                                     "  vis = VISOSCILLOSCOPE\r\n"
                                                     "end\r\n",
                                                     &s);
    ASSERT_TRUE(r.ok()) << r.Error.toStdString();
    EXPECT_EQ(s.Count, 12);
    EXPECT_FALSE(s.bAsk);
    EXPECT_EQ(s.Vis, TTestSettings::visOscilloscope);
    EXPECT_EQ(r.Warnings.size(), 3) << r.Warnings.join(u'\n').toStdString();
}

// A value whose kind or shape does not fit its key, or a number outside the key's range, means damaged
// text: an error naming the key, and nothing applied (not even the keys before it).
TEST(ComponentText, ValuesThatDoNotFitTheirKeysApplyNothing)
{
    // Each bad line sits between Count = 12 and bAsk = False, so finding 5 and true shows that no
    // key was applied, not even earlier ones.
    struct Case {
        const char *line;
        const char *key;
    };
    // -2147483649 is one below the smallest 32-bit integer, and 4294967296 is 2^32, one past
    // Colour's 0xFFFFFFFF. The last case fails the whole load from inside a collection item and
    // names the inner key.
    const Case cases[] = {
        {"Half = 'not a number'", "Half"},
        {"Level = 99999999999", "Level"},
        {"Level = -2147483649", "Level"},
        {"Colour = 4294967296", "Colour"},
        {"Gain = 1.0E300", "Gain"},
        {"bAsk = 1", "bAsk"},
        {"Title = 12", "Title"},
        {"Blob = 'ab'", "Blob"},
        {"Separators.Strings = ( 1 2 )", "Separators.Strings"},
        {"Separators = 'x'", "Separators"},
        {"Bands = 5", "Bands"},
        {"Count = <\r\n  item\r\n  end>", "Count"},
        {"Font = 3", "Font"},
        {"Count.Inner = 3", "Count.Inner"},
        {"Styles = fsBold", "Styles"},
        {"Vis = [visSpectrum]", "Vis"},
        {"Bands = <\r\n  item\r\n    CenterFreq = 'x'\r\n  end>", "CenterFreq"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TTestSettings s;
        const orvanta::TStreamResult r = TextToComponent(
            QByteArray("object TTestSettings\r\n  Count = 12\r\n  ") + c.line + "\r\n  bAsk = False\r\nend\r\n", &s);
        EXPECT_EQ(r.Status, orvanta::TStreamResult::Failed);
        EXPECT_TRUE(r.Error.contains(QLatin1String(c.key))) << r.Error.toStdString();
        EXPECT_EQ(s.Count, 5);
        EXPECT_TRUE(s.bAsk);
    }
}

// Text after the object's last "end" is damage, not something to ignore: keys there would silently be lost.
TEST(ComponentText, TextAfterTheLastEndIsAnError)
{
    // A key after the end, a stray character and a second object must each fail with bAsk
    // untouched.
    const QByteArray damaged[] = {
        "object TTestSettings\r\n  bAsk = False\r\nend\r\n  Count = 77\r\nend\r\n",
        "object TTestSettings\r\n  bAsk = False\r\nend\r\nx",
        "object TTestSettings\r\nend\r\nobject TTestSettings\r\nend\r\n",
    };
    for (const QByteArray &text : damaged) {
        TTestSettings s;
        const orvanta::TStreamResult r = TextToComponent(text, &s);
        EXPECT_EQ(r.Status, orvanta::TStreamResult::Failed) << text.toStdString();
        EXPECT_TRUE(s.bAsk);
    }
    // Blank lines, and the end-of-file marks of old editors, after the end are fine.
    TTestSettings s;
    EXPECT_TRUE(TextToComponent("object TTestSettings\r\n  Count = 8\r\nend\r\n\r\n  \x1a", &s).ok());
    EXPECT_EQ(s.Count, 8);
}

// Hexadecimal numbers are 64-bit two's complement; a minus sign reaches down to the smallest 64-bit value and
// no further (no overflow inside the reader).
TEST(ComponentText, HexadecimalNumbersStayInRange)
{
    struct Case {
        const char *text;
        bool ok;
        qint64 big;
    };
    // $FFFFFFFFFFFFFFFF is -1 as two's complement, but after a minus the digits are a magnitude of
    // at most 2^63, so -$FFFFFFFFFFFFFFFF fails. $10000000000000000 has 17 hex digits, and
    // 99999999999999999999 exceeds 9223372036854775807.
    const Case cases[] = {
        {"-$8000000000000000", true, std::numeric_limits<qint64>::min()},
        {"$7FFFFFFFFFFFFFFF", true, std::numeric_limits<qint64>::max()},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"-$10", true, -16},
        {"-$8000000000000001", false, 0},
        {"-$FFFFFFFFFFFFFFFF", false, 0},
        {"$10000000000000000", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TTestSettings s;
        const orvanta::TStreamResult r =
            TextToComponent(QByteArray("object TTestSettings\r\n  Big = ") + c.text + "\r\nend\r\n", &s);
        EXPECT_EQ(r.ok(), c.ok) << r.Error.toStdString();
        if (c.ok) {
            EXPECT_EQ(s.Big, c.big);
        }
    }
}

// The inputs are: no end, an open string, an odd hex digit count, an open collection, empty input,
// binary bytes, and 100000 open parentheses.
TEST(ComponentText, SyntaxErrorsApplyNothing)
{
    const QByteArray broken[] = {
        "object TTestSettings\r\n  Count = 12\r\n",                 // no end
        "object TTestSettings\r\n  Count = 12\r\n  Title = 'abc\r\nend\r\n", // open string
        "object TTestSettings\r\n  Count = 12\r\n  Blob = {0A1}\r\nend\r\n",
        "object TTestSettings\r\n  Count = 12\r\n  Bands = <\r\n    item\r\n  end\r\n",
        "",
        "\x00\x01garbage",
        "object TTestSettings\r\n  Count = " + QByteArray(100000, '(') + "\r\nend\r\n",
    };
    for (const QByteArray &text : broken) {
        TTestSettings s;
        const orvanta::TStreamResult r = TextToComponent(text, &s);
        EXPECT_EQ(r.Status, orvanta::TStreamResult::Failed);
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_EQ(s.Count, 5);
    }
}

TEST(ComponentBinary, DamagedDataIsRejected)
{
    TTestSettings s;
    fill(s);
    QByteArray bin;
    ASSERT_TRUE(ComponentToBinary(&s, bin).ok());
    // Cuts at 0, inside the signature (3), inside the class name (10), half way and one byte
    // short.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(10), bin.size() / 2, bin.size() - 1}) {
        TTestSettings back;
        EXPECT_EQ(BinaryToComponent(bin.left(cut), &back).Status, orvanta::TStreamResult::Failed) << cut;
        EXPECT_EQ(back.Count, 5);
    }
    // The whole input must be the object: bytes after its end mean a damaged or foreign file.
    for (const QByteArray &tail : {QByteArray(1, '\0'), QByteArray("TPF0"), bin}) {
        // The tails are one zero byte, a fresh signature and a whole second copy.
        TTestSettings back;
        const orvanta::TStreamResult r = BinaryToComponent(bin + tail, &back);
        EXPECT_EQ(r.Status, orvanta::TStreamResult::Failed);
        EXPECT_TRUE(r.Error.contains(QLatin1String("after the end"))) << r.Error.toStdString();
        EXPECT_EQ(back.Count, 5);
    }
}

TEST(ComponentBinary, EveryFailureSaysWhy)
{
    // Object TTestSettings with one property Title whose value is given raw.
    const auto withTitle = [](const QByteArray &Value) {
        // "TPF0", length 13 and "TTestSettings", a zero byte, length 5 and "Title", the raw value,
        // then two zero bytes.
        return QByteArray("TPF0") + char(13) + "TTestSettings" + char(0) + char(5) + "Title" + Value
               + QByteArray(2, '\0');
    };
    const struct
    {
        const char *Case;
        QByteArray Data;
    } cases[] = {
        {"UTF-16 count above the limit", withTitle(QByteArray("\x12\xff\xff\xff\xff", 5))},
        {"UTF-16 count just above the limit", withTitle(QByteArray("\x12\x00\x00\x00\x40", 5))},
        {"UTF-16 text cut short", withTitle(QByteArray("\x12\x03\x00\x00\x00\x41\x00", 7))},
        {"unknown value type", withTitle(QByteArray("\x7f", 1))},
        {"no signature", QByteArray("TPF1")},
    };
    // A UTF-16 value is type byte 0x12 and a 4-byte little-endian count of 16-bit units. The
    // cut-short case promises 3 units but gives only "A". The valid case below gives 2 units, 48
    // 00 69 00, read as "Hi".
    for (const auto &c : cases) {
        TTestSettings back;
        const orvanta::TStreamResult r = BinaryToComponent(c.Data, &back);
        EXPECT_EQ(r.Status, orvanta::TStreamResult::Failed) << c.Case;
        EXPECT_FALSE(r.Error.isEmpty()) << c.Case;
    }
    // The same layout with a valid text loads.
    TTestSettings ok;
    const orvanta::TStreamResult r =
        BinaryToComponent(withTitle(QByteArray("\x12\x02\x00\x00\x00\x48\x00\x69\x00", 9)), &ok);
    EXPECT_TRUE(r.ok()) << r.Error.toStdString();
    EXPECT_EQ(ok.Title, QStringLiteral("Hi"));
}

// Because Café is non-ASCII, the text written from binary starts with the UTF-8 byte order mark EF
// BB BF.
TEST(ComponentText, NonAsciiNamesGetAByteOrderMark)
{
    QByteArray bin, text;
    ASSERT_TRUE(ObjectTextToBinary("object Caf\xC3\xA9: TOneValue\r\n  I = 1\r\nend\r\n", bin).ok());
    ASSERT_TRUE(ObjectBinaryToText(bin, text).ok());
    EXPECT_EQ(text, QByteArray("\xEF\xBB\xBF" "object Caf\xC3\xA9: TOneValue\r\n  I = 1\r\nend\r\n"));
}

} // namespace
