// The cart-wall tab's windows: the wall with its cell menu, drops and keys while the programme plays (on
// rendered samples), the cart editor with its pre-listen, the grid-size dialog; pictures of each.

#include "core/settings/com_datafolder.h"
#include "frames/ui/fr_cartmachine.h"
#include "frames/ui/frm_editcart.h"
#include "frames/ui/frm_resizecart.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/bar.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "cart_fixture.h"
#include "engine_test_util.h"
#include "frames/cart/cart_machine.h"
#include "services/frames/cart_wall_pages.h"
#include "modal_dialogs.h"
#include "player/cart/cart_panel.h"
#include "player/ov_overlay_list.h"
#include "player/ui/cart/cart_panel_view.h"
#include "qstring_print.h"
#include "services/remote/uac.h"
#include "screenshots.h"

#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using playertest::spin;
using playertest::toneFile;

namespace {

// Fixture for the cart-wall window tests: it adds a key helper and a drop helper to CartFixture,
// and every test here runs on a fixture built under the name passed below.
class CartWallWindow : public carttest::CartFixture
{
protected:
    CartWallWindow() : CartFixture(QStringLiteral("cartwallwindow")) {}
    // Keys as the main window's filter offers them: stored codes and the modifiers held.
    static bool offerKey(int AKey, Qt::KeyboardModifiers AHeld)
    {
        // DispatchCartHotKey takes the code by reference and clears it to 0 when it uses the key,
        // so a copy is passed and a zero afterwards means the key was taken.
        int key = AKey;
        orvanta::DispatchCartHotKey(key, AHeld);
        return key == 0;
    }
    // Sends a drag-enter and then a drop of the given files, both at APos on ATarget, the way a
    // file manager would deliver them.
    static void drop(QWidget *ATarget, const QPoint &APos, const QStringList &AFiles)
    {
        QMimeData mime;
        // Each path becomes a local-file URL, so a folder path drops as a folder and not as its
        // files.
        QList<QUrl> urls;
        for (const QString &f : AFiles)
            urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        // The enter event must be accepted first; a widget that refuses it would never get the
        // drop in a real drag. An ASSERT failure here returns from drop only, and the calling test
        // carries on.
        QDragEnterEvent enter(APos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ATarget, &enter);
        ASSERT_TRUE(enter.isAccepted());
        // The drop uses the same position and mime data as the enter event, so it lands on the
        // cell that accepted the drag.
        QDropEvent ev(QPointF(APos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(ATarget, &ev);
    }
};

} // namespace

// A folder dropped on the first cell fills the wall after "Add multiple files?"; with the program's cart
// walls installed, Ctrl and then 1 fire cell 1 while the programme plays: it ducks to CPPlaylistVol and comes
// back when the cart ends, and the event log holds the cart's line.
TEST_F(CartWallWindow, AFolderDroppedThenCtrlAndOneDuckTheProgramme)
{
    // The trailing slash lets file names be appended directly; the drop below passes
    // folder.chopped(1), for example ".../carts/" becomes ".../carts".
    const QString folder = FEnv.Dir + QStringLiteral("carts/");
    QDir().mkpath(folder);
    // toneFile's arguments are name, frequency and seconds, as the other tests match them with
    // tail(s, 880) and SetLen(20000). Both carts here are one second long, which is why 1.5 s of
    // rendering further down is enough for the fired cart to end.
    QFile::copy(toneFile(QStringLiteral("ident.wav"), 1000, 1.0), folder + QStringLiteral("ident.wav"));
    QFile::copy(toneFile(QStringLiteral("sweeper.wav"), 2000, 1.0), folder + QStringLiteral("sweeper.wav"));
    // Installs the program's cart walls, which DispatchCartHotKey works through; RemoveCartWalls
    // at the end of the test undoes it.
    orvanta::InstallCartWalls({}, {});
    QWidget page;
    // The page built for wall 4 holds a frame named "CM4", which the lookup below relies on.
    orvanta::BuildCartWallPage(&page, 4);
    auto *fr = page.findChild<TCartMachineFr *>(QStringLiteral("CM4"));
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->View()->View(3)->font().pixelSize(), -Profile->CartWallFont->Height) << "the profile's cart font";
    page.resize(500, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    TCartPanel &wall = *fr->CP();
    // Sets the hot-key base the key sequence below is checked against.
    wall.SetHotKeyBase(1);

    // Drops the folder itself, not its files, so the panel has to ask before it fills several
    // cells.
    drop(fr->View()->View(0), QPoint(5, 5), {folder.chopped(1)});
    // Boxes records each message box text; the folder drop must ask exactly once.
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Add multiple files?")});
    // The second cell is in normal state, so the drop spread past the first cell.
    ASSERT_EQ(wall.Button(1)->State(), cbsNormal);
    // The order in which the folder's files are listed is not fixed, so the titles are compared
    // sorted.
    QStringList titles{wall.Items()->Items(0)->Title(), wall.Items()->Items(1)->Title()};
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ident"), QStringLiteral("sweeper")}));
    // Kept for the event-log line checked at the end.
    const QString first = wall.Items()->Items(0)->Title();

    playMain();
    // The programme's 440 Hz tone plays at 0.25 before any cart.
    EXPECT_NEAR(tail(renderLive(300), 440), 0.25, 0.02);
    // Without the code offered next, '1' is not taken. Code 17 is not taken either, but after it
    // the same '1' is, and cell 0 becomes active.
    EXPECT_FALSE(offerKey('1', Qt::NoModifier)) << "no modifier pressed yet";
    EXPECT_FALSE(offerKey(17, Qt::NoModifier));
    EXPECT_TRUE(offerKey('1', Qt::NoModifier));
    EXPECT_EQ(wall.Button(0)->State(), cbsActive);
    // Waits until the programme has ducked to 30; 0.25 * 0.30 gives the expected 0.075.
    ASSERT_TRUE(waitVolume(30));
    auto s = renderLive(300);
    EXPECT_NEAR(tail(s, 440), 0.25 * 0.30, 0.01);
    orvanta::test::saveScreenshots(page, QStringLiteral("cart_wall_playing"));

    s = renderLive(1500);
    // After 1.5 s the one-second cart has ended and its cell is back to normal.
    EXPECT_EQ(wall.Button(0)->State(), cbsNormal) << "the cart ended";
    // The duck is released: the level returns to 100 and the tone to 0.25.
    ASSERT_TRUE(waitVolume(100));
    EXPECT_NEAR(tail(renderLive(300), 440), 0.25, 0.02);
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("Cart: ")),
              QStringList{QStringLiteral("0:Cart: %1 (%2)").arg(first, wall.Items()->Items(0)->FN())});
    orvanta::RemoveCartWalls();
}

