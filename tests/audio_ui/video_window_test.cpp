// The video window: made once through the engine's hook, full-screen toggles by key and double click.

#include "audio/ui/video_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

TEST(VideoWindow, MadeOnceAndTogglesFullScreen)
{
    EXPECT_EQ(GetVideoWindow(), nullptr);
    InstallVideoWindow();
    IVideoWindow *w = GetVideoWindow();
    ASSERT_NE(w, nullptr);
    // A second call returns the same object, so the window is made once.
    EXPECT_EQ(GetVideoWindow(), w);
    TVideoWindowFrm *frm = VideoWindowInstance();
    ASSERT_NE(frm, nullptr);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Video"));
    EXPECT_EQ(frm->size(), QSize(426, 286));
    // Offscreen there is no X11 window VLC could draw into.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_EQ(w->MainHandle(), 0u);
    EXPECT_EQ(w->SecondaryHandle(), 0u);

    w->ShowVideo(false, 0, true);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(frm->windowFlags() & Qt::WindowStaysOnTopHint);
    // This is the geometry before full screen, which each toggle back must restore.
    const QRect normal = frm->geometry();

    struct Case {
        const char *how;
        std::function<void()> act;
    };
    // Each action is done twice: the first goes full screen on the window's screen, and the second
    // returns to the saved geometry.
    const Case cases[] = {
        {"Enter", [&] { QTest::keyClick(frm, Qt::Key_Return); }},
        {"F4", [&] { QTest::keyClick(frm, Qt::Key_F4); }},
        {"double click", [&] { QTest::mouseDClick(frm->Panel1(), Qt::LeftButton); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        c.act();
        EXPECT_TRUE(frm->IsFullscreen());
        EXPECT_EQ(frm->geometry(), frm->screen()->geometry());
        c.act();
        EXPECT_FALSE(frm->IsFullscreen());
        EXPECT_EQ(frm->geometry(), normal);
    }
    // A monitor number that does not exist: the window's own.
    frm->SetFullscreen(7);
    EXPECT_TRUE(frm->IsFullscreen());
    EXPECT_EQ(frm->geometry(), frm->screen()->geometry());
    // Full screen is left again so the grabs below have the normal size.
    frm->ExitFullscreen();

    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(dir);
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pm(frm->size() * dpr);
        pm.setDevicePixelRatio(dpr);
        frm->render(&pm);
        // The pixel at logical (10,10), scaled by the ratio, must be black when no video is shown.
        EXPECT_EQ(pm.toImage().pixelColor(int(10 * dpr), int(10 * dpr)), QColor(Qt::black));
        EXPECT_TRUE(pm.save(dir + (dpr > 1 ? QStringLiteral("/video_window@2x.png") : QStringLiteral("/video_window.png")), "PNG"));
    }
    // After DoneVideoWindow the hook returns null again, as it did before InstallVideoWindow.
    DoneVideoWindow();
    EXPECT_EQ(GetVideoWindow(), nullptr);
}
