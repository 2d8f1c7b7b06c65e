/*
 * Tests for audio helper functions. They cover error codes turned into text, per-output init
 * errors turned into report lines, amplitude and decibel conversion, ReplayGain text parsing and
 * choice, and detection of configured real output devices. Several tests replace global hooks: the
 * report window, the output init results provider, the audio config handler and SystemIni. Each
 * test resets them before it ends so later tests see the defaults.
 */
#include "core/items/ov_audiohelpers.h"

#include "core/items/basetype.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_notice.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

TEST(AudioHelpers, ErrorTexts)
{
    // A true second argument appends the code in parentheses. Codes with no text, such as -1 and
    // 0, give "No description".
    EXPECT_EQ(GetAudioErrorText(41, true), QStringLiteral("unsupported file format (41)"));
    EXPECT_EQ(GetAudioErrorText(40, false), QStringLiteral("network timeout"));
    EXPECT_EQ(GetAudioErrorText(-1, false), QStringLiteral("No description"));
    EXPECT_EQ(GetAudioErrorText(0, true), QStringLiteral("No description (0)"));
    EXPECT_EQ(GetAudioErrorText(901, false), QStringLiteral("teaser syntax invalid"));
    EXPECT_EQ(GetAudioErrorText(4004, false), QStringLiteral("unable to initialize video player"));
}

TEST(AudioHelpers, DeviceInitErrorLines)
{
    // Each result belongs to one output by index, and 0 means it opened. Here the failures at
    // indexes 1 and 3 are named 'Monitor' and 'Jingles'.
    const QList<int> results{0, 23, 0, 46};
    EXPECT_EQ(orvanta::deviceInitErrorLines(results, -1),
              (QStringList{QStringLiteral("'Monitor' Device init error: wrong device selected, please check "
                                          "settings (23)"),
                           QStringLiteral("'Jingles' Device init error: the device is busy (46)")}));
    // A non-negative index limits the report to that output: 3 gives the Jingles line, 0 succeeded
    // and gives nothing, and 9 is out of range and gives nothing.
    EXPECT_EQ(orvanta::deviceInitErrorLines(results, 3).size(), 1);
    EXPECT_TRUE(orvanta::deviceInitErrorLines(results, 0).isEmpty());
    EXPECT_TRUE(orvanta::deviceInitErrorLines(results, 9).isEmpty());
}

TEST(AudioHelpers, Decibels)
{
    // 20·log10(0.5/1) ≈ -6.0206. A zero or negative amplitude gives the floor -101 instead of
    // minus infinity.
    EXPECT_NEAR(AmpToDB(0.5, 1), -6.0206, 1e-4);
    EXPECT_EQ(AmpToDB(0, 1), -101);
    EXPECT_EQ(AmpToDB(-1, 1), -101);
    EXPECT_NEAR(DBToAmp(-6.02), 0.5, 1e-3);
    EXPECT_NEAR(DBToAmp(AmpToDB(0.25, 1)), 0.25, 1e-12);
}

TEST(AudioHelpers, ReplayGain)
{
    const struct
    {
        const char *Text;
        double dB;
    } cases[] = {
        {"-6.52 dB", -6.52}, {"+3.1db", 3.1}, {"1,5", 0}, {"-250 dB", -100}, {"250", 100},
        {"", 0},             {"abc", 0},      {"  -1.5 DB\t", -1.5}, {"nan", 0}, {"inf", 0},
    };
    // The cases show that the sign and a dB suffix are optional, case and surrounding whitespace
    // are ignored, and the value is clamped to ±100. A comma decimal, empty text, nan and inf give
    // 0.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ParseReplayGainText(QString::fromUtf8(c.Text)), c.dB) << c.Text;
    // Parsing stops at an embedded NUL, so the junk after it is ignored.
    EXPECT_DOUBLE_EQ(ParseReplayGainText(QStringLiteral("-2.5") + QChar(0) + QStringLiteral("junk")), -2.5);

    double gain = 0;
    TPlaylistEntry e;
    e.ReplayGain_A = QStringLiteral("-4.00 dB");
    EXPECT_TRUE(GetEntryReplayGain(e, 1, 2, 5, gain));
    EXPECT_DOUBLE_EQ(gain, -2.0);
    e.ReplayGain_A.clear();
    // With no gain text, the call returns false and stores its last argument, here 5, as the gain.
    EXPECT_FALSE(GetEntryReplayGain(e, 1, 2, 5, gain));
    EXPECT_DOUBLE_EQ(gain, 5.0);
    EXPECT_TRUE(orvanta::replayGainFromTexts(QStringLiteral("-1 dB"), QStringLiteral("-4 dB"), 2, 0, 5, gain));
    EXPECT_DOUBLE_EQ(gain, -4.0);
    EXPECT_FALSE(orvanta::replayGainFromTexts(QString(), QString(), 1, 2, 5, gain));
    EXPECT_DOUBLE_EQ(gain, 5.0);
    // The first text is set, yet with these arguments the call returns false and stores the
    // fallback 7.
    EXPECT_FALSE(orvanta::replayGainFromTexts(QStringLiteral("-1 dB"), QString(), 0, 2, 7, gain));
    EXPECT_DOUBLE_EQ(gain, 7.0);
}

