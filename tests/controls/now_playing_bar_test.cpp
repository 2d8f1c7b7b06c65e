/*
 * Checks TNowPlayingBar's stored values, its accessible name, Reset, its painting, and the static
 * helpers that map milliseconds to pixel columns and fold waveform samples into columns. The
 * spectrum test ages the public FFT vectors through a repaint. NowPlayingFixture places a 400×40
 * bar on a shown form and reads painted pixels back from grab(), so the colour checks depend on
 * that fixed size. The tests call NeedRedraw after changing zones or modes and before reading
 * pixels.
 */
#include "controls/now_playing_bar.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

struct NowPlayingFixture : ::testing::Test
{
    QWidget form;
    // The form is the parent, so the bar is deleted with it.
    TNowPlayingBar *bar = new TNowPlayingBar(&form);
    void SetUp() override
    {
        form.resize(420, 60);
        bar->setGeometry(0, 0, 400, 40);
        form.show();
    }
    // Each call renders the whole bar afresh and reads one pixel.
    QColor pixel(int x, int y) { return bar->grab().toImage().pixelColor(x, y); }
};

TEST_F(NowPlayingFixture, LengthAndPositionWrites)
{
    EXPECT_EQ(bar->Len(), 1);
    // A zero length is refused and the length stays 1.
    bar->SetLen(0);
    EXPECT_EQ(bar->Len(), 1);
    // At 400 columns, 100000 ms gives 250 ms per column, so 1000 ms is column 4 and 1200 ms, at
    // 4.8, is still column 4.
    bar->SetLen(100000); // 250 ms per pixel column
    bar->SetPos(1000);   // column 4
    EXPECT_EQ(bar->Pos(), 1000);
    bar->SetPos(1200);   // still column 4: not even stored
    EXPECT_EQ(bar->Pos(), 1000);
    bar->SetPos(1250);
    EXPECT_EQ(bar->Pos(), 1250);
    // px and posAtX are inverse at column starts: 1250 ms is column 5, and column 5 starts at 1250
    // ms.
    EXPECT_EQ(TNowPlayingBar::px(1250, 100000, 400), 5);
    EXPECT_EQ(TNowPlayingBar::posAtX(100000, 5, 400), 1250);
}

TEST_F(NowPlayingFixture, WindowTextForScreenReaders)
{
    bar->SetTitle(QStringLiteral("Song"));
    // With no label the name is the title, a full stop and a space, followed by the additional
    // title, empty here.
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Song. "));
    QLabel caption(QStringLiteral("Now playing"));
    // With a title label set, its text and a space go in front of the title.
    bar->SetTitleLabel(&caption);
    bar->setAccessibleName(QStringLiteral("stale"));
    // Writing an unchanged title rebuilds nothing, so the name written by hand survives.
    bar->SetTitle(QStringLiteral("Song")); // same title: nothing rebuilt
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("stale"));
    bar->SetAdditionalTitle(QString()); // always rebuilds
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Now playing Song. "));
    bar->SetAdditionalTitle(QStringLiteral("2:10 left"));
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Now playing Song. 2:10 left"));
}

TEST_F(NowPlayingFixture, ClearAndReset)
{
    bar->SetIntro(5);
    bar->SetOutro(6);
    bar->SetFadeOut(7);
    bar->SetMixPoint(8);
    bar->SetVOPos(-1);
    bar->SetVOLen(9);
    bar->SetTitle(QStringLiteral("x"));
    bar->setToolTip(QStringLiteral("tip"));
    // Values are chosen nonzero so that the check after Reset proves they were cleared.
    bar->WF = {1, -2, 3};
    bar->FFT = {0.5f, 0.25f};
    bar->FFTPeaks = {3, 4};
    bar->FFTFallOff = {5, 6};
    bar->FFTPeakStay = {1, 2};
    bar->Reset();
    EXPECT_EQ(bar->Intro() + bar->Outro() + bar->FadeOut() + bar->MixPoint() + bar->VOLen(), 0);
    EXPECT_EQ(bar->VOPos(), 0) << "a voice-over strip shows until a host writes a negative start";
    EXPECT_TRUE(bar->Title().isEmpty());
    EXPECT_TRUE(bar->toolTip().isEmpty());
    // Reset zeroes the analysis vectors in place and keeps their lengths.
    EXPECT_EQ(bar->WF, QVector<qint8>({0, 0, 0}));
    EXPECT_EQ(bar->FFT, QVector<float>({0, 0}));
    EXPECT_EQ(bar->FFTPeakStay, QVector<int>({0, 0}));
}

