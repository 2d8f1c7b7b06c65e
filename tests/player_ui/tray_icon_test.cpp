// The tray icon's menu: its items by name, their actions, and how it looks at device-pixel ratios 1 and 2.

#include "player/ui/tray_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

// The callbacks are set before any trigger so each item's action can be counted; both counters
// must end at exactly one, so a trigger that ran its callback twice or ran the other item's
// callback fails the checks.
TEST(TrayIcon, MenuItemsActAndRender)
{
    TTrayIcon tray;
    int restores = 0;
    int exits = 0;
    tray.OnRestore = [&] { ++restores; };
    tray.OnExit = [&] { ++exits; };
    tray.Show(QStringLiteral("Orvanta"));
    EXPECT_EQ(tray.Hint(), QStringLiteral("Orvanta"));
    tray.SetHint(QStringLiteral("Song (Default)"));
    EXPECT_EQ(tray.Hint(), QStringLiteral("Song (Default)"));

    QMenu *menu = tray.Menu();
    // Three actions in order: the restore item, a separator at index 1 and the exit item; the two
    // items are found by object name, so only the separator check depends on position.
    ASSERT_EQ(menu->actions().size(), 3);
    QAction *restore = menu->findChild<QAction *>(QStringLiteral("N35_ov"));
    QAction *exit = menu->findChild<QAction *>(QStringLiteral("N45"));
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(restore->text(), QStringLiteral("Orvanta"));
    EXPECT_TRUE(restore->font().bold()) << "the default item";
    EXPECT_TRUE(menu->actions().at(1)->isSeparator());
    EXPECT_EQ(exit->text(), QStringLiteral("Exit"));
    restore->trigger();
    exit->trigger();
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(exits, 1);
    // The exit item follows the main window's translated File > Exit.
    tray.SetExitCaption(QStringLiteral("&Beenden %1"));
    EXPECT_EQ(exit->text(), QStringLiteral("&Beenden %1"));
    // The plain caption is put back before the screenshots, so the saved images show "Exit".
    tray.SetExitCaption(QStringLiteral("Exit"));

    // The screenshots folder sits two levels above the test binary's folder; mkpath also succeeds
    // when it already exists.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(dir);
    menu->adjustSize();
    for (int ratio : {1, 2}) {
        // The pixmap is sized in device pixels and then tagged with the ratio, so render draws in
        // logical coordinates; at ratio 2 a 100×60 menu gives a 200×120 image.
        QPixmap shot(menu->size() * ratio);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::white);
        menu->render(&shot);
        const QImage img = shot.toImage();
        EXPECT_EQ(img.size(), menu->size() * ratio);
        EXPECT_TRUE(img.save(dir + QStringLiteral("/tray_menu@%1x.png").arg(ratio), "PNG"));
        // The captions drew something besides the background.
        bool ink = false;
        // Stops at the first pixel darker than mid grey (lightness below 128) on the white fill.
        for (int y = 0; y < img.height() && !ink; ++y)
            for (int x = 0; x < img.width() && !ink; ++x)
                ink = img.pixelColor(x, y).lightness() < 128;
        EXPECT_TRUE(ink) << ratio;
    }
}