TEST(AudioHelpers, NoRealOutputDevice)
{
    // omNotConfigured means no real device at any index. The audio library method counts as real
    // unless the index is NoSoundDeviceIdx.
    EXPECT_TRUE(orvanta::isNoRealOutDevice(orvanta::omNotConfigured, 3));
    EXPECT_TRUE(orvanta::isNoRealOutDevice(orvanta::omAudioLibrary, orvanta::NoSoundDeviceIdx));
    EXPECT_FALSE(orvanta::isNoRealOutDevice(orvanta::omAudioLibrary, 1));
    EXPECT_FALSE(orvanta::isNoRealOutDevice(1, 0));
}

namespace {

// Collects what the event log would receive.
class ReportWindow : public QObject
{
public:
    ReportWindow() { FHandlers.On<orvanta::TReportNotice>([this](const orvanta::TReportNotice &n) { Lines << n.Text; }); }
    QStringList Lines;

protected:
    bool event(QEvent *E) override { return FHandlers.Dispatch(E) || QObject::event(E); }

private:
    orvanta::TNoticeHandlers FHandlers;
};

} // namespace

TEST(AudioHelpers, ReportsOutputsThatFailedToOpen)
{
    ReportWindow wnd;
    SetReportWindow(&wnd);
    // No provider is installed yet, so there are no results and nothing is reported.
    ReportDeviceInitErrors(-1); // no audio device object yet: nothing to report
    orvanta::setOutputInitResultsProvider([] { return QList<int>{3, 0, 0, 0, 0, 0, 0}; });
    // Only output 0 fails, with code 3. The -1 call reports it, while the call for output 1 finds
    // no error, so exactly one line is expected.
    ReportDeviceInitErrors(-1);
    ReportDeviceInitErrors(1);
    // Both hooks are reset before checking, so a failed expectation cannot leave them installed.
    orvanta::setOutputInitResultsProvider({});
    SetReportWindow(nullptr);
    EXPECT_EQ(wnd.Lines,
              QStringList{QStringLiteral("'Main' Device init error: unable to find a free sound driver (3)")});
}

TEST(AudioHelpers, ProxiesAndRealDevicesFromSystemSettings)
{
    // SystemIni points at this local object only until the end of the test, where it is reset to
    // null.
    TSystemIni system;
    SystemIni = &system;

    QList<std::pair<int, QByteArray>> passed;
    orvanta::setAudioConfigHandler([&passed](int Option, const QByteArray *Value) {
        passed.append({Option, Value ? *Value : QByteArray("<none>")});
    });
    system.InetStreamProxy = QStringLiteral("proxy.local:3128");
    ApplyProxySettings();
    orvanta::setAudioConfigHandler({});
    EXPECT_EQ(passed, (QList<std::pair<int, QByteArray>>{{orvanta::acNetProxy, "proxy.local:3128"},
                                                         {orvanta::acCastProxy, "<none>"}}));

    auto *main = static_cast<TOutputDevice *>(system.OutputDevice->Items(0));
    auto *monitor = static_cast<TOutputDevice *>(system.OutputDevice->Items(1));
    main->Method = orvanta::omAudioLibrary;
    // Main using the decode device with Monitor unconfigured counts as having no real output. Main
    // with method 1, or Monitor with the default device, counts as real.
    main->DeviceID = QString::fromLatin1(kDeviceDecode);
    monitor->Method = orvanta::omNotConfigured;
    EXPECT_TRUE(NoRealOutDevices());
    main->Method = 1;
    main->DeviceID = QString::fromLatin1(kDeviceDefault);
    EXPECT_FALSE(NoRealOutDevices());
    main->Method = orvanta::omNotConfigured;
    monitor->Method = orvanta::omAudioLibrary;
    monitor->DeviceID = QString::fromLatin1(kDeviceDefault);
    EXPECT_FALSE(NoRealOutDevices());
    SystemIni = nullptr;
}
