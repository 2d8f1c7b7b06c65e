#include "player/ui/cart/cart_panel_view.h"

#include "player/cart/cart_panel.h"
#include "screenshots.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The wall's views follow the grid (edge to edge, grid lines in the panel colour), paint each cart's state
// and rebuild with the panel; pictures at device-pixel ratios 1 and 2.
TEST(CartPanelView, LaysOutAndPaintsTheCarts)
{
    TCartPanel panel;
    TCartPanelView view(&panel);
    panel.SetSize(3, 2);
    ASSERT_EQ(view.ViewCount(), 6);
    view.resize(300, 120);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.View(2)->geometry(), QRect(200, 0, 100, 59));
    EXPECT_EQ(view.View(3)->geometry(), QRect(0, 60, 99, 60));

    TCartItem2 *it = panel.Items()->Items(0);
    it->SetFN(QStringLiteral("/m/jingle.mp3"));
    it->SetTitle(QStringLiteral("Rock & Roll"));
    it->SetLen(12345);
    it->SetColor(0x0000FF); // red as $BBGGRR
    panel.Items()->Items(4)->SetFN(QStringLiteral("/m/x.mp3"));
    panel.Button(4)->NotFoundVisible = true;

    const QList<QImage> shots = orvanta::test::saveScreenshots(view, QStringLiteral("cart_wall"));
    for (int ratio : {1, 2}) {
        const QImage &img = shots[ratio - 1];
        ASSERT_EQ(img.size(), view.size() * ratio);
        EXPECT_EQ(img.pixelColor(5 * ratio, 30 * ratio).red(), 255) << "cart 0 in its colour";
        EXPECT_EQ(img.pixelColor(99 * ratio + ratio / 2, 10 * ratio), QColor(0x7A, 0x7A, 0x7A)) << "grid line";
        EXPECT_EQ(img.pixelColor(150 * ratio, 30 * ratio), QColor(0xFF, 0xFC, 0xD7)) << "an empty cart is disabled";
    }

    panel.SetSize(2, 2);
    EXPECT_EQ(view.ViewCount(), 4);
    EXPECT_EQ(view.View(1)->geometry(), QRect(150, 0, 150, 59));
}
