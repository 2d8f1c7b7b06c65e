// The backup progress window: its messages, its refusal to close early, its marquee, and how it looks.

#include "player/ui/backup/fr_backup_progress.h"

#include "screenshots.h"
#include "wait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(BackupProgress, MessagesAndClosing)
{
    orvanta::InstallBackupProgressWindow();
    std::unique_ptr<orvanta::IBackupProgress> progress = orvanta::ShowBackupProgress(true);
    ASSERT_NE(progress, nullptr);
    QPointer<TBackupProgressFrm> form;
    // ShowBackupProgress returns only the interface, so the window is found among the top-level
    // widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TBackupProgressFrm *>(w))
            form = f;
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Settings backup and restore"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Please wait..."));
    EXPECT_FALSE(form->btnCancel->isVisible());
    // bpmPosition carries the bar value directly.
    progress->Message(orvanta::bpmPosition, 37);
    EXPECT_EQ(form->ProgressBar1->value(), 37);
    orvanta::test::saveScreenshots(*form, QStringLiteral("backup_progress"));

    // Closing before completion is refused, so the QPointer must still hold the form.
    form->close();
    QApplication::processEvents();
    ASSERT_FALSE(form.isNull()) << "it refuses to close before it may";
    EXPECT_TRUE(form->isVisible());
    progress->Message(orvanta::bpmComplete);
    EXPECT_EQ(form->ProgressBar1->value(), 100);
    // bpmClose closes the form and schedules its deletion. The deferred deletes are delivered by
    // hand so the QPointer becomes null within the test.
    progress->Message(orvanta::bpmClose);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "closed and freed";
    // The maker is removed so later tests do not open this window.
    orvanta::SetBackupProgressMaker(nullptr);
}

TEST(BackupProgress, TheMarqueeRunsAndADroppedWindowCloses)
{
    // With false the form runs its marquee: Timer1 moves the bar, which has reached at least 2
    // after 350 ms.
    orvanta::InstallBackupProgressWindow();
    auto progress = orvanta::ShowBackupProgress(false);
    QPointer<TBackupProgressFrm> form;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TBackupProgressFrm *>(w))
            form = f;
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->Timer1->isActive());
    orvanta::test::settleFor(350);
    EXPECT_GE(form->ProgressBar1->value(), 2);
    // Dropping the last interface pointer closes and frees the window as well.
    progress.reset();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    orvanta::SetBackupProgressMaker(nullptr);
}
