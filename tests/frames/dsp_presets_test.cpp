// Preset files of the DSP windows: exact bytes of the three kinds, damaged files, names kept inside their
// folder, and the values the windows show and store.

#include "audio/dsp/ov_plugins.h"
#include "core/settings/com_systemini.h"
#include "frames/dsp/dsp_presets.h"
#include "frames/dsp/dsp_values.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Each test gets a fresh scratch data folder with plugin support started over it, so every preset
// folder resolves under that folder. The destructor shuts plugin support down, so the next test
// starts over.
struct PresetFiles : testing::Test {
    QString data = orvanta::test::makeScratchDir(QStringLiteral("dsppresets"));
    TSystemIni ini;
    // Only the ini and the data folder are passed. The other arguments are empty or null, which is
    // enough for the preset folder functions tested here.
    PresetFiles() { InitPluginSupport(&ini, data, QString(), {}, {}, QString(), nullptr); }
    ~PresetFiles() override { DonePluginSupport(); }
    // Writes ABytes to a file named AName directly in the data folder and returns its full path. A
    // failed open is recorded as a test failure, but the path is still returned.
    QString write(const QString &AName, const QByteArray &ABytes)
    {
        const QString file = data + QLatin1Char('/') + AName;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        return file;
    }
};

// Compares two arrays by their raw bytes rather than with ==, so decoded floats and doubles must
// match bit for bit. Under this comparison -0.0 differs from 0.0.
template <typename T, std::size_t N>
bool sameBits(const std::array<T, N> &A, const std::array<T, N> &B)
{
    return std::memcmp(A.data(), B.data(), sizeof(T) * N) == 0;
}

} // namespace

// Each kind makes two trips that must end where they began. The first goes hex to block, then to
// decoded values, then back to a block and hex. The second goes block to file and back to a block.
TEST_F(PresetFiles, EachKindRoundTripsByteForByte)
{
    struct Case {
        TDspPresetKind kind;
        const char *hex;
        const char *ext;
        const char *section;
    };
    // Equaliser gains 6, -6, 0, 0, 0, 12, 0 ... -1; the compressor's defaults (gain 4, threshold -16,
    // ratio 5, attack 10, release 200); AutoAmp target 1.0, silence 10^(-29/20), rate 0.1, delay 1.
    const Case cases[] = {
        {TDspPresetKind::Equalizer,
         "06000000FAFFFFFF0000000000000000000000000C0000000000000000000000000000000000000000000000FFFFFFFF", "eqp",
         "Equalizer"},
        {TDspPresetKind::Compressor,
         "000000000000104000000000000030C0000000000000144000000000000024400000000000006940", "cmp", "Compressor"},
        {TDspPresetKind::AutoAmp, "0000803FE154113DCDCCCC3D0000803F", "prs", "AutoAmp"},
    };
    // SCOPED_TRACE tags any failure in this pass with the section name, so the failing kind is
    // known.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        const QString hex = QString::fromLatin1(c.hex);
        QByteArray block;
        // The parsed block must have exactly the size the format declares for its kind before it
        // is decoded.
        ASSERT_TRUE(BytesFromHex(hex, block));
        ASSERT_EQ(block.size(), DspPresetFormat(c.kind).Bytes);
        EXPECT_EQ(DspPresetFormat(c.kind).Ext, QLatin1String(c.ext));
        // Through the numbers and back.
        QByteArray again;
        switch (c.kind) {
        case TDspPresetKind::Equalizer: {
            const auto g = DecodeEqGains(block);
            EXPECT_EQ(g[0], 6);
            EXPECT_EQ(g[1], -6);
            EXPECT_EQ(g[5], 12);
            EXPECT_EQ(g[11], -1);
            again = EncodeEqGains(g);
            break;
        }
        case TDspPresetKind::Compressor: {
            const auto v = DecodeCompressor(block);
            // Decoding the compressor block must give the default values exactly.
            EXPECT_TRUE(sameBits(v, kCompressorDefaults));
            again = EncodeCompressor(v);
            break;
        }
        case TDspPresetKind::AutoAmp: {
            const auto v = DecodeAutoAmp(block);
            // The silence level is computed with AutoAmpDbToLevel(-29) rather than written as a
            // literal. This ties the expected bits to the same conversion the window uses.
            const std::array<float, 4> expect{1.0f, AutoAmpDbToLevel(-29.0f), 0.1f, 1.0f};
            EXPECT_TRUE(sameBits(v, expect));
            again = EncodeAutoAmp(v);
            break;
        }
        }
        // Re-encoding must reproduce the hex text exactly, letter case included, so HexFromBytes
        // writes the upper-case digits used in the cases.
        EXPECT_EQ(HexFromBytes(again), hex);
        // Through a file, next to a section of someone else's that stays.
        const QString file = DspPresetFileName(DspPresetsFolder(c.kind), QStringLiteral("Round trip"),
                                               DspPresetFormat(c.kind).Ext);
        // A fresh scratch folder has no preset folder yet, so mkpath creates it before the file is
        // opened for writing.
        QDir().mkpath(DspPresetsFolder(c.kind));
        QFile pre(file);
        ASSERT_TRUE(pre.open(QIODevice::WriteOnly));
        // A foreign section is written first with CRLF line endings. WriteDspPreset must leave it
        // in the file while writing its own section.
        pre.write("[Notes]\r\nBy=studio 2\r\n");
        pre.close();
        QString err;
        ASSERT_TRUE(WriteDspPreset(c.kind, file, block, &err)) << qPrintable(err);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("[Notes]\r\nBy=studio 2\r\n"));
        // The kind's section must hold a Settings key carrying the same hex text, ended by CRLF.
        // On failure the whole file text is printed.
        EXPECT_TRUE(text.contains(QStringLiteral("[%1]\r\nSettings=%2\r\n").arg(QLatin1String(c.section), hex).toLatin1()))
            << text.constData();
        QByteArray read;
        // Reading back with missingIsEmpty false must return the original bytes.
        ASSERT_TRUE(ReadDspPreset(c.kind, file, read, false, &err)) << qPrintable(err);
        EXPECT_EQ(read, block);
    }
}

