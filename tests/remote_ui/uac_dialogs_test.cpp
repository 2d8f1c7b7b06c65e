// The login dialog in its Lock and Switch modes and the user accounts dialog, offscreen.

#include "remote_test_util.h"

#include "core/settings/com_lang.h"
#include "core/util/mz_utils_msgbox.h"
#include "remote/ui/frm_uacchangeuser.h"
#include "remote/ui/frm_uacmanage.h"
#include "screenshots.h"
#include "test_files.h"
#include "recording_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using remotetest::addTestUser;
using remotetest::TSettingsScope;

namespace {

// The order of the users matters: index 0 is Admin, 1 is Morning and 2 is Night, and the combo box
// and list indices in the tests below rely on it.
void seedThreeUsers()
{
    addTestUser(QStringLiteral("Admin"), QStringLiteral("boss"), UACPermBit(ucAdmin));
    addTestUser(QStringLiteral("Morning"), QStringLiteral("sun"), UACPermBit(ucPlayback));
    addTestUser(QStringLiteral("Night"), QStringLiteral("moon"), UACPermBit(ucPlayback) | UACPermBit(ucDSP));
}

TEST(UacLoginDialog, LockCannotBeDismissedUntilALoginSucceeds)
{
    TSettingsScope scope(QStringLiteral("uacui_lock"));
    // Records the message boxes in Shown and Flags instead of showing them.
    orvanta::test::RecordingBoxes boxes;
    seedThreeUsers();
    TUACLogin dlg;
    // With FAllowClose false the dialog is in its Lock mode.
    dlg.FAllowClose = false;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Log In"));
    EXPECT_EQ(dlg.cbUser->count(), 3);
    EXPECT_EQ(dlg.cbUser->currentText(), QStringLiteral("Admin")) << "nobody logged in: the first name";
    EXPECT_FALSE(dlg.cbUser->isEditable());
    EXPECT_EQ(dlg.edPass->echoMode(), QLineEdit::Password);

    // Three ways to dismiss the dialog follow: close(), Escape and Alt+F4.
    dlg.close();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(dlg.isVisible()) << "close, Escape and Alt+F4 are refused";

    dlg.cbUser->setCurrentIndex(1);
    // "SUN" fails against "sun": passwords are compared with case. Names are not (see "night" at
    // 304).
    QTest::keyClicks(dlg.edPass, QStringLiteral("SUN"));
    QTest::keyClick(dlg.edPass, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    // A wrong password gives exactly one error box, empties the password field and logs nobody in.
    ASSERT_EQ(boxes.Shown, QStringList{QStringLiteral("UAC: Password is incorrect.")});
    EXPECT_EQ(boxes.Flags.first() & orvanta::MB_ICONMASK, orvanta::MB_ICONERROR);
    EXPECT_TRUE(dlg.edPass->text().isEmpty());
    EXPECT_EQ(UAC::CurrentUser(), nullptr);
    orvanta::test::saveScreenshots(dlg, QStringLiteral("uac_login_lock"));

    QTest::keyClicks(dlg.edPass, QStringLiteral("sun"));
    QTest::keyClick(dlg.edPass, Qt::Key_Return);
    // The right password accepts the dialog, hides it and logs Morning in.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_NE(UAC::CurrentUser(), nullptr);
    EXPECT_EQ(UAC::CurrentUser()->Username, QStringLiteral("Morning"));
}

// What "Lock" (and the start with logins required) opens: a modal dialog without a close button that only
// a successful login ends.
TEST(UacLoginDialog, LockedStartWaitsForALogin)
{
    TSettingsScope scope(QStringLiteral("uacui_locked_start"));
    orvanta::test::RecordingBoxes boxes;
    seedThreeUsers();
    bool closeButton = true;
    bool stayedUp = false;
    // ShowLoginDialog at 292 blocks in the modal loop, so this single shot runs inside that loop
    // and finds the dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TUACLogin *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        closeButton = dlg->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        // While nobody has logged in, both close() and reject() are refused; stayedUp records
        // that.
        dlg->close();
        dlg->reject();
        stayedUp = dlg->isVisible();
        dlg->cbUser->setCurrentIndex(2);
        dlg->edPass->setText(QStringLiteral("moon"));
        // Night with "moon" logs in and ends the modal loop, so ShowLoginDialog returns.
        dlg->btnLogin->click();
    });
    // If the dialog is still up after 20 s, the guard allows closing and rejects it. The test then
    // fails at 295 instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [] {
        if (auto *dlg = qobject_cast<TUACLogin *>(QApplication::activeModalWidget())) {
            dlg->FAllowClose = true;
            dlg->reject();
        }
    });
    guard.start(20000);
    ShowLoginDialog(false);
    EXPECT_FALSE(closeButton);
    EXPECT_TRUE(stayedUp);
    ASSERT_NE(UAC::CurrentUser(), nullptr);
    EXPECT_EQ(UAC::CurrentUser()->Username, QStringLiteral("Night"));
}

