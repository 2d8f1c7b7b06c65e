// The off-screen pictures of the progress bar, the level meter and the now-playing bar at a device-pixel
// ratio of 2 (ctest runs this suite with QT_SCALE_FACTOR=2): built at the screen's density, they hold
// detail finer than a logical pixel; a picture built at ratio 1 and scaled up would be all 2 × 2 blocks.
#include "controls/mz_level_graph.h"
#include "controls/mz_progress_bar.h"
#include "controls/now_playing_bar.h"

#include "test_env.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// 2 × 2 device-pixel blocks (aligned to logical pixels) whose four pixels are not all the same.
int finerThanLogical(const QImage &img)
{
    int n = 0;
    for (int y = 0; y + 1 < img.height(); y += 2)
        for (int x = 0; x + 1 < img.width(); x += 2) {
            const QRgb a = img.pixel(x, y);
            n += (img.pixel(x + 1, y) != a || img.pixel(x, y + 1) != a || img.pixel(x + 1, y + 1) != a) ? 1 : 0;
        }
    return n;
}

QImage shoot(QWidget &w, const QString &name)
{
    const QImage img = w.grab().toImage();
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("hidpi"));
    img.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return img;
}

struct HiDpiImages : ::testing::Test
{
    void SetUp() override
    {
        if (qApp->devicePixelRatio() < 2)
            GTEST_SKIP() << "needs QT_SCALE_FACTOR=2, as ctest sets for this suite";
    }
};

TEST_F(HiDpiImages, ProgressBarIsBuiltAtTheScreensDensity)
{
    TMzProgressBar bar;
    bar.resize(201, 17);
    bar.SetMax(1000);
    bar.SetPos(377);
    bar.SetFrameSize(1);
    bar.show();
    const QImage img = shoot(bar, QStringLiteral("progress"));
    ASSERT_EQ(img.size(), QSize(402, 34));
    EXPECT_GT(finerThanLogical(img), 100) << "the frame is one device pixel, not a doubled logical one";
}

TEST_F(HiDpiImages, LevelMeterIsBuiltAtTheScreensDensity)
{
    TMzLevelGraph2 meter;
    meter.resize(60, 200);
    meter.SetSmoothLevel(true);
    meter.SetLevelL(0.5f);
    meter.SetLevelR(0.25f);
    meter.show();
    const QImage img = shoot(meter, QStringLiteral("level"));
    ASSERT_EQ(img.size(), QSize(120, 400));
    EXPECT_GT(finerThanLogical(img), 100) << "scale numbers and lines at device resolution";
}

TEST_F(HiDpiImages, NowPlayingBarIsBuiltAtTheScreensDensity)
{
    TNowPlayingBar bar;
    bar.resize(300, 40);
    bar.SetTitle(QStringLiteral("A title at full density"));
    bar.SetVisMode(visWave);
    bar.SetLen(1000);
    bar.WF.resize(2757);
    for (qsizetype i = 0; i < bar.WF.size(); ++i)
        bar.WF[i] = qint8((i * 37) % 255 - 127);
    bar.SetPos(0);
    bar.show();
    const QImage img = shoot(bar, QStringLiteral("now_playing"));
    ASSERT_EQ(img.size(), QSize(600, 80));
    // Outside the title: the waveform alone must show device-pixel detail.
    const QImage lowerEdge = img.copy(4, 70, 592, 8);
    EXPECT_GT(finerThanLogical(lowerEdge), 20);
    EXPECT_GT(finerThanLogical(img), 200);
}

} // namespace
