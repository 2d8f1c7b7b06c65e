/*
 * Exercises the form and dialog helpers: DPI scaling of sizes and fonts, changing a form's font
 * while keeping controls' own differences, batch moves of controls, keeping a window on screen,
 * and minute breakdown labels. It also covers the auto-scroll bands and the timer that scrolls
 * while dragging, ignoring the click that closes a popup menu, and setting up a file dialog from a
 * file name. Several cases depend on the offscreen platform's primary screen and on real time
 * waits.
 */
#include "core/ui/mz_dialogs.h"
#include "core/ui/mz_forms.h"

#include "test_env.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MzForms, ScalingAt96AndAbove)
{
    // Values scale by ppi/96: 16 at 144 gives 24, and -12 gives -18.
    EXPECT_EQ(ScaleToDPI(16, 144), 24);
    EXPECT_EQ(ScaleToDPI(-12, 144), -18);
    EXPECT_EQ(ScaleToDPI(16, 96), 16);
    EXPECT_EQ(ScaleToDPI(10, 120), 13); // 12.5 rounds up
    // -12.5 rounds away from zero, like the positive case.
    EXPECT_EQ(ScaleToDPI(-10, 120), -13);
    // 9 * 120 / 96 = 11.25, which rounds down to 11.
    EXPECT_EQ(ScaleToDPI(9, 120), 11); // 11.25
    // A zero divisor returns -1 instead of dividing.
    EXPECT_EQ(orvanta::mulDiv(5, 1, 0), -1);
    orvanta::clearPPICache();
    // Qt scales logical pixels itself: the offscreen screen is not scaled again.
    EXPECT_EQ(GetMainFormPPI(), qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    EXPECT_EQ(ScaleToDPI(16), ScaleToDPI(16, GetMainFormPPI()));

    QFont px;
    px.setPixelSize(12);
    QFont pt;
    pt.setPointSize(9);
    // Passing twice the form's PPI halves the pixel font from 12 to 6, while the point-size font
    // is left as it is.
    ScaleFontsToDPI({&px, &pt}, GetMainFormPPI() * 2);
    EXPECT_EQ(px.pixelSize(), 6);
    EXPECT_EQ(pt.pointSize(), 9); // point sizes already follow the screen
}

TEST(MzForms, SetFormFontKeepsOwnFontDifferences)
{
    QWidget form;
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSize(10);
    form.setFont(base);
    auto *plain = new QLabel(QStringLiteral("plain"), &form);
    auto *sameFamily = new QLabel(QStringLiteral("same"), &form);
    QFont same = base;
    same.setPointSize(14);
    sameFamily->setFont(same);
    auto *other = new QLabel(QStringLiteral("other"), &form);
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(12);
    big.setBold(true);
    other->setFont(big);

    QFont next(QStringLiteral("Liberation Sans"));
    next.setPointSize(11);
    // Not forced: plain takes the new font. sameFamily shared the form's family, so it loses its
    // own size and gets 11. other keeps its +2 over the old size 10 (11 + 2 = 13) and its bold,
    // but takes the new family.
    SetFormFont(&form, next, false);
    EXPECT_EQ(plain->font().family(), next.family());
    EXPECT_EQ(sameFamily->font().pointSize(), 11);
    EXPECT_FALSE(sameFamily->font().bold());
    EXPECT_EQ(other->font().family(), next.family());
    EXPECT_EQ(other->font().pointSize(), 13);
    EXPECT_TRUE(other->font().bold());

    // Forced: a control of the form's family keeps its difference too.
    QFont sameAgain = next;
    sameAgain.setPointSize(15);
    sameFamily->setFont(sameAgain);
    QFont third(QStringLiteral("DejaVu Sans"));
    third.setPointSize(9);
    // Forced: sameFamily was 15 against the form's 11, a +4 difference, so with 9 it becomes 13.
    SetFormFont(&form, third, true);
    EXPECT_EQ(sameFamily->font().pointSize(), 13);

    QObject notAWidget;
    try {
        // An object that is not a widget throws EFormFontError instead of being skipped.
        SetFormFont(&notAWidget, next, false);
        ADD_FAILURE() << "no exception";
    } catch (const EFormFontError &e) {
        EXPECT_STREQ(e.what(), "SetFormFont: component type is not valid");
    }
    SetStandardFormFont(&form);
    EXPECT_EQ(form.font().pixelSize(), ScaleToDPI(12));
}

TEST(MzForms, ControlLists)
{
    QWidget form;
    auto *a = new QPushButton(&form);
    auto *b = new QPushButton(QStringLiteral("B"), &form);
    auto *c = new QPushButton(&form);
    a->setGeometry(10, 5, 50, 20);
    b->setGeometry(70, 5, 80, 20);
    c->setGeometry(200, 5, 30, 20);
    // The group moves so its leftmost control lands at 100 and the gaps are kept: a moves by 90,
    // so b goes from 70 to 160 and c from 200 to 290.
    MoveControlsToLeft({a, b, c}, 100);
    EXPECT_EQ(a->x(), 100);
    EXPECT_EQ(b->x(), 160);
    EXPECT_EQ(c->x(), 290);
    EXPECT_EQ(GetMaxControlWidth({a, b, c}, 0), 80);
    // With 60 as the second argument, the result is 60 although the widest control is 80.
    EXPECT_EQ(GetMaxControlWidth({a, b, c}, 60), 60);
    SetControlsLeft({a, b}, 3);
    EXPECT_EQ(b->x(), 3);
    SetControlsEnabled({a, c}, false);
    EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(b->isEnabled());

    a->setToolTip(QStringLiteral("Play"));
    b->setToolTip(QStringLiteral("not used"));
    // Only empty captions take their tool tip: b keeps "B", and c has no tip, so it stays empty.
    SetEmptyCaptionsFromHints(&form);
    EXPECT_EQ(a->text(), QStringLiteral("Play"));
    EXPECT_EQ(b->text(), QStringLiteral("B"));
    EXPECT_TRUE(c->text().isEmpty());

    auto *label = new QLabel(QStringLiteral("Station"), &form);
    label->setGeometry(20, 40, 100, 16);
    // The right edge is the label's left, plus the text advance, plus the gap scaled to DPI.
    EXPECT_EQ(GetLabelTextRight(label, 8), 20 + label->fontMetrics().horizontalAdvance(QStringLiteral("Station")) + ScaleToDPI(8));
    // The replacement is a new label with the same text, geometry and parent that accepts tab
    // focus; the original is hidden.
    QLabel *stat = ReplaceWithStaticText(label);
    EXPECT_EQ(stat->text(), QStringLiteral("Station"));
    EXPECT_EQ(stat->geometry(), label->geometry());
    EXPECT_EQ(stat->parentWidget(), &form);
    EXPECT_NE(stat->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_FALSE(label->isVisibleTo(&form));
}

TEST(MzForms, EnsureFormOnScreen)
{
    QWidget w;
    w.resize(200, 100);
    w.move(-50000, -50000);
    EnsureFormOnScreen(&w);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A window far off screen is moved back until it at least overlaps the primary screen.
    EXPECT_TRUE(screen.intersects(w.frameGeometry()));
    const QPoint kept(10, 10);
    w.move(kept);
    // A window already on screen keeps its position.
    EnsureFormOnScreen(&w);
    EXPECT_EQ(w.pos(), kept);
}

TEST(MzForms, MinutesBreakdown)
{
    SetTimeUnitNames(QStringLiteral("day"), QStringLiteral("hour"), QStringLiteral("min"));
    QWidget form;
    QLabel label(&form);
    form.show();
    const struct { int minutes; const char *text; } cases[] = {
        {90, "(1 hour 30 min)"}, {1440, "(1 day)"}, {1501, "(1 day 1 hour 1 min)"},
        {120, "(2 hour)"},       {45, ""},          {0, ""},
    };
    for (const auto &c : cases) {
        ShowMinutesBreakdown(c.minutes, &label);
        EXPECT_EQ(label.text(), QLatin1String(c.text)) << c.minutes;
        // The label is shown only when it has text.
        EXPECT_EQ(label.isVisibleTo(&form), c.text[0] != 0) << c.minutes;
    }
    QSpinBox spin;
    spin.setRange(0, 100000);
    spin.setValue(61);
    // Reads the spin box value, so 61 minutes shows "(1 hour 1 min)".
    UpdateMinutesLabelFromUpDown(&spin, &label);
    EXPECT_EQ(label.text(), QStringLiteral("(1 hour 1 min)"));
}

TEST(MzForms, AutoScrollBands)
{
    // Each case is x, y, widget height and the expected direction: -1 in the top band or above it,
    // 1 in the bottom band or below it, 0 in the middle or left of the widget.
    const struct { int x, y, h; int dir; } cases[] = {
        {10, 10, 100, -1}, {10, 24, 100, -1}, {10, 30, 100, 0}, {10, 80, 100, 1},
        {-1, 10, 100, 0},  {10, -20, 100, -1}, {10, 45, 400, -1}, {10, 60, 400, 0},
        {10, 355, 400, 1}, {10, 500, 400, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orvanta::autoScrollDirection(QPoint(c.x, c.y), QSize(200, c.h), 96), c.dir)
            << c.x << "," << c.y << " h " << c.h;
    EXPECT_EQ(orvanta::autoScrollDirection(QPoint(10, 70), QSize(200, 400), 144), -1); // 75-pixel band

    // Without a drag the timer stops and frees itself.
    QListWidget list;
    // The probe always reports no drag, so the timer's first tick should stop it.
    TAutoScrollTimer::setDragProbe([] { return false; });
    QPointer<TAutoScrollTimer> timer = CreateAutoScrollTimer(&list);
    EXPECT_EQ(timer->interval(), 150);
    EXPECT_TRUE(timer->isActive());
    // deleteLater only runs when DeferredDelete events are delivered, so they are sent explicitly.
    // The QPointer turns null once the timer is deleted, which ends the loop early.
    for (int i = 0; i < 50 && timer; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    EXPECT_TRUE(timer.isNull());
}

TEST(MzForms, PopupMenuIgnoresImmediateReopen)
{
    QWidget form;
    auto *button = new QPushButton(QStringLiteral("Menu"), &form);
    form.show();
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    int shown = 0;
    // Each showing is counted, and the menu closes itself after 10 ms.
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        ++shown;
        QTimer::singleShot(10, &menu, &QMenu::close);
    });
    PopupMenuBelowControl(button, &menu);
    PopupMenuBelowControl(button, &menu); // the closing click
    EXPECT_EQ(shown, 1);
    // Waits long enough that the next call no longer counts as the closing click.
    QThread::msleep(120);
    PopupMenuBelowControl(button, &menu);
    EXPECT_EQ(shown, 2);
}

TEST(MzDialogs, PrepareFileDialog)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("dialog"));
    QFileDialog dialog;
    // A non-native dialog lets the selected files be read back.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // With false the extension is dropped from the selected name; with true it is kept.
    PrepareFileDialog(&dialog, dir + QStringLiteral("/Morning Show.m3u8"), false);
    EXPECT_EQ(dialog.directory().absolutePath(), dir);
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    EXPECT_EQ(dialog.selectedFiles().first(), dir + QStringLiteral("/Morning Show"));
    PrepareFileDialog(&dialog, dir + QStringLiteral("/Morning Show.m3u8"), true);
    EXPECT_EQ(dialog.selectedFiles().first(), dir + QStringLiteral("/Morning Show.m3u8"));
}

} // namespace