// The cell menu acts on the cell under the pointer: "Clear" empties a playing cart keeping its colour,
// "Loop" ticks, "Edit..." fills an empty cell; empty cells in the light and the dark window colours.
TEST_F(CartWallWindow, CellMenuAndDisabledColours)
{
    // A free-standing frame, with no cart walls installed, is enough for the menu and colour
    // checks.
    TCartMachineFr fr;
    fr.resize(500, 300);
    fr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr));
    TCartPanel &wall = *fr.CP();
    // A 700 Hz tone of 20 s; SetLen(20000) states the same length in milliseconds.
    const QString tone = toneFile(QStringLiteral("bed.wav"), 700, 20);
    for (int i : {0, 2, 6}) {
        wall.Items()->Items(i)->SetFN(tone);
        wall.Items()->Items(i)->SetTitle(QStringLiteral("Bed %1").arg(i));
        wall.Items()->Items(i)->SetLen(20000);
    }
    wall.Items()->Items(2)->SetColor(0xFFC0C0);

    QWidget *cell2 = fr.View()->View(2);
    // A context-menu event at (5, 5) in cell 2 stands in for the right click.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), cell2->mapToGlobal(QPoint(5, 5)));
    // Queued before the event is sent, so the menu it opens is closed as soon as events are
    // processed and sendEvent can return.
    QTimer::singleShot(0, &fr, [&] { fr.PopupMenu1->close(); });
    QCoreApplication::sendEvent(cell2, &menu);
    // The menu acts on the cell under the pointer, here 2.
    EXPECT_EQ(wall.ActiveCellIdx(), 2);
    fr.Loop1->trigger();
    EXPECT_TRUE(wall.Items()->Items(2)->Loop());
    // Opening the menu again must show the Loop tick that the trigger just set.
    EXPECT_TRUE(fr.PopupMenu1Popup());
    EXPECT_TRUE(fr.Loop1->isChecked());
    // The track-editing tool is a separate program: greyed with the hint while it is missing.
    fr.Machine()->OnCueBench = [](const QString &) {};
    {
        // ProgramFolder points at an empty temporary folder and is restored after the loop, so the
        // first pass sees no tool.
        QTemporaryDir prog;
        const QString oldProgramFolder = ProgramFolder;
        ProgramFolder = prog.path() + QLatin1Char('/');
        // The first pass has no tool, so the entry is greyed with the "not installed" hint. The
        // second pass writes an executable script named CueBench, which enables the entry and
        // drops the hint.
        for (const bool installed : {false, true}) {
            if (installed) {
                QFile tool(ProgramFolder + QStringLiteral("CueBench"));
                ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
                tool.write("#!/bin/sh\n");
                tool.close();
                // Without the owner's execute bit the file would not count as installed.
                tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
            }
            ASSERT_TRUE(fr.PopupMenu1Popup());
            EXPECT_EQ(fr.CueBench1->isEnabled(), installed);
            EXPECT_EQ(fr.CueBench1->statusTip().contains(QStringLiteral("not installed")), !installed);
        }
        ProgramFolder = oldProgramFolder;
    }
    EXPECT_TRUE(fr.PopupMenu1->toolTipsVisible());
    // Denies only ucCartWall, so the refused menu is due to that right alone; the nullptr
    // afterwards puts the default check back.
    orvanta::SetPermissionCheck([](TUACPerm ACap, bool) { return ACap != ucCartWall; });
    EXPECT_FALSE(fr.PopupMenu1Popup()) << "no menu without the right to change the wall";
    orvanta::SetPermissionCheck(nullptr);

    // The light window colour is set before the cells are filled and shown.
    Profile->WindowColor = 0xE1E1E1;
    wall.SetSize(5, 5);
    for (int i : {0, 2, 6}) {
        wall.Items()->Items(i)->SetFN(tone);
        wall.Items()->Items(i)->SetTitle(QStringLiteral("Bed %1").arg(i));
    }
    // A left click fires cell 0; it is active while the screenshot is taken.
    QTest::mouseClick(fr.View()->View(0), Qt::LeftButton);
    ASSERT_EQ(wall.Button(0)->State(), cbsActive);
    QImage light = orvanta::test::saveScreenshots(fr, QStringLiteral("cart_wall_light")).first();
    // Cell 24 is the last cell of the 5 x 5 grid and stays empty, so its centre shows the
    // empty-cell colour for the light window.
    EXPECT_EQ(light.pixelColor(fr.View()->View(24)->geometry().center()), QColor(0xFF, 0xFC, 0xD7));
    EXPECT_EQ(light.pixelColor(fr.View()->View(0)->geometry().topLeft() + QPoint(2, 30)), QColor(0, 0xFF, 0));

    // "Clear" on the playing cart: it stops, gives the level back and empties.
    ASSERT_TRUE(waitVolume(30));
    // The dark colour is set before Clear, so the screenshot afterwards is drawn with it.
    Profile->WindowColor = 0x202020;
    // The right click makes cell 0 the cell the menu acts on.
    QTest::mouseClick(fr.View()->View(0), Qt::RightButton);
    fr.Clear1->trigger();
    EXPECT_EQ(wall.Button(0)->State(), cbsDisabled);
    // No overlay is left running after the cleared cart.
    EXPECT_EQ(OverlayList().Count(), 0);
    ASSERT_TRUE(waitVolume(100));
    wall.SetSize(5, 5);
    wall.Items()->Items(1)->SetFN(tone);
    wall.Items()->Items(1)->SetTitle(QStringLiteral("Dark"));
    QImage dark = orvanta::test::saveScreenshots(fr, QStringLiteral("cart_wall_dark")).first();
    // The empty-cell colour for the dark window, taken at the centre of cell 24 as before.
    EXPECT_EQ(dark.pixelColor(fr.View()->View(24)->geometry().center()), QColor(0x4B, 0x5A, 0x62));

    // "Edit..." on an empty cell fills it.
    QTest::mouseClick(fr.View()->View(7), Qt::RightButton);
    // The answer is registered before the editor opens: it sets a file and a title and presses
    // Button3, which the editor test shows is OK.
    orvanta::test::whenModal<TfrmEditCart>([&](TfrmEditCart &AEd) {
        AEd.Edit1->setEditText(tone);
        AEd.Edit2->setText(QStringLiteral("Edited"));
        AEd.Button3->click();
    });
    fr.Edit1->trigger();
    EXPECT_EQ(wall.Items()->Items(7)->Title(), QStringLiteral("Edited"));
    EXPECT_EQ(wall.Button(7)->State(), cbsNormal);
    // The length comes from the file itself, 20 s of tone, within 10 ms.
    EXPECT_NEAR(wall.Items()->Items(7)->Len(), 20000, 10);
}