TEST(UacLoginDialog, SwitchCanBeCancelledKeepingTheUser)
{
    TSettingsScope scope(QStringLiteral("uacui_switch"));
    orvanta::test::RecordingBoxes boxes;
    seedThreeUsers();
    // The lower-case "night" logs in Night, so user names are compared without case.
    ASSERT_TRUE(UAC::Login(QStringLiteral("night"), QStringLiteral("moon")));
    TUACLogin dlg;
    // With FAllowClose true the dialog is in its Switch mode, which Escape may cancel.
    dlg.FAllowClose = true;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.cbUser->currentText(), QStringLiteral("Night")) << "the current user is selected";
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(UAC::CurrentUser()->Username, QStringLiteral("Night"));
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST(UacRights, ARefusedRightShowsTheUacMessage)
{
    TSettingsScope scope(QStringLiteral("uacui_refused"));
    orvanta::test::RecordingBoxes boxes;
    seedThreeUsers();
    ASSERT_TRUE(UAC::Login(QStringLiteral("Morning"), QStringLiteral("sun")));
    // With false as the second argument a refused right shows no box.
    EXPECT_FALSE(UAC::HasPerm(ucSettings, false));
    EXPECT_TRUE(boxes.Shown.isEmpty()) << "callers that only grey controls see no box";
    EXPECT_FALSE(UACHasPerm(ucAdmin, true)); // "Manage users..." asks this
    ASSERT_EQ(boxes.Shown, QStringList{QStringLiteral("UAC: ") + LangStrings[28]});
    EXPECT_EQ(boxes.Flags.first() & orvanta::MB_ICONMASK, orvanta::MB_ICONERROR);
    // Morning lacks the DSP right, so this is refused too and adds a second box.
    EXPECT_FALSE(CheckDspPermission());
    EXPECT_EQ(boxes.Shown.size(), 2);
    // A right the user holds shows no box, even when the second argument is true.
    EXPECT_TRUE(UAC::HasPerm(ucPlayback, true));
    EXPECT_EQ(boxes.Shown.size(), 2);
}

// Members are built in the order they are declared: Scope, then Boxes, then Dlg. They are
// destroyed in reverse, so the dialog goes before the boxes and the scope.
class UacAccountsDialog : public ::testing::Test
{
protected:
    UacAccountsDialog() : Scope(QStringLiteral("uacui_accounts")) {}
    void SetUp() override
    {
        seedThreeUsers();
        Dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    }
    // Changing the current row writes the edits of the row that was being edited back to its user
    // (seen at 373).
    void select(int ARow) { Dlg.lUsers->setCurrentRow(ARow); }

    TSettingsScope Scope;
    orvanta::test::RecordingBoxes Boxes;
    TUACManageFrm Dlg;
};

