#include "controls/frm_myinputquery.h"

#include "controls/dpi_scale.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Designed at 96 pixels per inch: 388 wide, margins of 8 (16 above the edit), buttons at least 75 wide.
constexpr int kClientW = 388;
constexpr int kMinW = 200;

} // namespace

TRenameFrm::TRenameFrm(QWidget *mainForm, TranslateCaptionsFn translate)
    : QDialog(mainForm)
    , FPrompt(new QLabel(this))
    , FEdString(new QLineEdit(this))
    , FBtOK(new QPushButton(QStringLiteral("OK"), this))
    , FButton7(new QPushButton(QStringLiteral("Cancel"), this))
    , FTranslate(std::move(translate))
{
    setObjectName(QStringLiteral("RenameFrm"));
    FPrompt->setObjectName(QStringLiteral("lbPrompt"));
    FPrompt->setBuddy(FEdString);
    FPrompt->hide();
    FEdString->setObjectName(QStringLiteral("edString"));
    FBtOK->setObjectName(QStringLiteral("btOK"));
    FButton7->setObjectName(QStringLiteral("Button7"));
    setWindowTitle(QStringLiteral("Rename"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Laid out from the font and the (translated) texts, so a large font or a long caption still fits.
    const int s = orvanta::widgetPpi(this);
    auto px = [s](int v) { return orvanta::scaleToDpi(v, s); };
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(px(6));
    buttons->addStretch(1);
    for (QPushButton *b : {FBtOK, FButton7})
        buttons->addWidget(b);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(8), px(16), px(8), px(8));
    column->setSpacing(px(12));
    column->addWidget(FPrompt);
    column->addWidget(FEdString);
    column->addLayout(buttons);
    fitHeight();
    resize(std::max(px(kClientW), minimumWidth()), height());

    FBtOK->setDefault(true);
    FBtOK->setAutoDefault(true);
    FButton7->setAutoDefault(false);
    connect(FBtOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButton7, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(FEdString, FBtOK);
    setTabOrder(FBtOK, FButton7);
    FEdString->setFocus();
}

void TRenameFrm::fitHeight()
{
    // Only the width may change; the narrowest is 200 (at 96 pixels per inch) or what the buttons need.
    // A button is as wide as its text needs, at least 75 (at 96 pixels per inch). Setting the minimum
    // also makes the layout measure afresh, which a hidden dialog would not do after a text change.
    for (QPushButton *b : {FBtOK, FButton7})
        b->setMinimumWidth(std::max(orvanta::scaleToDpi(75, this), b->sizeHint().width()));
    layout()->activate();
    // Counted here too: a layout leaves out what is not shown yet.
    const QMargins m = layout()->contentsMargins();
    const int buttonsW = FBtOK->minimumWidth() + layout()->itemAt(layout()->count() - 1)->layout()->spacing()
                         + FButton7->minimumWidth();
    const int needW = m.left() + m.right() + std::max(buttonsW, FEdString->minimumSizeHint().width());
    const int prompt = FPrompt->isHidden() ? 0 : FPrompt->sizeHint().height() + layout()->spacing();
    const int h = std::max(layout()->totalSizeHint().height(),
                           m.top() + m.bottom() + prompt + FEdString->sizeHint().height() + layout()->spacing()
                               + std::max(FBtOK->sizeHint().height(), FButton7->sizeHint().height()));
    setMinimumSize(std::max(orvanta::scaleToDpi(kMinW, this), needW), h);
    setMaximumHeight(h);
    resize(std::max(width(), minimumWidth()), h);
}

void TRenameFrm::SetPrompt(const QString &APrompt)
{
    FPrompt->setText(APrompt);
    FPrompt->setVisible(!APrompt.isEmpty());
    fitHeight();
}

QString TRenameFrm::Res() const
{
    return FEdString->text();
}

void TRenameFrm::showEvent(QShowEvent *e)
{
    if (!FShownOnce) {
        FShownOnce = true;
        if (FTranslate)
            FTranslate(*this, QStringLiteral("RenameForm.Captions"));
        fitHeight();
        if (QWidget *owner = parentWidget()) {
            const QRect ownerRect = owner->window()->frameGeometry();
            move(ownerRect.center() - rect().center());
        }
    }
    QDialog::showEvent(e);
}

void TRenameFrm::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::FontChange && layout())
        fitHeight();
}

namespace {

bool runDialog(const QString &caption, const QString &prompt, QString &text, QWidget *mainForm,
               const TranslateCaptionsFn &translate)
{
    TRenameFrm dlg(mainForm, translate);
    dlg.setWindowTitle(caption);
    dlg.SetPrompt(prompt);
    dlg.edString()->setText(text);
    dlg.edString()->selectAll();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    text = dlg.Res();
    return true;
}

} // namespace

QString MyInputBox(const QString &caption, const QString &prompt, const QString &def, QWidget *mainForm,
                   const TranslateCaptionsFn &translate)
{
    QString text = def;
    return runDialog(caption, prompt, text, mainForm, translate) ? text : def;
}

bool MyInputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *mainForm,
                  const TranslateCaptionsFn &translate)
{
    QString text = value;
    if (!runDialog(caption, prompt, text, mainForm, translate))
        return false;
    value = text;
    return true;
}
