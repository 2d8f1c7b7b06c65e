#pragma once

// The FTP upload settings of the now-playing export; written to the player settings on OK.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFTPSettingsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TFTPSettingsFrm(QWidget *AParent = nullptr);

    QLineEdit *edServer, *edPort, *edUser, *edPassword, *edDir;
    QCheckBox *chPasv;
    QComboBox *cbTLS;
    QPushButton *btOK, *btCancel;

    void FormShow();
    void btOKClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
};

void ShowFTPSettings(QWidget *AParent = nullptr);
