#include "controls/mz_accessible_controls.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

template <typename Control>
void expectFamilyAnswers(QAccessible::Role role)
{
    QWidget form;
    auto *label = new QLabel(QStringLiteral("&Station name:"), &form);
    auto *control = new Control(&form);
    control->setAccessibleNameText(QStringLiteral("Fixed name"));
    control->setAccessibleDescriptionText(QStringLiteral("Shown to listeners"));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), role);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Fixed name"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Shown to listeners"));
    EXPECT_TRUE(iface->state().focused); // reported whether or not it has the focus
    EXPECT_FALSE(control->hasFocus());

    // The label wins, passed as it stands; a deleted label falls back to the fixed name.
    control->setAssociateLabel(label);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("&Station name:"));
    label->setText(QStringLiteral("Title:"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Title:"));
    delete label;
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Fixed name"));

    // Writing through the interface changes nothing.
    iface->setText(QAccessible::Name, QStringLiteral("Other"));
    iface->setText(QAccessible::Value, QStringLiteral("Other"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Fixed name"));
    EXPECT_NE(control->accessibleValue(), QStringLiteral("Other"));
    EXPECT_EQ(iface->childCount(), 0);
}

TEST(AccessibleControls, EachReportsNameDescriptionRoleAndState)
{
    expectFamilyAnswers<TMzEdit>(QAccessible::EditableText);
    expectFamilyAnswers<TMzComboBox>(QAccessible::ComboBox);
    expectFamilyAnswers<TMzNumberBox>(QAccessible::EditableText);
    expectFamilyAnswers<TMzMemo>(QAccessible::EditableText);
}

TEST(AccessibleControls, ValueIsTheControlsTextAndNoNameIsEmpty)
{
    QWidget form;
    auto *edit = new TMzEdit(&form);
    auto *combo = new TMzComboBox(&form);
    auto *memo = new TMzMemo(&form);
    auto *number = new TMzNumberBox(&form);
    edit->setText(QStringLiteral("Morning show"));
    combo->addItems({QStringLiteral("MP3"), QStringLiteral("AAC")});
    combo->setCurrentIndex(1);
    memo->setPlainText(QStringLiteral("line one\nline two"));
    number->setDecimals(1);
    number->setValue(12.5);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Value), QStringLiteral("Morning show"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Value), QStringLiteral("AAC"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(memo)->text(QAccessible::Value), QStringLiteral("line one\nline two"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(number)->text(QAccessible::Value), number->text());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name).isEmpty());
}

TEST(AccessibleControls, LocationIsTheControlsScreenRectangle)
{
    QWidget form;
    form.move(100, 80);
    auto *edit = new TMzEdit(&form);
    edit->setGeometry(10, 20, 120, 24);
    form.show();
    const QRect r = QAccessible::queryAccessibleInterface(edit)->rect();
    EXPECT_EQ(r.topLeft(), edit->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(r.size(), QSize(120, 24));
}

} // namespace
