/*
 * Provides the frame the item dialogs share. Derived constructors add their rows to FForm. OK runs
 * through OkClick, which stores BuildName's result for Name() before accepting.
 */
#include "player/ui/items/item_dialog.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TItemDialog::TItemDialog(const QString &AObjectName, const QString &ACaption, const QString &ASection, QWidget *AParent)
    : QDialog(AParent), FForm(new QFormLayout), FSection(ASection),
      FButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setObjectName(AObjectName);
    setWindowTitle(ACaption);
    KeepTitleVisible(this);
    auto *v = new QVBoxLayout(this);
    v->addLayout(FForm);
    v->addWidget(FButtons);
    FButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    FButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    // OK does not close the dialog by itself; OkClick decides whether to accept.
    connect(FButtons, &QDialogButtonBox::accepted, this, [this] { OkClick(); });
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QPushButton *TItemDialog::OkButton() const
{
    return FButtons->button(QDialogButtonBox::Ok);
}

void TItemDialog::AddTitleRow(bool AHide, const QString &ATitle)
{
    FTitle = new QComboBox;
    FTitle->setObjectName(QStringLiteral("cbTitle"));
    FTitle->setEditable(true);
    if (Profile)
        FTitle->addItems(Profile->TitleHistory.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts));
    FTitle->setEditText(ATitle);
    auto *label = new QLabel(QStringLiteral("Set broadcast title:"));
    label->setObjectName(QStringLiteral("lbTitle"));
    FForm->addRow(label, FTitle);
    // A hidden row still holds ATitle, so Title() returns it, and OkClick adds it to the history.
    label->setVisible(!AHide);
    FTitle->setVisible(!AHide);
}

QString TItemDialog::Title() const
{
    // Dialogs without a title row give an empty title.
    return FTitle ? FTitle->currentText() : QString();
}

void TItemDialog::showEvent(QShowEvent *AEvent)
{
    // Translation waits for the first show because derived constructors add their rows after this
    // base constructor has run. The flag stops later shows from translating again.
    if (!FTranslated) {
        FTranslated = true;
        TranslateCaptions(this, FSection, false);
        if (FAuxFont)
            ApplyAuxFont(this);
    }
    QDialog::showEvent(AEvent);
}

void TItemDialog::OkClick()
{
    if (!Validate())
        return;
    // BuildName runs only once Validate has agreed.
    FName = BuildName();
    if (FTitle && Profile)
        Profile->TitleHistory = AddToRecentList(Title(), Profile->TitleHistory);
    accept();
}
