/*
 * Edits UAC::Users() in place through a user list and an editor panel. EditIdx names the user the
 * panel shows. storeEditor writes the panel back into that user before the selection moves, a user
 * is added or OK is pressed, and loadEditor fills the panel from the next user. btnOKClick writes
 * the users and saves SystemIni, while the login requirement switch changes SystemIni's value at
 * once. Checking Administrator locks the other permission boxes.
 */
#include "remote/ui/frm_uacmanage.h"

#include "core/settings/com_lang.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Caption of the message boxes raised by btnRemoveClick.
const QString DeleteCaption = QStringLiteral("Delete User");

QPushButton *namedButton(const QString &AText, const QString &AName, QWidget *AParent)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(AName);
    return b;
}

QCheckBox *namedCheck(const QString &AText, const QString &AName, QWidget *AParent)
{
    auto *c = new QCheckBox(AText, AParent);
    c->setObjectName(AName);
    return c;
}

} // namespace

TUACManageFrm::TUACManageFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("UACManage"));
    setWindowTitle(QStringLiteral("Users"));
    auto *root = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    root->addLayout(groups);

    auto *gbUsers = new QGroupBox(QStringLiteral("Users"), this);
    gbUsers->setObjectName(QStringLiteral("gbUsers"));
    auto *usersLayout = new QVBoxLayout(gbUsers);
    lUsers = new QListWidget(gbUsers);
    lUsers->setObjectName(QStringLiteral("lUsers"));
    usersLayout->addWidget(lUsers);
    auto *buttons = new QHBoxLayout;
    btnAdd = namedButton(QStringLiteral("+"), QStringLiteral("btnAdd"), gbUsers);
    btnRemove = namedButton(QStringLiteral("-"), QStringLiteral("btnRemove"), gbUsers);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnRemove);
    buttons->addStretch();
    usersLayout->addLayout(buttons);
    groups->addWidget(gbUsers);

    auto *gbAccount = new QGroupBox(QStringLiteral("Account settings"), this);
    gbAccount->setObjectName(QStringLiteral("gbAccount"));
    auto *stack = new QStackedLayout(gbAccount);
    // With StackAll both pages stay shown by the stack, and their own visibility, set in
    // lUsersClick, decides which one appears. The panel fills its background, so it covers the
    // label.
    stack->setStackingMode(QStackedLayout::StackAll);
    lblNoUser = new QLabel(QStringLiteral("No user selected"), gbAccount);
    lblNoUser->setObjectName(QStringLiteral("lblNoUser"));
    lblNoUser->setAlignment(Qt::AlignCenter);
    pnlUser = new QWidget(gbAccount);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    pnlUser->setAutoFillBackground(true);
    auto *form = new QGridLayout(pnlUser);
    auto *lName = new QLabel(QStringLiteral("Username:"), pnlUser);
    lName->setObjectName(QStringLiteral("lblUser"));
    edUser = new QLineEdit(pnlUser);
    edUser->setObjectName(QStringLiteral("edUser"));
    auto *lPass = new QLabel(QStringLiteral("Password:"), pnlUser);
    lPass->setObjectName(QStringLiteral("lblPass"));
    edPass = new QLineEdit(pnlUser);
    edPass->setObjectName(QStringLiteral("edPass"));
    edPass->setEchoMode(QLineEdit::Password);
    cbShow = namedCheck(QStringLiteral("Show"), QStringLiteral("cbShow"), pnlUser);
    cbDefault = namedCheck(QStringLiteral("Default user"), QStringLiteral("cbDefault"), pnlUser);
    auto *lPerms = new QLabel(QStringLiteral("Permissions"), pnlUser);
    lPerms->setObjectName(QStringLiteral("lblPermissions"));
    // The administrator box sits above the scroll area. The permissions from ucClose up go inside
    // the area, each named "cbPerm" plus its number.
    cbPerm[ucAdmin] = namedCheck(UACPermCaption(ucAdmin), QStringLiteral("cbAdmin"), pnlUser);
    sbPerms = new QScrollArea(pnlUser);
    sbPerms->setObjectName(QStringLiteral("sbPerms"));
    auto *permBox = new QWidget(sbPerms);
    auto *permLayout = new QVBoxLayout(permBox);
    for (int p = ucClose; p < UACPermCount; ++p) {
        cbPerm[p] = namedCheck(UACPermCaption(TUACPerm(p)), QStringLiteral("cbPerm%1").arg(p), permBox);
        permLayout->addWidget(cbPerm[p]);
    }
    sbPerms->setWidget(permBox);
    sbPerms->setWidgetResizable(true);
    sbPerms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbPerms->setMinimumHeight(160);
    form->addWidget(lName, 0, 0);
    form->addWidget(edUser, 0, 1, 1, 2);
    form->addWidget(lPass, 1, 0);
    form->addWidget(edPass, 1, 1);
    form->addWidget(cbShow, 1, 2);
    form->addWidget(cbDefault, 2, 1, 1, 2);
    form->addWidget(lPerms, 3, 0, 1, 3);
    form->addWidget(cbPerm[ucAdmin], 4, 0, 1, 3);
    form->addWidget(sbPerms, 5, 0, 1, 3);
    stack->addWidget(lblNoUser);
    stack->addWidget(pnlUser);
    stack->setCurrentWidget(pnlUser);
    // The panel starts hidden because no user is selected yet.
    pnlUser->setVisible(false);
    groups->addWidget(gbAccount, 1);

    auto *bottom = new QHBoxLayout;
    cbRequireLogin = namedCheck(QStringLiteral("Users must login to use Orvanta"), QStringLiteral("cbRequireLogin"), this);
    btnHelp = namedButton(QStringLiteral("?"), QStringLiteral("btnHelp"), this);
    btnOK = namedButton(QStringLiteral("OK"), QStringLiteral("btnOK"), this);
    btnOK->setDefault(true);
    bottom->addWidget(cbRequireLogin);
    bottom->addStretch();
    bottom->addWidget(btnHelp);
    bottom->addWidget(btnOK);
    root->addLayout(bottom);

    connect(lUsers, &QListWidget::itemSelectionChanged, this, &TUACManageFrm::lUsersClick);
    connect(btnAdd, &QPushButton::clicked, this, &TUACManageFrm::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TUACManageFrm::btnRemoveClick);
    connect(btnOK, &QPushButton::clicked, this, &TUACManageFrm::btnOKClick);
    connect(cbShow, &QCheckBox::toggled, this,
            [this](bool AOn) { edPass->setEchoMode(AOn ? QLineEdit::Normal : QLineEdit::Password); });
    connect(cbPerm[ucAdmin], &QCheckBox::toggled, this, &TUACManageFrm::adminChanged);
    // The switch changes the setting at once; btnOKClick saves SystemIni to disk.
    connect(cbRequireLogin, &QCheckBox::toggled, this, [](bool AOn) {
        if (SystemIni)
            SystemIni->RequireLogin = AOn;
    });
    connect(btnHelp, &QPushButton::clicked, this,
            [] { ShowHtmlHelp(GetHelpFileName() + QStringLiteral("::/user_account_management.htm")); });
}