// Each damaged file must fail to read and leave the output block empty instead of keeping its
// earlier content. The error must name the file with native separators.
TEST_F(PresetFiles, DamagedFilesAreRefusedWithTheirName)
{
    struct Case {
        const char *name;
        const char *text;
        TDspPresetKind kind;
        bool missingIsEmpty;
        bool ok;
    };
    // The cases cover an odd digit count, a value too short or too long, a non-hex digit, a
    // missing key and a wrong section name. missingIsEmpty is set only for the compressor cases.
    const Case cases[] = {
        {"odd.cmp", "[Compressor]\r\nSettings=000\r\n", TDspPresetKind::Compressor, true, false},
        {"short.eqp", "[Equalizer]\r\nSettings=0600000000\r\n", TDspPresetKind::Equalizer, false, false},
        {"long.prs", "[AutoAmp]\r\nSettings=0000803FE154113DCDCCCC3D0000803F00\r\n", TDspPresetKind::AutoAmp, false,
         false},
        {"short.prs", "[AutoAmp]\r\nSettings=0000803F\r\n", TDspPresetKind::AutoAmp, false, false},
        {"nothex.prs", "[AutoAmp]\r\nSettings=0000803FE154113DCDCCCC3D0000803G\r\n", TDspPresetKind::AutoAmp, false,
         false},
        {"nokey.eqp", "[Equalizer]\r\nOther=1\r\n", TDspPresetKind::Equalizer, false, false},
        {"nokey.prs", "[Other]\r\nSettings=0000803FE154113DCDCCCC3D0000803F\r\n", TDspPresetKind::AutoAmp, false,
         false},
        // The compressor reads a file without the value as all zeros.
        {"nokey.cmp", "[Compressor]\r\n", TDspPresetKind::Compressor, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QString::fromLatin1(c.name), c.text);
        // The block starts non-empty, so the test can see that ReadDspPreset clears it even when
        // it fails.
        QByteArray block("untouched");
        QString err;
        EXPECT_EQ(ReadDspPreset(c.kind, file, block, c.missingIsEmpty, &err), c.ok);
        // This also holds for the accepted nokey.cmp case, where success comes with an empty
        // block.
        EXPECT_TRUE(block.isEmpty());
        if (!c.ok) {
            EXPECT_TRUE(err.contains(QDir::toNativeSeparators(file))) << qPrintable(err);
        }
    }
    QString err;
    QByteArray block;
    // A file that does not exist fails even with missingIsEmpty true, so that flag covers a
    // missing key, not a missing file. A fifteen-byte block then differs from the AutoAmp size, so
    // the write is refused and no file appears.
    EXPECT_FALSE(ReadDspPreset(TDspPresetKind::Equalizer, data + QStringLiteral("/none.eqp"), block, true, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("none.eqp")));
    // A block of the wrong size is never written.
    EXPECT_FALSE(WriteDspPreset(TDspPresetKind::AutoAmp, data + QStringLiteral("/x.prs"), QByteArray(15, 0), &err));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/x.prs")));
}

