/*
 * Builds and drives the modal update-check dialog. The constructor lays out two version rows, a
 * hidden result panel and three hidden labels that only carry texts. On first show, the captions
 * are translated, the installed version is filled in and the checker is started with CheckDone as
 * its callback. CheckDone picks the panel's text and buttons from JudgeUpdate's verdict, and
 * ShowResult reveals the panel. When Start declines, showEvent fills the panel itself.
 */
#include "settingsui/ui/frm_checkupdates.h"

#include "core/ui/mz_dialogs.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/settings/help_pages.h"
#include "settingsui/updates/update_check.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both helpers parent the new widget to AParent, so Qt deletes it with the dialog, and give it the
// object name AName.
QLabel *label(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *l = new QLabel(AText, AParent);
    l->setObjectName(QLatin1String(AName));
    return l;
}

QPushButton *button(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(QLatin1String(AName));
    return b;
}

} // namespace

TCheckUpdateFrm::TCheckUpdateFrm(orvanta::TUpdateChecker &AChecker, QWidget *AParent)
    : QDialog(AParent), FChecker(AChecker)
{
    setObjectName(QStringLiteral("CheckUpdateFrm"));
    setWindowTitle(QStringLiteral("Check for Updates"));
    auto *grid = new QGridLayout;
    grid->addWidget(label(this, "Label1", QStringLiteral("Installed version:")), 0, 0);
    grid->addWidget(Label2 = label(this, "Label2", QStringLiteral("...")), 0, 1);
    grid->addWidget(label(this, "Label3", QStringLiteral("Current version:")), 1, 0);
    grid->addWidget(Label4 = label(this, "Label4", QStringLiteral("please wait...")), 1, 1);
    grid->setColumnStretch(1, 1);
    // These three stay hidden throughout. TranslateCaptions gives them their translated text, and
    // CheckDone then copies that text into lbRes and btInstall.
    sLatest = label(this, "sLatest", QStringLiteral("You're using the latest version."));
    Label5 = label(this, "Label5", QStringLiteral("A new version of Orvanta is available!"));
    MzURLLabel1 = label(this, "MzURLLabel1", QStringLiteral("Install the latest version"));
    for (QLabel *holder : {sLatest, Label5, MzURLLabel1})
        holder->hide();

    // Panel1 holds the outcome and stays hidden until ShowResult, so the dialog first shows only
    // the two version rows.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    lbRes = label(Panel1, "lbRes", QString());
    lbRes->setWordWrap(true);
    btInstall = button(Panel1, "btInstall", QStringLiteral("Install the latest version"));
    btWhatsNew = button(Panel1, "btWhatsNew", QStringLiteral("What's new"));
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addWidget(btInstall);
    panelButtons->addWidget(btWhatsNew);
    panelButtons->addStretch();
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(lbRes);
    panel->addLayout(panelButtons);
    Panel1->hide();

    btClose = button(this, "btClose", QStringLiteral("Close"));
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Panel1);
    layout->addStretch();
    layout->addLayout(closeRow);
    setMinimumWidth(420);

    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // Install and the news button both open a page through the desktop; the dialog itself
    // downloads nothing.
    connect(btInstall, &QPushButton::clicked, this, [this] { InstallClick(); });
    connect(btWhatsNew, &QPushButton::clicked, this, [] { OpenWithDesktop(QUrl(WhatsNewAddress())); });
}

void TCheckUpdateFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // showEvent runs each time the window is shown again; FStarted makes translation and the
    // update check happen once per dialog.
    if (FStarted)
        return;
    FStarted = true;
    TranslateCaptions(this, QStringLiteral("Update.Captions"), true);
    // The installed version comes from GetFileVersionStr and replaces the "..." placeholder.
    Label2->setText(GetFileVersionStr());
    // A false return means no check was started. The branch below states the reason at once and
    // hides both action buttons, leaving only Close.
    if (!FChecker.Start(orvanta::UpdateCheckAddress(), this, [this](const QString &AError) { CheckDone(AError); })) {
        Label4->setText(QStringLiteral("n/a"));
        lbRes->setText(QStringLiteral("No update address is configured, so updates are not checked. Orvanta "
                                      "is updated with the package manager or a new build from source."));
        btInstall->hide();
        btWhatsNew->hide();
        ShowResult();
    }
}

void TCheckUpdateFrm::ShowResult()
{
    Panel1->show();
    // The result's wrapped lines need the height the hidden panel did not take.
    adjustSize();
}

void TCheckUpdateFrm::CheckDone(const QString &AError)
{
    // An error text is reported in a message box first, and the result is judged anyway, so the
    // panel appears after every callback.
    if (!AError.isEmpty())
        MyMessageBox(QStringLiteral("An error occurred: %1").arg(AError), QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
    const TUpdateCheckResult r = FChecker.Result();
    Label4->setText(r.LatestVer);
    switch (orvanta::JudgeUpdate(r)) {
    case orvanta::TUpdateVerdict::Newer:
        // Newer: lbRes reads Label5's translated text followed by the release date in parentheses,
        // and the install button takes MzURLLabel1's text.
        lbRes->setText(Label5->text() + QStringLiteral(" (") + r.LatestDate + u')');
        btInstall->setText(MzURLLabel1->text());
        btInstall->show();
        btWhatsNew->show();
        break;
    case orvanta::TUpdateVerdict::Latest:
        lbRes->setText(sLatest->text());
        btInstall->hide();
        btWhatsNew->hide();
        break;
    case orvanta::TUpdateVerdict::Error:
        lbRes->setText(QStringLiteral("An error occurred while checking for updates."));
        // On error the install button is relabelled and still opens the web site through
        // InstallClick.
        btInstall->setText(QStringLiteral("Visit the web site"));
        btInstall->show();
        btWhatsNew->hide();
        break;
    }
    ShowResult();
}

void TCheckUpdateFrm::InstallClick()
{
    // No setup program is fetched here: the new version comes as a package or a source release, which the
    // web site offers.
    OpenWithDesktop(QUrl(orvanta::WebSiteAddress()));
}

QString WhatsNewAddress()
{
    // The page path is appended to WebSiteAddress with no separator added.
    return orvanta::WebSiteAddress() + QStringLiteral("enu/newsarchive.htm");
}

void ShowCheckForUpdates(orvanta::TUpdateChecker &AChecker, QWidget *AParent)
{
    // The dialog lives on the stack; exec blocks until it closes, and the dialog is destroyed on
    // return.
    TCheckUpdateFrm w(AChecker, AParent);
    w.exec();
}