void TUACManageFrm::showEvent(QShowEvent *AEvent)
{
    FormShow();
    QDialog::showEvent(AEvent);
}

void TUACManageFrm::FormShow()
{
    TranslateCaptions(this, QStringLiteral("UACManage"), false);
    ApplyAuxFont(this);
    fillList();
    // Blocked so that showing the stored value does not run the toggle handler and write it back.
    QSignalBlocker block(cbRequireLogin);
    cbRequireLogin->setChecked(SystemIni && SystemIni->RequireLogin);
}

void TUACManageFrm::fillList()
{
    // Blocking keeps the clear and refill from firing lUsersClick, which would store or load the
    // editor against rows being rebuilt.
    QSignalBlocker block(lUsers);
    lUsers->clear();
    TUACUsers *users = UAC::Users();
    for (int i = 0; i < users->Count(); ++i)
        lUsers->addItem(users->Items(i)->Username);
}

void TUACManageFrm::lUsersClick()
{
    // The user still in the panel is written back before EditIdx moves on.
    if (EditIdx != -1)
        storeEditor();
    EditIdx = lUsers->currentRow();
    // currentRow can still point at a row after the selection is cleared, so an empty selection
    // means no user.
    if (lUsers->selectedItems().isEmpty())
        EditIdx = -1;
    pnlUser->setVisible(EditIdx != -1);
    lblNoUser->setVisible(EditIdx == -1);
    loadEditor();
}