TEST_F(NowPlayingFixture, PaintsZonesPositionAndLabelMode)
{
    // The background colour is expected in the middle of the bar when no zone covers it, and the
    // frame colour in column 0.
    const QColor back(0xB1, 0xFF, 0xB3);
    bar->SetLen(100000);
    // The strip is switched off first so that it cannot cover the pixels checked.
    bar->SetVOPos(-1);
    EXPECT_EQ(pixel(200, 20), back);
    EXPECT_EQ(pixel(0, 20), QColor(0x96, 0x96, 0x96)) << "frame";

    // 25000 ms at 250 ms per column is 100 columns. The intro covers the first 100 columns and the
    // outro the last 100, so columns 50 and 350 lie in zones and 200 does not.
    bar->SetIntro(25000); // 100 columns
    bar->SetOutro(25000);
    bar->NeedRedraw();
    EXPECT_EQ(pixel(50, 20), QColor(0xFF, 0xAA, 0xAA));
    EXPECT_EQ(pixel(350, 20), QColor(0xFF, 0xAA, 0xAA));
    EXPECT_EQ(pixel(200, 20), back);

    // 50000 ms is column 200: columns to its left get the played veil and column 200 gets the
    // position line.
    bar->SetPos(50000); // played half: a light veil up to column 200, the line there
    const QColor played = pixel(150, 20);
    // The veil lightens the background: green plus blue does not fall, and red rises.
    EXPECT_GT(played.green() + played.blue(), back.green() + back.blue() - 1);
    EXPECT_GT(played.red(), back.red());
    const QColor line = pixel(200, 20);
    EXPECT_LT(line.green(), 0x80);

    bar->SetLabelMode(true);
    bar->NeedRedraw();
    EXPECT_EQ(pixel(50, 20), back) << "label mode: no zones";
    EXPECT_EQ(pixel(200, 20), back) << "label mode: no position";
}

TEST_F(NowPlayingFixture, MissingFontFamilyFallsBackForGood)
{
    QFont f = bar->font();
    f.setFamily(QStringLiteral("No Such Family Anywhere"));
    bar->setFont(f);
    bar->SetTitle(QStringLiteral("Title"));
    bar->grab();
    // After painting text, an unknown family is replaced by "Tahoma", and the font keeps that
    // family.
    EXPECT_EQ(bar->font().family(), QStringLiteral("Tahoma"));
}

TEST(NowPlayingBar, WaveformColumnsReduceRunsOfValues)
{
    const QVector<qint8> wf = {10, -20, 5, 5, -127, 0, 0, 0, 3};
    // Nine values over four columns give two values per column, and the ninth value, 3, is left
    // out. wkMax keeps the largest magnitude of each pair: 20, 5, 127, 0.
    EXPECT_EQ(TNowPlayingBar::waveformColumns(wf, 4, wkMax), QVector<int>({20, 5, 127, 0}));
    // Averages 15, 5, 63.5, 0, normalised so the largest is 127.
    EXPECT_EQ(TNowPlayingBar::waveformColumns(wf, 4, wkAvg), QVector<int>({30, 10, 127, 0}));
    // Fewer values than columns, or silence: a flat line rather than a division by zero.
    EXPECT_EQ(TNowPlayingBar::waveformColumns(wf, 20, wkAvg), QVector<int>(20, 0));
    // All-zero input has no maximum to scale by, so every column stays 0.
    EXPECT_EQ(TNowPlayingBar::waveformColumns(QVector<qint8>(8, 0), 4, wkAvg), QVector<int>(4, 0));
}

TEST_F(NowPlayingFixture, SpectrumBandsBeyondTheWidthAreNotAdvanced)
{
    bar->resize(40, 40); // bands at x = 1, 6, ..., 36; the eighth (x = 36) is the last within 38
    bar->SetVisMode(visSpectrum);
    const int n = 10;
    // Ten bands, each at half strength.
    bar->FFT = QVector<float>(n, 0.5f);
    bar->FFTPeaks = QVector<int>(n, 0);
    bar->FFTFallOff = QVector<int>(n, 0);
    bar->FFTPeakStay = QVector<int>(n, 0);
    bar->grab();
    // At half strength the bar is cut at 38, one pixel above the baseline, and its peak is held
    // for 8 rebuilds.
    EXPECT_EQ(bar->FFTFallOff[7], 38) << "clipped to the baseline minus one";
    EXPECT_EQ(bar->FFTPeakStay[7], 8);
    // Bands 8 and 9 start beyond the last drawable x, so their values stay at 0.
    EXPECT_EQ(bar->FFTFallOff[8], 0);
    EXPECT_EQ(bar->FFTPeaks[9], 0);
    // Falling: the held peak waits its eight rebuilds, the bar drops by 7 at each.
    bar->FFT.fill(0.0f);
    bar->NeedRedraw();
    bar->grab();
    // After 38 - 7 = 31 the bar is falling, while the peak stays at 38 and its hold counts down
    // from 8 to 7.
    EXPECT_EQ(bar->FFTFallOff[0], 31);
    EXPECT_EQ(bar->FFTPeaks[0], 38);
    EXPECT_EQ(bar->FFTPeakStay[0], 7);
}

} // namespace
