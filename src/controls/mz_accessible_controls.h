#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>

#include <QLabel>

namespace orvanta {

// What screen readers are told about one of the accessible input controls beyond what Qt's own
// accessibility for the control says (its text, editing, value, list and states): the name is the
// associated label's text (the label in front of the control) or else the fixed AccessibleName, and a
// description.
class MzAccessibleProps
{
public:
    explicit MzAccessibleProps(QWidget *self);
    virtual ~MzAccessibleProps();
    MzAccessibleProps(const MzAccessibleProps &) = delete;
    MzAccessibleProps &operator=(const MzAccessibleProps &) = delete;

    QString AccessibleName() const { return FAccessibleName; }
    void setAccessibleNameText(const QString &name);
    QString AccessibleDescription() const { return FAccessibleDescription; }
    void setAccessibleDescriptionText(const QString &d);
    QLabel *AssociateLabel() const { return FAssociateLabel; }
    // The label becomes the control's buddy, so its "&" accelerator moves the focus here.
    void setAssociateLabel(QLabel *label);

    // The label's text whenever one is associated, else the fixed name.
    QString accessibleNameReported() const;

private:
    void applyName();

    QWidget *FSelf;
    QString FAccessibleName;
    QString FAccessibleDescription;
    QPointer<QLabel> FAssociateLabel;
    QMetaObject::Connection FLabelGone;
};

} // namespace orvanta

class TMzEdit : public QLineEdit, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzEdit(QWidget *parent = nullptr);
};

class TMzComboBox : public QComboBox, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzComboBox(QWidget *parent = nullptr);
};

class TMzNumberBox : public QDoubleSpinBox, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzNumberBox(QWidget *parent = nullptr);
};

class TMzMemo : public QPlainTextEdit, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzMemo(QWidget *parent = nullptr);
};
