// Small dialogs stay as wide as their titles, so the window manager never shortens one to a stub.

#include "player/ui/items/special_item_dialogs.h"
#include "scheduler/ui/frm_eventactions.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <memory>

TEST(DialogTitle, NarrowDialogsAreAsWideAsTheirTitles)
{
    // Beside the text a title bar holds an icon and the close button: 100 pixels at the least.
    constexpr int kTitleBarButtons = 100;
    std::unique_ptr<QDialog> dialogs[] = {
        std::make_unique<TDTMFGenFrm>(QString()),
        std::make_unique<TTimedPauseFrm>(QString(), QString()),
        std::make_unique<orvanta::scheduler::TInsCommandFrm>(),
    };
    for (const auto &d : dialogs) {
        d->show();
        QApplication::processEvents();
        const int title = d->fontMetrics().horizontalAdvance(d->windowTitle());
        EXPECT_GE(d->width(), title + kTitleBarButtons) << d->objectName().toStdString();
        // A longer title (a translation, say) widens the dialog at its next showing.
        d->hide();
        d->setWindowTitle(d->windowTitle() + QStringLiteral(" with a much longer translated title"));
        d->show();
        QApplication::processEvents();
        EXPECT_GE(d->width(), d->fontMetrics().horizontalAdvance(d->windowTitle()) + kTitleBarButtons)
            << d->objectName().toStdString();
        d->hide();
    }
}