TEST_F(UacAccountsDialog, AddsEditsAndKeepsOneDefaultUser)
{
    EXPECT_EQ(Dlg.lUsers->count(), 3);
    EXPECT_FALSE(Dlg.pnlUser->isVisible()) << "no entry selected";
    EXPECT_TRUE(Dlg.lblNoUser->isVisible());

    QTest::mouseClick(Dlg.btnAdd, Qt::LeftButton);
    // Add creates one user, named User4 for the fourth entry, and selects it at row 3.
    ASSERT_EQ(UAC::Users()->Count(), 4);
    EXPECT_EQ(Dlg.lUsers->count(), 4);
    EXPECT_EQ(Dlg.lUsers->currentRow(), 3);
    EXPECT_EQ(Dlg.edUser->text(), QStringLiteral("User4"));
    EXPECT_TRUE(Dlg.pnlUser->isVisible());
    EXPECT_FALSE(Dlg.cbPerm[ucAdmin]->isChecked());
    for (int p = ucClose; p < UACPermCount; ++p)
        EXPECT_TRUE(Dlg.cbPerm[p]->isChecked()) << "a new user holds every right but ucAdmin: " << p;

    // Edit the new user: name, password, default user, fewer rights.
    Dlg.edUser->setText(QStringLiteral("Weekend"));
    Dlg.edPass->clear();
    QTest::keyClicks(Dlg.edPass, QStringLiteral("sat&sun"));
    Dlg.cbDefault->setChecked(true);
    Dlg.cbPerm[ucSettings]->setChecked(false);
    Dlg.cbPerm[ucLibrary]->setChecked(false);
    // Leaving row 3 stores the new name, password, default mark and rights in Items(3).
    select(1);
    TUACUser *weekend = UAC::Users()->Items(3);
    EXPECT_EQ(weekend->Username, QStringLiteral("Weekend"));
    EXPECT_EQ(Dlg.lUsers->item(3)->text(), QStringLiteral("Weekend"));
    EXPECT_TRUE(weekend->DefaultUser);
    EXPECT_FALSE(weekend->Has(ucSettings));
    EXPECT_FALSE(weekend->Has(ucLibrary));
    EXPECT_TRUE(weekend->Has(ucCartWall));
    EXPECT_TRUE(weekend->CheckPassword(QStringLiteral("sat&sun")));

    // A second default user takes the mark from the first.
    Dlg.cbDefault->setChecked(true);
    select(2);
    EXPECT_TRUE(UAC::Users()->Items(1)->DefaultUser);
    EXPECT_FALSE(weekend->DefaultUser);
    int defaults = 0;
    for (int i = 0; i < UAC::Users()->Count(); ++i)
        defaults += UAC::Users()->Items(i)->DefaultUser ? 1 : 0;
    EXPECT_EQ(defaults, 1);

    // Leaving the password untouched keeps it.
    select(3);
    EXPECT_TRUE(Dlg.edPass->text().isEmpty()) << "a stored hash is never shown";
    select(0);
    // The empty password field from 395 did not replace the stored password when row 3 was left.
    EXPECT_TRUE(weekend->CheckPassword(QStringLiteral("sat&sun")));
    EXPECT_FALSE(Dlg.cbPerm[ucAdmin]->isEnabled()) << "the first user stays an administrator";
    orvanta::test::saveScreenshots(Dlg, QStringLiteral("uac_accounts"));

    // The tick reaches SystemIni at once, before OK is pressed.
    Dlg.cbRequireLogin->setChecked(true);
    EXPECT_TRUE(SystemIni->RequireLogin);
    QTest::mouseClick(Dlg.btnOK, Qt::LeftButton);
    EXPECT_FALSE(Dlg.isVisible());
    const QByteArray saved = readAll(DataFolder + QStringLiteral("system.ini"));
    EXPECT_TRUE(saved.contains("RequireLogin = True"));
    // system.ini gets RequireLogin but never the plain password.
    EXPECT_FALSE(saved.contains("sat&sun"));
    // Reset and ReadUsers reload the users from disk, so the login below checks what was saved.
    // The upper-case name still matches.
    UAC::Reset();
    UAC::ReadUsers();
    ASSERT_EQ(UAC::Users()->Count(), 4);
    EXPECT_TRUE(UAC::Login(QStringLiteral("WEEKEND"), QStringLiteral("sat&sun")));
}

