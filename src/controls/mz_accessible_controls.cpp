#include "controls/mz_accessible_controls.h"

#include <QLabel>

namespace orvanta {

namespace {

// Qt names a control after a buddy label only when the label is its sibling.
bool namesByBuddy(const QLabel *label, const QWidget *control)
{
    return label && label->buddy() == control && label->parentWidget() == control->parentWidget();
}

QString withoutAccelerator(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

} // namespace

MzAccessibleProps::MzAccessibleProps(QWidget *self)
    : FSelf(self)
{
}

MzAccessibleProps::~MzAccessibleProps()
{
    QObject::disconnect(FLabelGone);
}

void MzAccessibleProps::setAccessibleNameText(const QString &name)
{
    FAccessibleName = name;
    applyName();
}

void MzAccessibleProps::setAccessibleDescriptionText(const QString &d)
{
    FAccessibleDescription = d;
    FSelf->setAccessibleDescription(d);
}

void MzAccessibleProps::setAssociateLabel(QLabel *label)
{
    QObject::disconnect(FLabelGone);
    FAssociateLabel = label;
    if (label) {
        label->setBuddy(FSelf);
        FLabelGone = QObject::connect(label, &QObject::destroyed, FSelf, [this] {
            FAssociateLabel = nullptr;
            applyName();
        });
    }
    applyName();
}

QString MzAccessibleProps::accessibleNameReported() const
{
    return FAssociateLabel ? FAssociateLabel->text() : FAccessibleName;
}

void MzAccessibleProps::applyName()
{
    // Qt's own interface reads a sibling buddy's text at every request (the label wins, and follows its
    // text); it needs the control's fixed name to be empty for that.
    if (namesByBuddy(FAssociateLabel, FSelf))
        FSelf->setAccessibleName(QString());
    else if (FAssociateLabel)
        FSelf->setAccessibleName(withoutAccelerator(FAssociateLabel->text()));
    else
        FSelf->setAccessibleName(FAccessibleName);
}

} // namespace orvanta

TMzEdit::TMzEdit(QWidget *parent)
    : QLineEdit(parent)
    , MzAccessibleProps(this)
{
}

TMzComboBox::TMzComboBox(QWidget *parent)
    : QComboBox(parent)
    , MzAccessibleProps(this)
{
}

TMzNumberBox::TMzNumberBox(QWidget *parent)
    : QDoubleSpinBox(parent)
    , MzAccessibleProps(this)
{
}

TMzMemo::TMzMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , MzAccessibleProps(this)
{
}
