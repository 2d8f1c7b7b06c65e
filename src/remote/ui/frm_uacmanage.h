#pragma once

// The user accounts dialog: an administrator adds, edits and removes users and switches the login
// requirement. It edits the live list: an entry is stored each time the selection moves and on "OK".

#include "services/remote/uac.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QWidget;

class TUACManageFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TUACManageFrm(QWidget *AParent = nullptr);

    int EditIdx = -1;

    QListWidget *lUsers;
    QPushButton *btnAdd;
    QPushButton *btnRemove;
    QLabel *lblNoUser;
    QWidget *pnlUser;
    QLineEdit *edUser;
    QLineEdit *edPass;
    QCheckBox *cbShow;
    QCheckBox *cbDefault;
    // Index N is TUACPerm N; 0 is "Administrator (full access)", the others lie in the scrolling box.
    std::array<QCheckBox *, UACPermCount> cbPerm{};
    QScrollArea *sbPerms;
    QCheckBox *cbRequireLogin;
    QPushButton *btnHelp;
    QPushButton *btnOK;

    void FormShow();
    void lUsersClick();
    void btnAddClick();
    void btnRemoveClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void fillList();
    void loadEditor();
    void storeEditor();
    void adminChanged();
};

void ShowUserAccounts(QWidget *AParent = nullptr);
