#pragma once

// The settings world of the small dialogs' tests: settings objects of their own in a scratch data folder,
// the dialogs' seam installed as the program installs it, and message boxes answered and recorded at
// their seam.

#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "settingsui/ui/settings_child_dialogs.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QStringList>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace sdtest {

// Shows each dialog, grabs it under its name (plain and at ratio 2) and hides it again.
inline void grabEach(const QList<QPair<QWidget *, const char *>> &ADialogs)
{
    for (const auto &[w, name] : ADialogs) {
        w->show();
        QApplication::processEvents();
        const QList<QImage> shots = orvanta::test::saveScreenshots(*w, QString::fromLatin1(name));
        ASSERT_EQ(shots.size(), 2) << name;
        EXPECT_FALSE(shots[0].isNull()) << name;
        w->hide();
    }
}

inline void clickIndicator(QCheckBox *ABox)
{
    QStyleOptionButton opt;
    opt.initFrom(ABox);
    QTest::mouseClick(ABox, Qt::LeftButton, {},
                      ABox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, ABox).center());
}

// Clicks category APage in the settings dialog's tree, or its child AChild (from 0).
inline void showSettingsPage(QWidget &ADialog, int APage, int AChild = -1)
{
    auto *tree = ADialog.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() != APage)
            continue;
        if (AChild >= 0)
            item = item->child(AChild);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
}

inline void typeNumber(QDoubleSpinBox *ABox, const QString &AText)
{
    ABox->setFocus();
    ABox->selectAll();
    QTest::keyClicks(ABox, AText);
}

using TBoxes = orvanta::test::RecordingBoxes;

class SubDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOldData = DataFolder;
        DataFolder = orvanta::test::makeScratchDir(QStringLiteral("data")) + QLatin1Char('/');
        SystemIni = &Sys;
        PlayerIni = &Player;
        Profile = &Prof;
    }
    void TearDown() override
    {
        Profile = nullptr;
        PlayerIni = nullptr;
        SystemIni = nullptr;
        DataFolder = FOldData;
    }

    TSystemIni Sys;
    TPlayerIni Player;
    TProfileStd Prof;
    TBoxes Boxes;
    TSettingsChildDialogs Dialogs;

private:
    QString FOldData;
};

// The whole settings dialog's world: an autostart folder of its own, seven output slots and four inputs.
class SettingsDialogFixture : public SubDialogFixture
{
protected:
    void SetUp() override
    {
        SubDialogFixture::SetUp();
        FConfig = orvanta::test::makeScratchDir(QStringLiteral("xdg"));
        qputenv("XDG_CONFIG_HOME", FConfig.toUtf8());
        while (Sys.OutputDevice->Count() < 7)
            Sys.OutputDevice->Add();
        while (Sys.Inputs->Count() < 4)
            Sys.Inputs->Add();
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        SubDialogFixture::TearDown();
    }
    QString FConfig;
};

} // namespace sdtest
