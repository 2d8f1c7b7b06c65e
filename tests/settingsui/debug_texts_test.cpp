// The debug window's texts: an engine without a volume shows "X", marks and levels with one decimal, the
// buffer lines numbered from 1 and empty without outputs, and the mixer clock's drift either way.

#include "qstring_print.h"
#include "settingsui/debug/debug_texts.h"

#include <gtest/gtest.h>

using namespace orvanta;

// EngineVolumeText shows the volume times 100, rounded, so 0.504 shows 50. Both -1 and -0.999 show
// "X", while -0.5 still shows "-50".
TEST(DebugTexts, VolumesMarksBuffersAndClock)
{
    const struct
    {
        double Volume;
        const char *Text;
    } volumes[] = {{-1, "X"}, {0, "0"}, {1, "100"}, {0.504, "50"}, {-0.5, "-50"}, {-0.999, "X"}};
    for (const auto &v : volumes)
        EXPECT_EQ(EngineVolumeText(v.Volume), QString::fromLatin1(v.Text)) << v.Volume;

    TDebugEngine e;
    e.State = psPlay;
    e.FileName = QStringLiteral("/music/a.mp3");
    e.FadeIn = 0.5;
    e.Mix = 3.25;
    e.FadeOut = 2;
    e.FadeOutDuration = 1.5;
    e.CueIn = 0.04;
    e.CueOutFromEnd = 1.96;
    e.Volume = -1;
    e.LevelDb = -3.01;
    e.LevelStr = QStringLiteral("-3.0 dB");
    TDebugEngine idle;
    // The text starts with "N = count". Each engine gets a block headed "S" plus its index from 0,
    // with times and levels at one decimal (3.25 shows 3.3, 0.04 shows 0.0). Lines end in "\r\n"
    // and a blank line follows each block. The last two lines come from the three trailing
    // arguments. The default-constructed engine shows "(None)" and zeros.
    EXPECT_EQ(DebugEnginesText({e, idle}, 80, 2, 5),
              QStringLiteral("N = 2\r\n"
                             "S0: (Play) /music/a.mp3\r\nFI: 0.5, M: 3.3, FO: 2.0 (1.5)\r\nCI: 0.0, CO: 2.0\r\nVol: X Lev: -3.0\r\nL: -3.0 dB\r\n\r\n"
                             "S1: (None) \r\nFI: 0.0, M: 0.0, FO: 0.0 (0.0)\r\nCI: 0.0, CO: 0.0\r\nVol: 0 Lev: 0.0\r\nL: \r\n\r\n"
                             "OverlayPV: 80\r\nCurFT: 2, PrevFT: 5"));

    // An empty list gives empty text. Buffer lines are numbered e1, e2 from 1, with the seconds at
    // one decimal and the stmin value passed through, -1 included.
    EXPECT_TRUE(DebugBuffersText({}).isEmpty());
    EXPECT_EQ(DebugBuffersText({{88200, 0.5, 12}, {0, 0, -1}}),
              QStringLiteral("e1 88200 (0.5s) stmin: 12\r\ne2 0 (0.0s) stmin: -1\r\n"));

    // MixerClockText shows the first argument minus the second in ms, then in seconds at one
    // decimal. For example, 60250 - 60000 = 250, shown as 0.3s. A negative drift keeps its sign:
    // 59000 - 60500 = -1500.
    EXPECT_EQ(MixerClockText(60250, 60000), QStringLiteral("T = 250ms (0.3s)"));
    EXPECT_EQ(MixerClockText(59000, 60500), QStringLiteral("T = -1500ms (-1.5s)"));
}

namespace {
// Fake figure source that returns whatever the test stores in its fields, so DebugFigureTexts can
// be checked against fixed inputs.
struct TFigures : IDebugFigures
{
    int Handles = 0;
    QString Digits, Status;
    double Cpu = 0;
    int OpenHandles() override { return Handles; }
    QString DtmfDigits() override { return Digits; }
    QString DtmfSourceStatus() override { return Status; }
    double CpuLoad() override { return Cpu; }
};
} // namespace

// DebugFigureTexts puts a label before each figure and shows the CPU load at one decimal with "%"
// (12.34 gives 12.3%). A handle count of -1 and empty strings pass through as they are.
TEST(DebugTexts, FiguresBesideThePlayers)
{
    const struct
    {
        int Handles;
        const char *Digits, *Status;
        double Cpu;
        const char *H, *Dtmf, *Url, *CpuText;
    } cases[] = {
        {57, "12#", "Playing http://x/a", 12.34, "H = 57", "DTMF = 12#", "URL = Playing http://x/a", "CPU = 12.3%"},
        {-1, "", "", 0, "H = -1", "DTMF = ", "URL = ", "CPU = 0.0%"},
    };
    for (const auto &c : cases) {
        TFigures f;
        f.Handles = c.Handles;
        f.Digits = QString::fromLatin1(c.Digits);
        f.Status = QString::fromLatin1(c.Status);
        f.Cpu = c.Cpu;
        const TDebugFigureTexts t = DebugFigureTexts(f);
        EXPECT_EQ(t.Handles, QString::fromLatin1(c.H));
        EXPECT_EQ(t.Dtmf, QString::fromLatin1(c.Dtmf));
        EXPECT_EQ(t.Url, QString::fromLatin1(c.Url));
        EXPECT_EQ(t.Cpu, QString::fromLatin1(c.CpuText));
    }
}
