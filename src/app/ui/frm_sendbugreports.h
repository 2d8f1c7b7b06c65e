#pragma once

// The "Send Bug Reports" window: starts the sender once it is on screen, shows its lines, and on close
// tells it to stop without waiting for it.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TBugreportSender;

class TSendBugReportsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSendBugReportsFrm(QWidget *AParent = nullptr);
    ~TSendBugReportsFrm() override;

    QPlainTextEdit *Memo1;
    QPushButton *Button1;
    // The running sender; owned until the window closes.
    TBugreportSender *T = nullptr;

    // Where the sender posts and what it packs; the service's and the data folder's by default.
    QString UploadUrl;
    QString Folder;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;

private:
    void StartSending();
    void StopSender();
    bool FStarted = false;
};

void ShowSendBugReports(QWidget *AParent = nullptr);