void TUACManageFrm::loadEditor()
{
    TUACUsers *users = UAC::Users();
    if (EditIdx < 0 || EditIdx >= users->Count())
        return;
    const TUACUser *u = users->Items(EditIdx);
    const TUACUser *current = UAC::CurrentUser();
    // An administrator who is not the first user may not read or change the first user's password.
    const bool protectedPass = current && current->Has(ucAdmin) && EditIdx == 0
                               && current->Username != users->Items(0)->Username;
    cbShow->setVisible(!protectedPass);
    cbShow->setChecked(false);
    edPass->setReadOnly(protectedPass);
    edUser->setText(u->Username);
    // A stored password is never shown (it is a hash, or a plain one of an older file about to become one):
    // the edit starts empty and only a typed password replaces it.
    edPass->clear();
    // The placeholder tells a stored password apart from none without showing it.
    edPass->setPlaceholderText(u->Password.isEmpty() ? QString() : QStringLiteral("(unchanged)"));
    // Clearing the flag lets storeEditor tell a typed password from the emptied field.
    edPass->setModified(false);
    cbDefault->setChecked(u->DefaultUser);
    // The first user's administrator box is disabled, so storeEditor writes back the admin bit
    // exactly as it was loaded.
    cbPerm[ucAdmin]->setEnabled(EditIdx != 0);
    for (int p = 0; p < UACPermCount; ++p)
        cbPerm[p]->setChecked(u->Has(TUACPerm(p)));
    // setChecked fires toggled only when the value changes, so the lock state is synced here as
    // well.
    adminChanged();
}

void TUACManageFrm::adminChanged()
{
    const bool admin = cbPerm[ucAdmin]->isChecked();
    // The boxes are only locked; their checked state is still stored with the user.
    for (int p = ucClose; p < UACPermCount; ++p)
        cbPerm[p]->setEnabled(!admin);
}

void TUACManageFrm::storeEditor()
{
    TUACUsers *users = UAC::Users();
    if (EditIdx < 0 || EditIdx >= users->Count())
        return;
    TUACUser *u = users->Items(EditIdx);
    u->Username = edUser->text();
    // An untouched or protected password field keeps the stored password.
    if (edPass->isModified() && !edPass->isReadOnly())
        u->SetPlainPassword(edPass->text());
    // Every default flag is cleared before this user's flag is set, so at most one user is the
    // default.
    if (cbDefault->isChecked())
        for (int i = 0; i < users->Count(); ++i)
            users->Items(i)->DefaultUser = false;
    u->DefaultUser = cbDefault->isChecked();
    // The permission bits are rebuilt from every box, disabled ones included.
    TUACPerms perms = 0;
    for (int p = 0; p < UACPermCount; ++p)
        if (cbPerm[p]->isChecked())
            perms |= UACPermBit(TUACPerm(p));
    u->Permissions = perms;
    if (QListWidgetItem *item = lUsers->item(EditIdx))
        item->setText(u->Username);
}

void TUACManageFrm::btnAddClick()
{
    TUACUsers *users = UAC::Users();
    TUACUser *u = users->Add();
    // The name counts the new entry: with three users, the added one is "User4".
    u->Username = QStringLiteral("User%1").arg(users->Count());
    // Storing after Add is sound because appending leaves EditIdx's user at its index.
    if (EditIdx != -1)
        storeEditor();
    // Resetting EditIdx keeps the selection change from setCurrentRow from storing the panel a
    // second time; that change then loads the new user.
    EditIdx = -1;
    fillList();
    lUsers->setCurrentRow(lUsers->count() - 1);
}

void TUACManageFrm::btnRemoveClick()
{
    const int row = lUsers->selectedItems().isEmpty() ? -1 : lUsers->currentRow();
    // Row 0, the first user, is never deleted.
    if (row == 0) {
        MyMessageBox(QStringLiteral("Can not delete admin user."), DeleteCaption, orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    if (row < 0) {
        MyMessageBox(QStringLiteral("No user selected."), DeleteCaption, orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    TUACUsers *users = UAC::Users();
    // The selected user is compared by pointer with the user who is logged in.
    if (users->Items(row) == UAC::CurrentUser()) {
        MyMessageBox(QStringLiteral("Can not delete currently logged in user."), DeleteCaption,
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    if (MyMessageBox(LangStrings[31], DeleteCaption, orvanta::MB_YESNO | orvanta::MB_ICONWARNING) != orvanta::IDYES)
        return;
    users->Delete(row);
    // EditIdx is dropped before the refresh, so the deleted entry is never written. lUsersClick
    // then finds no selection and shows "No user selected".
    EditIdx = -1;
    fillList();
    lUsersClick();
}

void TUACManageFrm::btnOKClick()
{
    // lUsersClick stores the open entry first. Then the users are accepted and written, and
    // SystemIni is saved, in that order, before the dialog closes.
    lUsersClick();
    UAC::AcceptEditedUsers();
    UAC::WriteUsers();
    if (SystemIni)
        SystemIni->Save();
    accept();
}

void ShowUserAccounts(QWidget *AParent)
{
    TUACManageFrm dlg(AParent);
    dlg.exec();
}
