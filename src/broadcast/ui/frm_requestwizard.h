#pragma once

// The address wizard of a now-playing target: a radio directory's now-playing interface or a
// social-posting relay, built from the keys the operator types.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TRequestWizardFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TRequestWizardFrm(QWidget *AParent = nullptr);

    QString Res;
    QStackedWidget *Pages;
    QRadioButton *rbTuneIn;
    QRadioButton *rbTwitter;
    QLineEdit *edPartnerID, *edPartnerKey, *edStationID;
    QLineEdit *edApiKey, *edApiSecret, *edToken, *edTokenSecret, *edTweet;
    QPushButton *btPrev;
    QPushButton *btNext;
    QPushButton *btCancel;

    void btNextClick();

    static const char *const kDirectoryHost;
    static const char *const kRelayHost;
};

// True with the built address when the wizard closes with OK.
bool ShowRequestWizard(QString &AResult, QWidget *AParent = nullptr);