// The editor: "Stop cartwall" stores "stopall"; a cancelled teaser keeps the file; browsing replaces the
// name; the volume bar changes the pre-listen at once and the cart only with OK; Cancel changes nothing.
TEST_F(CartWallWindow, CartEditor)
{
    // The handle is made before SetSize; the panel is never shown in this test.
    TCartPanel wall;
    wall.HandleNeeded();
    wall.SetSize(2, 1);
    TCartItem2 *item = wall.Items()->Items(0);
    const QString tone = toneFile(QStringLiteral("prelisten.wav"), 880, 20);
    // The old file does not exist; the editor must still show and keep it.
    item->SetFN(QStringLiteral("/old/file.wav"));
    item->SetTitle(QStringLiteral("Old"));
    item->SetVolume(80);

    {
        // Scoped so that this editor is destroyed before the Cancel results are checked.
        TfrmEditCart ed;
        ed.CartItem = item;
        ed.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ed));
        EXPECT_EQ(ed.Edit1->currentText(), QStringLiteral("/old/file.wav"));
        // The name field offers four entries; index 2 opens the teaser dialog and index 3 gives
        // "stopall", as used below.
        EXPECT_EQ(ed.Edit1->count(), 4);
        EXPECT_EQ(ed.tbVol->value(), 80);

        // The teaser dialog cancelled: the field keeps the file, not the caption "Teaser".
        orvanta::test::whenModal<QDialog>([](QDialog &ADlg) { ADlg.reject(); });
        ed.Edit1->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, since Qt emits it only for user choices, so it
        // is emitted by hand.
        Q_EMIT ed.Edit1->activated(2);
        // Lets the queued modal answer run before the check.
        spin(50);
        EXPECT_EQ(ed.Edit1->currentText(), QStringLiteral("/old/file.wav"));

        ed.Edit2->setText(QStringLiteral("Typed"));
        // Replaces the file dialog; the filter handed in must not be empty.
        ed.AskOpenFile = [&](const QString &AFilter) {
            EXPECT_FALSE(AFilter.isEmpty());
            return tone;
        };
        ed.Button1->click();
        EXPECT_EQ(ed.Edit1->currentText(), tone);
        // Browsing replaces the typed title with the file's base name, "prelisten".
        EXPECT_EQ(ed.Edit2->text(), QStringLiteral("prelisten"));

        // A file that cannot be played: the error box, and no pre-listen runs.
        ed.Edit1->setEditText(FEnv.Dir + QStringLiteral("missing.wav"));
        // A missing file gives one "Unable to play" box and no pre-listen.
        ed.btPrelisten->click();
        EXPECT_FALSE(ed.Prelistening());
        ASSERT_EQ(Boxes.Texts.size(), 1);
        EXPECT_TRUE(Boxes.Texts[0].startsWith(QStringLiteral("Unable to play. Error: "))) << qPrintable(Boxes.Texts[0]);
        ed.Edit1->setEditText(tone);
        ed.btPrelisten->click();
        ASSERT_TRUE(ed.Prelistening());
        auto s = renderLive(300);
        // At the cart volume of 80 the 880 Hz tone is heard at 0.25 * 0.80 = 0.20.
        EXPECT_NEAR(tail(s, 880), 0.25 * 0.80, 0.02);
        ed.tbVol->setValue(40);
        s = renderLive(300);
        // Dropping the bar to 40 gives 0.10 without restarting the pre-listen.
        EXPECT_NEAR(tail(s, 880), 0.25 * 0.40, 0.02) << "heard at once";
        EXPECT_EQ(item->Volume(), 80) << "the cart waits for OK";
        EXPECT_TRUE(ed.lbElapsed->isVisible());
        orvanta::test::saveScreenshots(ed, QStringLiteral("cart_editor"));
        // A second click on the same button stops the pre-listen.
        ed.btPrelisten->click();
        EXPECT_FALSE(ed.Prelistening());
        ed.AskColor = [](int &AColor) {
            AColor = 0x0000FF;
            return true;
        };
        // With false the picked colour goes to the cell colour; the true call further down sets
        // FontColor. Cancel must then drop the blue.
        ed.PickColor(false);
        // Set before Cancel; the profile stores the custom colours even then, and QColor(0x12,
        // 0x34, 0x56) is saved as "ColorA=563412", with the byte order reversed.
        QColorDialog::setCustomColor(0, QColor(0x12, 0x34, 0x56));
        ed.Button2->click();
    }
    EXPECT_EQ(item->FN(), QStringLiteral("/old/file.wav")) << "Cancel";
    EXPECT_EQ(item->Volume(), 80);
    EXPECT_NE(item->TCartItem::GetColor(), 0x0000FF);
    EXPECT_TRUE(Profile->CartCustomColors.startsWith(QStringLiteral("ColorA=563412\n"))) << qPrintable(Profile->CartCustomColors);

    TfrmEditCart ed;
    ed.CartItem = item;
    ed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ed));
    ed.Edit1->setCurrentIndex(3);
    Q_EMIT ed.Edit1->activated(3);
    spin(50);
    // Index 3 fills the field with "stopall".
    EXPECT_EQ(ed.Edit1->currentText(), QStringLiteral("stopall"));
    ed.tbVol->setValue(55);
    ed.AskColor = [](int &AColor) {
        AColor = 0x00FFFF;
        return true;
    };
    ed.PickColor(true);
    ed.Button3->click();
    EXPECT_EQ(item->FontColor(), 0x00FFFF);
    EXPECT_EQ(item->FN(), QStringLiteral("stopall"));
    EXPECT_EQ(item->Volume(), 55);
    // Choosing "stopall" does not change the title, unlike browsing for a file.
    EXPECT_EQ(item->Title(), QStringLiteral("Old"));
}

