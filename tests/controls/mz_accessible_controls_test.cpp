/*
 * Queries the TMz edit, combo, number and memo controls through QAccessible interfaces, the way a
 * screen reader would. expectFamilyAnswers runs one script per control type. It sets a fixed name
 * and description, attaches a label that takes over the name and becomes the buddy, then deletes
 * that label to see the fallback. The remaining tests type into the controls and read the text
 * back through the text and value interfaces, press a label's accelerator to move the focus, and
 * compare the reported rectangle with screen coordinates.
 */
#include "controls/mz_accessible_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt's own interface for each control stays: role, states and the text or value interfaces. The controls
// add the name (the associated label or the fixed name) and the description.
template <typename Control>
void expectFamilyAnswers(QAccessible::Role role)
{
    // The form owns the label and the control, except for the label that is deleted early below.
    QWidget form;
    auto *label = new QLabel(QStringLiteral("&Station name:"), &form);
    auto *control = new Control(&form);
    control->setAccessibleNameText(QStringLiteral("Fixed name"));
    control->setAccessibleDescriptionText(QStringLiteral("Shown to listeners"));

    // The same interface pointer is read after each change below, so the name is worked out on
    // every text() call rather than stored.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), role);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Fixed name"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Shown to listeners"));
    EXPECT_FALSE(iface->state().focused) << "the real focus state, not a fixed one";
    EXPECT_TRUE(iface->state().focusable);

    // The label wins and becomes the buddy; a deleted label falls back to the fixed name.
    control->setAssociateLabel(label);
    EXPECT_EQ(label->buddy(), control);
    // accessibleNameReported keeps the ampersand, while the interface's Name drops the accelerator
    // marker: "&Station name:" becomes "Station name:".
    EXPECT_EQ(control->accessibleNameReported(), QStringLiteral("&Station name:"));
    if (role != QAccessible::ComboBox) { // a combo's name on this platform is its text; the label is a relation
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Station name:"));
        label->setText(QStringLiteral("Title:"));
        // Renaming the label reaches the reported name at once.
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Title:"));
    }
    // Every control type, the combo included, reports the label as its Label relation.
    const auto labels = iface->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first().first->object(), label);
    delete label;
    // Deleting the label needs no call on the control: the relation goes and the fixed name
    // returns.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Fixed name"));
    EXPECT_TRUE(iface->relations(QAccessible::Label).isEmpty());

    // Writing a name through the interface changes nothing.
    iface->setText(QAccessible::Name, QStringLiteral("Other"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Fixed name"));
}

TEST(AccessibleControls, EachKeepsQtsRoleAndAddsNameAndDescription)
{
    // Edits and memos both report EditableText, and the number box reports SpinBox.
    expectFamilyAnswers<TMzEdit>(QAccessible::EditableText);
    expectFamilyAnswers<TMzComboBox>(QAccessible::ComboBox);
    expectFamilyAnswers<TMzNumberBox>(QAccessible::SpinBox);
    expectFamilyAnswers<TMzMemo>(QAccessible::EditableText);
}

// What the operator types reaches the screen reader through the text or value interface.
TEST(AccessibleControls, TextAndValueInterfacesReportTheTypedText)
{
    QWidget form;
    auto *edit = new TMzEdit(&form);
    auto *combo = new TMzComboBox(&form);
    auto *memo = new TMzMemo(&form);
    auto *number = new TMzNumberBox(&form);
    combo->setEditable(true);
    number->setDecimals(1);
    // keyClicks sends real key events, so the text arrives as if the operator had typed it.
    QTest::keyClicks(edit, QStringLiteral("Morning show"));
    QTest::keyClicks(combo, QStringLiteral("AAC"));
    QTest::keyClicks(memo, QStringLiteral("line one"));
    // Selecting everything first makes the typed text replace the box's starting value instead of
    // being inserted into it.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("12.5"));

    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(memo)}) {
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(w)->textInterface();
        ASSERT_NE(text, nullptr) << w->metaObject()->className();
        EXPECT_NE(QAccessible::queryAccessibleInterface(w)->editableTextInterface(), nullptr);
        // Reading from 0 up to characterCount covers the whole text.
        EXPECT_EQ(text->text(0, text->characterCount()),
                  w == edit ? QStringLiteral("Morning show") : QStringLiteral("line one"));
    }
    // Editing through the interface reaches the control.
    QAccessible::queryAccessibleInterface(edit)->editableTextInterface()->insertText(0, QStringLiteral("The "));
    EXPECT_EQ(edit->text(), QStringLiteral("The Morning show"));

    QAccessibleInterface *comboIface = QAccessible::queryAccessibleInterface(combo);
    // An editable combo reports its typed text as Value.
    EXPECT_EQ(comboIface->text(QAccessible::Value), QStringLiteral("AAC"));
    EXPECT_GE(comboIface->childCount(), 1) << "the drop-down list is a child";

    QAccessibleValueInterface *value = QAccessible::queryAccessibleInterface(number)->valueInterface();
    ASSERT_NE(value, nullptr);
    // With one decimal, the typed 12.5 is kept exactly, seen alike through the value interface and
    // through value().
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(number->value(), 12.5);
}

TEST(AccessibleControls, TheLabelsAcceleratorMovesTheFocus)
{
    QWidget form;
    auto *label = new QLabel(QStringLiteral("&Station name:"), &form);
    auto *other = new TMzEdit(&form);
    auto *edit = new TMzEdit(&form);
    // Associating the label makes it the buddy, which is how Alt+S reaches edit.
    edit->setAssociateLabel(label);
    label->move(0, 0);
    other->move(0, 30);
    edit->move(0, 60);
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus starts on other, so only the accelerator can move it to edit.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // S is the letter that follows the ampersand in the label's text.
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());
}

TEST(AccessibleControls, LocationIsTheControlsScreenRectangle)
{
    QWidget form;
    form.move(100, 80);
    auto *edit = new TMzEdit(&form);
    edit->setGeometry(10, 20, 120, 24);
    form.show();
    // rect() is in global coordinates, so the expected corner comes from mapToGlobal rather than
    // the 10, 20 set in setGeometry.
    const QRect r = QAccessible::queryAccessibleInterface(edit)->rect();
    EXPECT_EQ(r.topLeft(), edit->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(r.size(), QSize(120, 24));
}

} // namespace
