#pragma once

// One HTTP or e-mail target of the now-playing export and the notifications; writes the player settings'
// target list on OK.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFrmHttpRequest : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmHttpRequest(QWidget *AParent = nullptr);

    // The target edited in HTTPReq; -1 for a new one (set to it on OK).
    int Idx = -1;

    QLineEdit *edHttpUrl;
    QComboBox *cbEncoding;
    QComboBox *cbMethod;
    QCheckBox *chNPlayback;
    QCheckBox *chNConnect;
    QCheckBox *chNSilence;
    QCheckBox *chNErrors;
    QPushButton *btWizard;
    QPushButton *btHelp;
    QPushButton *btOK;
    QPushButton *btCancel;

    void FormShow();
    void edHttpUrlChange();
    void btWizardClick();
    void btOKClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
};
