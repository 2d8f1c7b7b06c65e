#pragma once

// "Check for Updates" (modal): the installed version, the newest one the update service names, and what
// follows: a newer version with its date and its news page, "the latest version", or an error with the
// web site to look at. The check runs on a worker; a window closed before the answer hears nothing.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace orvanta {
class TUpdateChecker;
}

class TCheckUpdateFrm : public QDialog
{
    Q_OBJECT
public:
    TCheckUpdateFrm(orvanta::TUpdateChecker &AChecker, QWidget *AParent);

    QLabel *Label2, *Label4;
    // Hidden holders of the translated result texts.
    QLabel *sLatest, *Label5, *MzURLLabel1;
    QFrame *Panel1;
    QLabel *lbRes;
    QPushButton *btInstall, *btWhatsNew, *btClose;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void CheckDone(const QString &AError);
    void ShowResult();
    void InstallClick();

    orvanta::TUpdateChecker &FChecker;
    bool FStarted = false;
};

// The news page of the product's web site.
QString WhatsNewAddress();
void ShowCheckForUpdates(orvanta::TUpdateChecker &AChecker, QWidget *AParent);
