/*
 * Adds and removes virtual sound cards through TVirtualCards and shows their number. Add and
 * Remove report failure through an error string, and UpdateStatus puts the card count in Label1,
 * followed by any error of the last action. The status is refreshed on each show and after each
 * action. Close only accepts, and ShowVirtualCards runs the dialog modally as a local object,
 * destroyed when it returns.
 */
#include "settingsui/ui/frm_vac.h"

#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using orvanta::settingsui::named;

TVacFrm::TVacFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("VacFrm"));
    setWindowTitle(QStringLiteral("Virtual Audio Card"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto *v = new QVBoxLayout(this);
    Label1 = named(new QLabel(this), "Label1");
    Label1->setWordWrap(true);
    v->addWidget(Label1);
    v->addWidget(named(new QLabel(QStringLiteral("Virtual sound cards are null sinks of the PulseAudio sound server."),
                                  this),
                       "Label2"));
    v->addWidget(named(new QLabel(QStringLiteral("They last until the sound server restarts."), this), "Label3"));
    auto *row = new QHBoxLayout;
    btAdd = named(new QPushButton(QStringLiteral("Add"), this), "btAdd");
    btRemove = named(new QPushButton(QStringLiteral("Remove"), this), "btRemove");
    btClose = named(new QPushButton(QStringLiteral("Close"), this), "btClose");
    btHelp = named(new QPushButton(QStringLiteral("?"), this), "btHelp");
    // With auto-default off, no button becomes the default, so pressing Enter neither adds nor
    // removes a card.
    for (QPushButton *b : {btAdd, btRemove, btClose, btHelp}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    v->addLayout(row);
    // The dialog is fixed at its layout's size hint, widened to at least 380 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

    // pactl waits for the server; the cursor tells the operator the dialog is busy.
    const auto run = [this](bool (orvanta::settingsui::TVirtualCards::*AAction)(QString *) const) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QString error;
        (FCards.*AAction)(&error);
        UpdateStatus(error);
        QGuiApplication::restoreOverrideCursor();
    };
    connect(btAdd, &QPushButton::clicked, this, [run] { run(&orvanta::settingsui::TVirtualCards::Add); });
    connect(btRemove, &QPushButton::clicked, this, [run] { run(&orvanta::settingsui::TVirtualCards::Remove); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btHelp, &QPushButton::clicked, this,
            [] { ShowHtmlHelp(GetHelpFileName() + QStringLiteral("::/virtual_sound_cards.htm")); });
}

void TVacFrm::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("Vac.Captions"), false);
    ApplyAuxFont(this);
    UpdateStatus();
    QDialog::showEvent(AEvent);
}

void TVacFrm::UpdateStatus(const QString &AError)
{
    // Every "%d" in the translated template is replaced by the current card count. For example,
    // with 2 cards each "%d" becomes "2".
    QString text = QString(LangStrings[43]).replace(QLatin1String("%d"), QString::number(FCards.Count()));
    // An empty error shows the count alone; otherwise the error goes on its own line below it.
    if (!AError.isEmpty())
        text += QLatin1Char('\n') + AError;
    Label1->setText(text);
}

void ShowVirtualCards(QWidget *AOwner)
{
    TVacFrm f(AOwner);
    f.exec();
}
