// The jingle list window's errors: a list that cannot be read says why in the error box, and OK afterwards
// stores ten empty slots; a list saved from ten empty slots is the 42-byte file.

#include "main_window_fixture.h"

#include "core/settings/com_lists.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "mainwindow/ui/frm_jinlist.h"
#include "mainwindow/ui/plmain.h"
#include "qstring_print.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

class JingleListWindow : public MainWindowFixture
{
};

} // namespace

TEST_F(JingleListWindow, AnUnreadableListSaysWhyAndOkEmptiesTheSlots)
{
    openShownWindow(QSize(1000, 600));
    Profile->Jingles->Items(0)->Value = QStringLiteral("/j/one.wav");
    const QString saved = FEnv.Dir + QStringLiteral("empty.lst");
    bool ran = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *dlg = qobject_cast<TfrmJinList *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->AskOpenFile = [&](const QString &, const QString &) { return FEnv.Dir + QStringLiteral("missing.lst"); };
        dlg->Button4->click();
        ASSERT_EQ(Boxes.Shown.size(), 1);
        EXPECT_TRUE(Boxes.Shown[0].startsWith(QStringLiteral("Error: An error occurred: "))) << qPrintable(Boxes.Shown[0]);
        EXPECT_GT(Boxes.Shown[0].size(), int(qstrlen("Error: An error occurred: ")));
        EXPECT_EQ(dlg->ListView1->topLevelItemCount(), 10);
        dlg->AskSaveFile = [&](const QString &, const QString &) { return saved; };
        dlg->Button5->click();
        dlg->Button6->click();
    });
    Form->N30->trigger();
    ASSERT_TRUE(ran);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Profile->Jingles->Items(i)->Value, QString()) << i;
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 42);
}
