#include "controls/frm_myinputquery.h"

#include "controls/dpi_scale.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Designed at 96 pixels per inch: client 388 × 87, edit at (8, 16) 372 wide, buttons 75 × 23.
constexpr int kClientW = 388;
constexpr int kClientH = 87;

} // namespace

TRenameFrm::TRenameFrm(QWidget *mainForm, TranslateCaptionsFn translate)
    : QDialog(mainForm)
    , FEdString(new QLineEdit(this))
    , FBtOK(new QPushButton(QStringLiteral("OK"), this))
    , FButton7(new QPushButton(QStringLiteral("Cancel"), this))
    , FTranslate(std::move(translate))
{
    setObjectName(QStringLiteral("RenameFrm"));
    FEdString->setObjectName(QStringLiteral("edString"));
    FBtOK->setObjectName(QStringLiteral("btOK"));
    FButton7->setObjectName(QStringLiteral("Button7"));
    setWindowTitle(QStringLiteral("Rename"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const int s = orvanta::widgetPpi(this);
    auto px = [s](int v) { return orvanta::scaleToDpi(v, s); };
    resize(px(kClientW), px(kClientH));
    // Only the width may change.
    setMinimumSize(px(200), px(kClientH));
    setMaximumHeight(px(kClientH));

    FBtOK->setDefault(true);
    FBtOK->setAutoDefault(true);
    FButton7->setAutoDefault(false);
    connect(FBtOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButton7, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(FEdString, FBtOK);
    setTabOrder(FBtOK, FButton7);
    FEdString->setFocus();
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
        if (QWidget *owner = parentWidget()) {
            const QRect ownerRect = owner->window()->frameGeometry();
            move(ownerRect.center() - rect().center());
        }
    }
    QDialog::showEvent(e);
}

void TRenameFrm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    const int s = orvanta::widgetPpi(this);
    auto px = [s](int v) { return orvanta::scaleToDpi(v, s); };
    // Anchored as designed: the edit stretches, the buttons keep to the bottom-right corner.
    FEdString->setGeometry(px(8), px(16), width() - px(16), FEdString->sizeHint().height());
    const int bw = px(75);
    const int bh = px(23);
    const int by = height() - px(kClientH - 56);
    FButton7->setGeometry(width() - px(8) - bw, by, bw, bh);
    FBtOK->setGeometry(width() - px(8) - bw - px(6) - bw, by, bw, bh);
}

namespace {

bool runDialog(const QString &caption, QString &text, QWidget *mainForm, const TranslateCaptionsFn &translate)
{
    TRenameFrm dlg(mainForm, translate);
    dlg.setWindowTitle(caption);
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
    Q_UNUSED(prompt)
    QString text = def;
    return runDialog(caption, text, mainForm, translate) ? text : def;
}

bool MyInputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *mainForm,
                  const TranslateCaptionsFn &translate)
{
    Q_UNUSED(prompt)
    QString text = value;
    if (!runDialog(caption, text, mainForm, translate))
        return false;
    value = text;
    return true;
}