// Preset names are turned into file names that stay inside their kind's folder. Names with nothing
// usable left give an empty path.
TEST_F(PresetFiles, NamesStayInsideTheirFolder)
{
    const QString folder = GetCompressorPresetsFolder();
    // Each folder is the fixture's data folder plus Presets/<kind>/ with a trailing slash, so a
    // file name is appended directly.
    EXPECT_EQ(folder, data + QStringLiteral("/Presets/Compressor/"));
    EXPECT_EQ(GetAutoAmpPresetsFolder(), data + QStringLiteral("/Presets/AutoAmp/"));
    struct Case {
        const char *name;
        const char *file; // empty: refused
    };
    // "../../etc/passwd" loses its slashes but keeps its dots, becoming "....etcpasswd.cmp".
    // "a\\b:c" loses its backslash and colon. "..", " . " and "*?" leave nothing usable and are
    // refused.
    const Case cases[] = {{"Voice", "Voice.cmp"}, {"../../etc/passwd", "....etcpasswd.cmp"}, {"a\\b:c", "abc.cmp"},
                          {"..", ""},         {" . ", ""},                               {"*?", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = DspPresetFileName(folder, QString::fromLatin1(c.name), QStringLiteral("cmp"));
        // An empty expected name means refused: the result must then be an empty QString, not the
        // bare folder.
        EXPECT_EQ(got, *c.file ? folder + QLatin1String(c.file) : QString());
    }
}

// A German default locale is set, yet the texts must show no decimal comma or grouping.
TEST(DspValues, TextsIgnoreTheLocale)
{
    // A default-constructed QLocale copies the current default, which is restored below so later
    // tests see the locale they started with.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(EqFreqText(999), QStringLiteral("999"));
    EXPECT_EQ(EqFreqText(16000), QStringLiteral("16K"));
    // 2500 becomes "2K", so frequencies of a thousand and above are shown in whole kilohertz with
    // the fraction dropped.
    EXPECT_EQ(EqFreqText(2500), QStringLiteral("2K"));
    EXPECT_EQ(EqGainText(3), QStringLiteral("+3"));
    EXPECT_EQ(EqGainText(-3), QStringLiteral("-3"));
    EXPECT_EQ(EqGainText(0), QStringLiteral("0"));
    EXPECT_EQ(CompressorParamText(2.5f), QStringLiteral("2.5"));
    EXPECT_EQ(CompressorParamText(4.0f), QStringLiteral("4"));
    EXPECT_EQ(CompressorParamText(-16.0f), QStringLiteral("-16"));
    // 1.1f is not exact in binary. Its value is printed to fifteen significant digits, so the
    // float error shows in the text.
    EXPECT_EQ(CompressorParamText(1.1f), QStringLiteral("1.10000002384186"));
    QLocale::setDefault(before);

    // Each text becomes a value by position. The unparsable "x" gives 0, and positions past the
    // given list, such as v[4], are 0 too.
    const auto v = CompressorValuesFromParams({QStringLiteral("4"), QStringLiteral("x"), QStringLiteral("2.5")});
    EXPECT_EQ(v[0], 4.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 2.5);
    EXPECT_EQ(v[4], 0.0);
    // "?" parses as gain 0. The parameter texts carry no plus sign, unlike EqGainText, and
    // EqParamsFromGains writes the first four gains.
    const auto g = EqGainsFromParams({QStringLiteral("3"), QStringLiteral("?"), QStringLiteral("-4")});
    EXPECT_EQ(EqParamsFromGains(g, 4), (QStringList{QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("-4"),
                                                     QStringLiteral("0")}));
    // A level of 0 and NaN both come out as -80 dB, and levels above 1 as 0 dB, which keeps the
    // shown range between -80 and 0.
    EXPECT_FLOAT_EQ(AutoAmpLevelToDb(0.0f), -80.0f);
    EXPECT_FLOAT_EQ(AutoAmpLevelToDb(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(AutoAmpLevelToDb(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(AutoAmpLevelToDb(std::nanf("")), -80.0f);
}
