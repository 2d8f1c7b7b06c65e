// Equaliser preset files: exact bytes, short and missing values, names, and the "eqpreset" command path.

#include "dsp_test_util.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_eqpreset.h"
#include "audio/dsp/ov_plugins.h"
#include "core/settings/com_dspitems.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Presets : testing::Test {
    QString data = orvanta::test::makeScratchDir(QStringLiteral("presets"));
    TSystemIni ini;
    Presets() { InitPluginSupport(&ini, data, QString(), {}, {}, QString(), nullptr); }
    ~Presets() override { DonePluginSupport(); }
    QString folder() const { return data + QStringLiteral("/Presets/Equalizer/"); }
    QByteArray read(const QString &name) const
    {
        QFile f(folder() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(folder());
        QFile f(folder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

QStringList texts(const QList<int> &v)
{
    QStringList out;
    for (int i : v)
        out << QString::number(i);
    return out;
}

} // namespace

TEST_F(Presets, FileHoldsTwelveLittleEndianGainsAndRoundTripsByteExactly)
{
    // Ten bands written: the folder is created, the last two gains are 0, an unreadable one is 0.
    QStringList params = texts({3, -2, 0, 0, 0, 0, 0, 0, 0, 10});
    params[2] = QStringLiteral("x");
    ASSERT_TRUE(SaveEqPreset(QStringLiteral("Rock"), params));
    const QByteArray expect = "[Equalizer]\r\nSettings=03000000FEFFFFFF" + QByteArray("00000000").repeated(7)
                              + "0A000000" + QByteArray("00000000").repeated(2) + "\r\n";
    EXPECT_EQ(read(QStringLiteral("Rock.eqp")), expect);

    QVector<int> values;
    ASSERT_TRUE(LoadEqPreset(QStringLiteral("Rock"), values));
    EXPECT_EQ(values, QVector<int>({3, -2, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0}));
    // Written back from what was read: the same bytes.
    ASSERT_TRUE(SaveEqPreset(QStringLiteral("Rock"), texts(QList<int>(values.begin(), values.end()))));
    EXPECT_EQ(read(QStringLiteral("Rock.eqp")), expect);

    // Twelve extreme values survive; lower-case digits from another writer read the same.
    const QList<int> extreme = {INT_MIN, INT_MAX, -1, 1, 15, -15, 0, 7, -7, 12, -12, 100};
    ASSERT_TRUE(SaveEqPreset(QStringLiteral("Edge"), texts(extreme)));
    write(QStringLiteral("Lower.eqp"), read(QStringLiteral("Edge.eqp")).toLower().replace("[equalizer]", "[Equalizer]"));
    for (const char *name : {"Edge", "Lower"}) {
        ASSERT_TRUE(LoadEqPreset(QString::fromLatin1(name), values)) << name;
        EXPECT_EQ(values, QVector<int>(extreme.begin(), extreme.end())) << name;
    }
}

TEST_F(Presets, ShortMissingAndRefusedPresets)
{
    // Fewer than 96 digits: the missing bands are 0; a stray character ends the value.
    struct Case {
        QByteArray value;
        QVector<int> expect;
    };
    const Case cases[] = {
        {"05000000FB", {5, 0xFB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"0500000", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, // a lone last digit is no whole byte
        {"", QVector<int>(12, 0)},
        {"01000000zz020000", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    QVector<int> values;
    int n = 0;
    for (const Case &c : cases) {
        const QString name = QStringLiteral("short%1").arg(n++);
        write(name + QStringLiteral(".eqp"), "[Equalizer]\r\nSettings=" + c.value + "\r\n");
        ASSERT_TRUE(LoadEqPreset(name, values)) << c.value.constData();
        EXPECT_EQ(values, c.expect) << c.value.constData();
    }

    EXPECT_FALSE(LoadEqPreset(QStringLiteral("none"), values));
    EXPECT_TRUE(values.isEmpty());

    // Fifteen bands: no file at all.
    QString why;
    EXPECT_FALSE(SaveEqPreset(QStringLiteral("Wide"), texts(QList<int>(15, 1)), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Wide.eqp")));

    // Names keep to the presets folder: separators and the like are dropped, dot names refused.
    ASSERT_TRUE(SaveEqPreset(QStringLiteral("../a/b:c"), texts({1})));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("..abc.eqp")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/Presets/a")));
    EXPECT_TRUE(LoadEqPreset(QStringLiteral("../a/b:c"), values));
    EXPECT_FALSE(SaveEqPreset(QStringLiteral(".."), texts({1})));
    EXPECT_FALSE(SaveEqPreset(QStringLiteral("/?*"), texts({1})));
    EXPECT_FALSE(LoadEqPreset(QStringLiteral(".."), values));
}

TEST_F(Presets, CommandLoadsThePresetIntoTheMainEqualiser)
{
    dsptest::ChainGraph g;
    TDSPManager mic(QStringLiteral("Mic"));
    TDSPManager main(QStringLiteral("Main"));
    mic.DSPList = g.player.MicDSPList;
    main.DSPList = g.player.DSPList;
    main.WorkChannel = g.audio->MainMixerDSPChan();
    ini.BandsNum = 10;
    TDSPItemC &eq = *g.player.DSPList->Items(0);
    eq.State = TDSPItemC::psActive;
    main.StartAllDSPs();
    int changes = 0;
    main.OnChange = [&](TDSPManager *) { ++changes; };

    EXPECT_EQ(ApplyEqPresetToMainChain(QStringLiteral("Missing")),
              QStringLiteral("Equalizer preset \"Missing\" not found."));
    ASSERT_TRUE(SaveEqPreset(QStringLiteral("Talk"), texts({0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 4})));
    EXPECT_EQ(ApplyEqPresetToMainChain(QStringLiteral("Talk")), QString());
    EXPECT_EQ(eq.Params, texts({0, 0, 0, 0, 0, 6, 0, 0, 0, 0}));
    EXPECT_EQ(eq.PresetName, QStringLiteral("Talk"));
    EXPECT_GE(changes, 1);
    // The running equaliser follows: +6 dB at 1 kHz.
    g.tone(1000, 0.1f);
    EXPECT_NEAR(dsptest::peakDb(g.render(48000, 4096), 24000), -14.0, 0.3);
}
