/*
 * Drives the modal text-input dialog through its two entry points: MyInputBox, which returns a
 * string, and MyInputQuery, which fills a reference and returns whether the input was confirmed.
 * Each test queues an action with whenShown before making the blocking call. The zero-delay timer
 * then fires inside the dialog's own event loop, finds the dialog as the active modal widget, and
 * types into it, clicks it or closes it. A translate callback, given either to MyInputBox or to
 * the dialog's constructor, lets tests replace captions and check how the dialog sizes itself.
 */
#include "controls/frm_myinputquery.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the dialog once it runs modally.
void whenShown(std::function<void(TRenameFrm &)> act)
{
    // A zero timeout runs the lambda on the first pass of the event loop, which is the modal loop
    // started by the blocking call. That is why whenShown must come before the call it acts on.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto *dlg = qobject_cast<TRenameFrm *>(QApplication::activeModalWidget());
        // ASSERT_NE in a void lambda returns only from the lambda, so a missing dialog fails the
        // test without running act.
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
    });
}

TEST(InputDialog, OkReturnsTheEditedTextCancelTheDefault)
{
    whenShown([](TRenameFrm &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Rename tab"));
        EXPECT_EQ(d.edString()->text(), QStringLiteral("Old"));
        d.edString()->setText(QStringLiteral("New name"));
        d.btOK()->click();
    });
    // OK returns the edited text, not the default passed as the third argument.
    EXPECT_EQ(MyInputBox(QStringLiteral("Rename tab"), QStringLiteral("Enter name"), QStringLiteral("Old")),
              QStringLiteral("New name"));

    whenShown([](TRenameFrm &d) {
        d.edString()->setText(QStringLiteral("Edited"));
        // Clicking Button7 discards the edit, so the default "Old" comes back.
        d.Button7()->click();
    });
    EXPECT_EQ(MyInputBox(QStringLiteral("Rename"), QString(), QStringLiteral("Old")), QStringLiteral("Old"));

    whenShown([](TRenameFrm &d) {
        d.edString()->setText(QStringLiteral("Edited"));
        // Escape rejects like Button7: MyInputQuery returns false and leaves value untouched.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    QString value = QStringLiteral("Kept");
    EXPECT_FALSE(MyInputQuery(QStringLiteral("Comment"), QString(), value));
    EXPECT_EQ(value, QStringLiteral("Kept"));

    whenShown([](TRenameFrm &d) {
        d.edString()->setText(QStringLiteral("Edited"));
        // Closing the window counts as a cancel too.
        d.close();
    });
    EXPECT_EQ(MyInputBox(QStringLiteral("Rename"), QString(), QStringLiteral("Old")), QStringLiteral("Old"));
}

TEST(InputDialog, EnterConfirmsAndAnEmptyTextIsReturned)
{
    whenShown([](TRenameFrm &d) {
        d.edString()->clear();
        // Return in the edit box confirms, and an empty text is still a confirmed result: the
        // query returns true and value is cleared.
        QTest::keyClick(d.edString(), Qt::Key_Return);
    });
    QString value = QStringLiteral("Something");
    EXPECT_TRUE(MyInputQuery(QStringLiteral("Comment"), QString(), value));
    EXPECT_TRUE(value.isEmpty());
}

TEST(InputDialog, TranslatesAtShowTimeAndOnlyWidens)
{
    QStringList sections;
    // The callback records each section it is asked for and overwrites captions by object name.
    // This shows that the dialog calls it exactly once, with "RenameForm.Captions", before it
    // runs.
    auto translate = [&sections](QWidget &form, const QString &section) {
        sections << section;
        form.findChild<QPushButton *>(QStringLiteral("Button7"))->setText(QStringLiteral("Abbrechen"));
        form.setWindowTitle(QStringLiteral("Umbenennen"));
    };
    whenShown([](TRenameFrm &d) {
        EXPECT_EQ(d.Button7()->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Umbenennen")); // the language file's title wins
        // Equal minimum and maximum heights fix the height, while the short captions leave the
        // width at its 200 floor.
        EXPECT_EQ(d.minimumHeight(), d.maximumHeight());
        EXPECT_EQ(d.minimumWidth(), 200);
        EXPECT_EQ(d.edString()->objectName(), QStringLiteral("edString"));
        d.reject();
    });
    MyInputBox(QStringLiteral("Rename"), QString(), QString(), nullptr, translate);
    EXPECT_EQ(sections, QStringList({QStringLiteral("RenameForm.Captions")}));
}

// A large font and long translated captions: every text fits, nothing overlaps, the height stays fixed.
TEST(InputDialog, LaysItselfOutFromTheFontAndTheTexts)
{
    auto translate = [](QWidget &form, const QString &) {
        form.findChild<QPushButton *>(QStringLiteral("btOK"))->setText(QStringLiteral("Übernehmen und schließen"));
        form.findChild<QPushButton *>(QStringLiteral("Button7"))->setText(QStringLiteral("Abbrechen ohne zu speichern"));
    };
    // Built directly so the font can be enlarged before show; the sizes checked below come from
    // that font and the translated captions.
    TRenameFrm d(nullptr, translate);
    QFont big = d.font();
    // For example, a 9-point font becomes 24 points.
    big.setPointSize(big.pointSize() * 2 + 6);
    d.setFont(big);
    d.show();
    QApplication::processEvents();
    const QFontMetrics fm(big);
    for (QPushButton *b : {d.btOK(), d.Button7()}) {
        EXPECT_GE(b->width(), fm.horizontalAdvance(b->text())) << qPrintable(b->text());
        EXPECT_GE(b->height(), fm.height());
        EXPECT_TRUE(d.rect().contains(b->geometry())) << qPrintable(b->text());
    }
    EXPECT_GE(d.edString()->height(), fm.height());
    EXPECT_LE(d.edString()->geometry().bottom(), d.btOK()->geometry().top());
    EXPECT_FALSE(d.btOK()->geometry().intersects(d.Button7()->geometry()));
    EXPECT_EQ(d.minimumHeight(), d.maximumHeight());
    // The minimum width fits both buttons side by side.
    EXPECT_GE(d.minimumWidth(), d.btOK()->width() + d.Button7()->width());
}

} // namespace
