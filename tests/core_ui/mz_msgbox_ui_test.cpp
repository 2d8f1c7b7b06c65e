/*
 * Tests the widget message box behind MyMessageBox and ShowErrorBox. Each test installs a
 * TWidgetMessageBoxUi, then arranges for a callback that inspects and closes the box once the
 * blocking call has shown it. The flags pick the buttons, icon and default button, and the clicked
 * button comes back as an ID value. When called from a worker thread, the call returns -1 at once
 * and the box appears later on the GUI thread.
 */
#include "core/ui/mz_msgbox_ui.h"
#include "wait.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace orvanta;

class MessageBoxUi : public ::testing::Test
{
protected:
    // Each test installs its own widget UI. TearDown clears it before the fixture destroys FUi, so
    // no global pointer is left aimed at a dead object.
    void SetUp() override { SetMessageBoxUi(&FUi); }
    void TearDown() override { SetMessageBoxUi(nullptr); }

    // Runs AOnBox on the box once it is up, then lets the box finish.
    static void whenShown(std::function<void(QMessageBox *)> AOnBox)
    {
        // MyMessageBox blocks in the box's own event loop, so the check has to come from a timer
        // that polls every 10 ms for the active modal widget. The timer frees itself with
        // deleteLater once it finds the box. AOnBox must close the box, or the call never returns.
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, AOnBox] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                AOnBox(box);
            }
        });
        timer->start();
    }

    TWidgetMessageBoxUi FUi;
};

TEST_F(MessageBoxUi, ButtonsIconsAndDefaultFollowTheFlags)
{
    bool checked = false;
    whenShown([&](QMessageBox *box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Playlist"));
        EXPECT_EQ(box->text(), QStringLiteral("Save changes?"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // defaultButton gives a QPushButton and button gives a QAbstractButton, so the cast lets
        // them compare. MB_DEFBUTTON2 makes the second of Yes, No and Cancel, the No button, the
        // default.
        EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::No));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        checked = true;
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(MyMessageBox(QStringLiteral("Save changes?"), QStringLiteral("Playlist"),
                           MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDYES);
    EXPECT_TRUE(checked);

    const struct { int flags; QMessageBox::StandardButton press; int result; } cases[] = {
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONWARNING, QMessageBox::Ignore, IDIGNORE},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
        {MB_YESNO, QMessageBox::No, IDNO},
    };
    for (const auto &c : cases) {
        // Capturing c by reference holds because MyMessageBox blocks until this callback has
        // clicked, while c is still alive.
        whenShown([&](QMessageBox *box) { box->button(c.press)->click(); });
        EXPECT_EQ(MyMessageBox(QStringLiteral("t"), QStringLiteral("c"), c.flags), c.result) << c.flags;
    }

    whenShown([](QMessageBox *box) {
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
        // Rejecting the single-button error box still yields IDOK.
        box->reject();
    });
    EXPECT_EQ(ShowErrorBox(QStringLiteral("Cannot open the device")), IDOK);
}

TEST_F(MessageBoxUi, FromAWorkerItReturnsAtOnceAndShowsLater)
{
    int result = 0;
    // Joining the thread before any event runs shows that the call did not wait for the box: it
    // returned and nothing modal is up yet.
    std::thread([&] { result = MyMessageBox(QStringLiteral("Stream lost"), QStringLiteral("Relay"), MB_OK); }).join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QString shown;
    whenShown([&](QMessageBox *box) {
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // The deferred box needs the GUI event loop, so settleUntil spins it until the callback has
    // read the text, with a bound of 10000.
    orvanta::test::settleUntil([&] { return !shown.isEmpty(); }, 10000);
    EXPECT_EQ(shown, QStringLiteral("Stream lost"));
}

} // namespace