TEST_F(UacAccountsDialog, AdministratorGreysTheRightsButKeepsTheirTicks)
{
    select(2);
    // Ticking admin disables every other right but keeps their ticks. Leaving the row keeps
    // Night's playback and DSP bits alongside admin.
    Dlg.cbPerm[ucAdmin]->setChecked(true);
    for (int p = ucClose; p < UACPermCount; ++p)
        EXPECT_FALSE(Dlg.cbPerm[p]->isEnabled()) << p;
    EXPECT_TRUE(Dlg.cbPerm[ucDSP]->isChecked());
    select(1);
    const TUACUser *night = UAC::Users()->Items(2);
    EXPECT_EQ(night->Permissions, UACPermBit(ucAdmin) | UACPermBit(ucPlayback) | UACPermBit(ucDSP));
}

TEST_F(UacAccountsDialog, RemoveRefusesTheFirstAndTheLoggedInUser)
{
    ASSERT_TRUE(UAC::Login(QStringLiteral("Morning"), QStringLiteral("sun")));
    // Three refusals follow: no selection, the first user (Admin) and the logged-in user
    // (Morning). Each shows one box and removes nobody.
    Dlg.lUsers->clearSelection();
    QTest::mouseClick(Dlg.btnRemove, Qt::LeftButton);
    select(0);
    QTest::mouseClick(Dlg.btnRemove, Qt::LeftButton);
    select(1);
    QTest::mouseClick(Dlg.btnRemove, Qt::LeftButton);
    EXPECT_EQ(Boxes.Shown, (QStringList{QStringLiteral("Delete User: No user selected."),
                                        QStringLiteral("Delete User: Can not delete admin user."),
                                        QStringLiteral("Delete User: Can not delete currently logged in user.")}));
    EXPECT_EQ(UAC::Users()->Count(), 3);

    Boxes.Answer = orvanta::IDNO;
    // Night is asked for at confirmation. No keeps the user; the second click, answered Yes,
    // removes it.
    select(2);
    QTest::mouseClick(Dlg.btnRemove, Qt::LeftButton);
    EXPECT_EQ(UAC::Users()->Count(), 3) << "answered No";
    Boxes.Answer = orvanta::IDYES;
    QTest::mouseClick(Dlg.btnRemove, Qt::LeftButton);
    EXPECT_EQ(Boxes.Shown.last(), QStringLiteral("Delete User: ") + LangStrings[31]);
    // Morning moves nowhere and stays at index 1. The dialog drops its edit index to -1 and hides
    // the panel.
    ASSERT_EQ(UAC::Users()->Count(), 2);
    EXPECT_EQ(UAC::Users()->Items(1)->Username, QStringLiteral("Morning"));
    EXPECT_EQ(Dlg.lUsers->count(), 2);
    EXPECT_EQ(Dlg.EditIdx, -1);
    EXPECT_FALSE(Dlg.pnlUser->isVisible());
}

TEST_F(UacAccountsDialog, AnotherAdministratorCannotReadTheFirstPassword)
{
    // Deputy is a second administrator, added as the fourth user.
    addTestUser(QStringLiteral("Deputy"), QStringLiteral("dep"), UACPermBit(ucAdmin));
    ASSERT_TRUE(UAC::Login(QStringLiteral("Deputy"), QStringLiteral("dep")));
    select(0);
    // Another administrator gets the first user's password field read-only, and the show-password
    // box hidden.
    EXPECT_TRUE(Dlg.edPass->isReadOnly());
    EXPECT_FALSE(Dlg.cbShow->isVisible());
    ASSERT_TRUE(UAC::Login(QStringLiteral("Admin"), QStringLiteral("boss")));
    // Selecting away and back rebuilds the panel for row 0 under the new login.
    select(1);
    select(0);
    EXPECT_FALSE(Dlg.edPass->isReadOnly()) << "the first user edits its own entry";
    EXPECT_TRUE(Dlg.cbShow->isVisible());
}

} // namespace
