/*
 * Tests TMzPanel's frame drawing and TMzURLLabel's link behaviour. The panel is grabbed over a
 * white background to find its frame pixels. The link label gets a recording opener through
 * setOpener, so clicks record URLs instead of launching anything. That shows which schemes open,
 * that an OnClick handler replaces opening, and how the text colour follows the palette.
 */
#include "controls/mz_panel.h"
#include "controls/mz_url_label.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FramedPanel, DrawsAClosedOrTopOpenFrame)
{
    TMzPanel panel;
    panel.resize(40, 30);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel.setPalette(pal);
    panel.SetFrameColor(0x0000FF); // red
    QImage img = panel.grab().toImage();
    // The closed frame covers every edge, and the inside keeps the window colour.
    EXPECT_EQ(img.pixelColor(20, 0), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(0, 15), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(39, 15), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(20, 29), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(20, 15), QColor(Qt::white));

    // Without the top edge, the whole top row, corners included, is background, while the sides
    // and bottom remain.
    panel.setFrameTop(false);
    img = panel.grab().toImage();
    EXPECT_EQ(img.pixelColor(20, 0), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(0, 15), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(39, 15), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(20, 29), QColor(Qt::red));
}

struct LinkFixture : ::testing::Test
{
    TMzURLLabel link;
    QList<QUrl> opened;
    void SetUp() override
    {
        link.setText(QStringLiteral("Visit the web site"));
        // Recording each URL lets the test count which clicks reach the opener.
        link.setOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
        link.adjustSize();
        link.show();
    }
    void click() { QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(3, 3)); }
};

TEST_F(LinkFixture, LooksLikeALink)
{
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(LinkFixture, OpensOnlyWebAndMailLinks)
{
    struct Case
    {
        const char *url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/help", true}, {"http://example.org", true}, {"mailto:studio@example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},      {"", false},                  {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},          {"javascript:alert(1)", false}, {"ftp://example.org/x", false},
        {"http://", false},
    };
    for (const Case &c : cases) {
        opened.clear();
        link.setURL(QString::fromLatin1(c.url));
        click();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
    }
}

TEST_F(LinkFixture, ClickHandlerReplacesOpening)
{
    link.setURL(QStringLiteral("https://example.org"));
    // The spy connects to OnClick, so a click emits it and the opener is not called.
    QSignalSpy spy(&link, &TMzURLLabel::OnClick);
    click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinkFixture, TurnsLightBlueOnADarkStyleAndStaysSo)
{
    const QColor navy(0, 0, 0x80);
    EXPECT_EQ(link.palette().color(QPalette::WindowText), navy);
    QPalette dark = link.palette();
    dark.setColor(QPalette::Button, QColor(0x20, 0x20, 0x20));
    link.setPalette(dark);
    const QColor lightBlue(0x8E, 0xDD, 0xFF);
    // A dark Button colour switches the text from navy to light blue, and a light palette
    // afterwards keeps it light blue.
    EXPECT_EQ(link.palette().color(QPalette::WindowText), lightBlue);
    QPalette light = link.palette();
    light.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
    link.setPalette(light);
    EXPECT_EQ(link.palette().color(QPalette::WindowText), lightBlue);
}

} // namespace
