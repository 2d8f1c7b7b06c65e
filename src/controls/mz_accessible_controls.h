#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <QAccessible>

class QLabel;

namespace orvanta {

// What screen readers are told about one of the accessible input controls: the name is the associated
// label's text (the label in front of the control) or else the fixed AccessibleName.
class MzAccessibleProps
{
public:
    virtual ~MzAccessibleProps() = default;

    QString AccessibleName() const { return FAccessibleName; }
    void setAccessibleNameText(const QString &name) { FAccessibleName = name; }
    QString AccessibleDescription() const { return FAccessibleDescription; }
    void setAccessibleDescriptionText(const QString &d) { FAccessibleDescription = d; }
    QLabel *AssociateLabel() const { return FAssociateLabel; }
    void setAssociateLabel(QLabel *label) { FAssociateLabel = label; }

    // The name reported: the label wins whenever one is associated, passed as it stands.
    QString accessibleNameReported() const;
    virtual QString accessibleValue() const = 0;
    virtual QAccessible::Role accessibleRole() const = 0;

protected:
    // Registers the accessibility factory that answers for these controls (once per process).
    static void ensureFactory();

private:
    QString FAccessibleName;
    QString FAccessibleDescription;
    QPointer<QLabel> FAssociateLabel;
};

} // namespace orvanta

class TMzEdit : public QLineEdit, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzEdit(QWidget *parent = nullptr);
    QString accessibleValue() const override { return text(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::EditableText; }
};

class TMzComboBox : public QComboBox, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzComboBox(QWidget *parent = nullptr);
    QString accessibleValue() const override { return currentText(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
};

class TMzNumberBox : public QDoubleSpinBox, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzNumberBox(QWidget *parent = nullptr);
    QString accessibleValue() const override { return text(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::EditableText; }
};

class TMzMemo : public QPlainTextEdit, public orvanta::MzAccessibleProps
{
    Q_OBJECT
public:
    explicit TMzMemo(QWidget *parent = nullptr);
    QString accessibleValue() const override { return toPlainText(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::EditableText; }
};