// Shrinking 5 x 5 to 3 x 3 keeps the first three columns of the first three rows; Cancel keeps the grid.
TEST_F(CartWallWindow, GridSizeDialog)
{
    TCartPanel wall;
    wall.HandleNeeded();
    wall.SetSize(5, 5);
    // Each cell's title is its index, so the order of the cells that survive is easy to read.
    for (int i = 0; i < 25; ++i) {
        wall.Items()->Items(i)->SetFN(QStringLiteral("/c/%1.wav").arg(i));
        wall.Items()->Items(i)->SetTitle(QString::number(i));
    }
    // Button2 cancels, so the grid keeps its 5 columns.
    orvanta::test::whenModal<TResizeCartFrm>([](TResizeCartFrm &ADlg) { ADlg.Button2->click(); });
    ChangeCartGridSize(&wall);
    EXPECT_EQ(wall.ColCount(), 5);

    orvanta::test::whenModal<TResizeCartFrm>([](TResizeCartFrm &ADlg) {
        EXPECT_EQ(ADlg.Edit1->value(), 5);
        EXPECT_EQ(ADlg.Edit2->value(), 5);
        ADlg.Edit1->setValue(3);
        ADlg.Edit2->setValue(3);
        // 99 is clamped to the spin box maximum of 20 before going back to 3.
        ADlg.Edit2->setValue(99);
        EXPECT_EQ(ADlg.Edit2->value(), 20);
        ADlg.Edit2->setValue(3);
        orvanta::test::saveScreenshots(ADlg, QStringLiteral("cart_grid_size"));
        ADlg.Button1->click();
    });
    ChangeCartGridSize(&wall);
    QStringList titles;
    for (int i = 0; i < wall.Items()->Count(); ++i)
        titles << wall.Items()->Items(i)->Title();
    // The cells are stored row by row, so a 3 x 3 cut of 5 x 5 keeps index r * 5 + c for r and c
    // below 3: 0, 1, 2, 5, 6, 7, 10, 11, 12.
    EXPECT_EQ(titles, (QStringList{"0", "1", "2", "5", "6", "7", "10", "11", "12"}));
}
