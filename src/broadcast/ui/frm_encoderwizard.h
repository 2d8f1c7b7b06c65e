#pragma once

// The connection wizard: asks for the kind of server and its few parameters and writes the server and
// password texts into the encoder editor's fields (nothing is stored before the editor's OK). For the
// hosted service it looks the account up on a worker thread.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TCloudThread;
class TEncoderEditFrm;
class TMzEdit;
class TMzURLLabel;

class TEncoderWizardFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEncoderWizardFrm(QWidget *AParent = nullptr);
    ~TEncoderWizardFrm() override;

    TEncoderEditFrm *Ref_E = nullptr;
    QString LangFilePath;
    bool CloudInProgress() const { return FCloudInProgress; }

    QStackedWidget *PageControl1;
    QRadioButton *rbShoutcast1, *rbShoutcast2, *rbIcecast, *rbWMA, *rbInternal, *rbCloud;
    // page 1
    TMzEdit *edAddress;
    QSpinBox *udPort;
    TMzEdit *edUser;
    TMzEdit *edPassword;
    QLabel *lbSid;
    TMzEdit *edSid;
    // page 2
    QSpinBox *udIntPort;
    QSpinBox *udMaxListeners;
    QRadioButton *rbAnyClient, *rbLocalOnly;
    // page 3
    QRadioButton *rbPush, *rbPull;
    // page 4
    TMzEdit *edWmaServer, *edWmaUser, *edWmaPassword, *edWmaPoint;
    // page 5
    QSpinBox *udWmaPort, *udWmaClients;
    // page 6
    TMzEdit *edCloudUser, *edCloudPassword;
    TMzURLLabel *lbCloudLink;
    QLabel *lbActivity;
    QPushButton *Button1; // "< Prev"
    QPushButton *Button2; // "Next >" / "Finish"
    QPushButton *Button3; // "Cancel"

    void FormShow();
    void Button1Click();
    void Button2Click();
    // Refused while an account lookup runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void ShowPage(int APage, bool AFinish);
    void CloudDone();
    void WriteEditor(const QString &AServer, const QString &APassword);
    bool CanClose();

    int FType = 0;
    bool FShown = false;
    bool FCloudInProgress = false;
    QString FNextCaption = QStringLiteral("Next >");
    QString FFinishCaption = QStringLiteral("Finish");
    TCloudThread *FThread = nullptr;
};
