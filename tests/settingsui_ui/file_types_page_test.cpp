// The settings dialog's File Types page offscreen: loading leaves the types untouched, add names the new
// type by the count, the colour menu and dialog store none for the playlist's own colours, the title
// choice, delete asks first, a drag reorders the types, a blank identifier at OK selects its row. The
// General page shows a stored priority above the range as High. Grabs of the page.

#include "core/settings/com_filetypes.h"
#include "core/settings/com_lang.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "settingsui/filetypes/file_type_editor.h"
#include "settingsui/ui/frm_settings.h"
#include "sub_dialogs_util.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// The playlist's own font and background colours, stored in the profile by SetUp. A type whose
// picked colour equals one of them stores clNone instead; for example, picking QColor(0x20, 0x20,
// 0x20) gives 0x202020, which is kFont.
constexpr TColor kFont = 0x202020;
constexpr TColor kBack = 0xF0F0F0;

// Flattens every meta-object property of every type into lines of the form index.name=value,
// joined by newlines. Two snapshots therefore compare equal only if no property of any type
// changed, as far as QVariant::toString shows it.
QString serialised(const TFileTypesArray &ATypes)
{
    QStringList lines;
    for (int i = 0; i < ATypes.Count(); ++i) {
        const TPlFileType *t = ATypes.Items(i);
        for (int p = 0; p < t->metaObject()->propertyCount(); ++p)
            lines << QStringLiteral("%1.%2=%3").arg(i).arg(QLatin1String(t->metaObject()->property(p).name()),
                                                          t->metaObject()->property(p).read(t).toString());
    }
    return lines.join(QLatin1Char('\n'));
}

class FileTypesPageTest : public sdtest::SubDialogFixture
{
protected:
    // Leaves the profile with a fixed set of default types, gives the third one an amplification
    // of 5 for the spin box check, sets the playlist colours and opens page 1 by a real click on
    // the tree's second top-level item. The assertions below show seven types, with the list
    // starting at type 2, so list row r stands for Items(r + 2).
    void SetUp() override
    {
        SubDialogFixture::SetUp();
        while (Prof.FileTypes->Count() > 0)
            Prof.FileTypes->Delete(0);
        AppendDefaultFileTypes(*Prof.FileTypes, 0, 6);
        Prof.FileTypes->Items(2)->Amp = 5;
        Prof.MainFont->Color = kFont;
        Prof.PlaylistBg = kBack;
        Dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
        auto *tree = Dlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
        List = Dlg.findChild<QListWidget *>(QStringLiteral("ListView1"));
    }
    template <typename T>
    T *child(const char *AName)
    {
        return Dlg.findChild<T *>(QString::fromLatin1(AName));
    }
    // Picks AColor in the colour dialog opened from the sample's menu entry AEntry.
    void pickSampleColor(const char *AEntry, const QColor &AColor)
    {
        // Clicks the sample to open its colour menu and waits up to 2 s for the menu to show. The
        // colour dialog handler is armed before the entry is clicked, because that click runs the
        // dialog modally and returns only after the handler has set AColor and accepted it.
        auto *sample = child<QLabel>("Panel1");
        QTest::mouseClick(sample, Qt::LeftButton, {}, sample->rect().center());
        auto *menu = child<QMenu>("pmFTColors");
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return menu->isVisible(); }, 2000));
        QAction *entry = menu->findChild<QAction *>(QString::fromLatin1(AEntry));
        orvanta::test::whenModal<QColorDialog>([AColor](QColorDialog &ADialog) {
            ADialog.setCurrentColor(AColor);
            ADialog.accept();
        });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    TfrmSettings Dlg;
    QListWidget *List = nullptr;
};

} // namespace

TEST_F(FileTypesPageTest, LoadingAddingColoursTitleAndDelete)
{
    EXPECT_EQ(Dlg.CurrentPage(), 1);
    ASSERT_EQ(List->count(), 5);
    EXPECT_EQ(List->currentRow(), 0);
    EXPECT_EQ(child<QLineEdit>("ed_Name")->text(), Prof.FileTypes->Items(2)->Name);
    EXPECT_EQ(child<QSpinBox>("tb_adamp")->text(), QStringLiteral("+5 dB"));
    // Walking the rows only loads them.
    const QString before = serialised(*Prof.FileTypes);
    // Selecting rows 1 to 4 in turn must leave every property as it was; the name field then shows
    // the last row's type, Items(6).
    for (int row = 1; row < List->count(); ++row)
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(row)).center());
    EXPECT_EQ(serialised(*Prof.FileTypes), before);
    EXPECT_EQ(child<QLineEdit>("ed_Name")->text(), Prof.FileTypes->Items(6)->Name);

    // Adding takes the count from 7 to 8 and names the new type after that count, Type 8 with
    // identifier :FType08. Since rows start at type 2, it appears and is selected at row 5.
    QTest::mouseClick(child<QPushButton>("BitBtn8"), Qt::LeftButton);
    ASSERT_EQ(Prof.FileTypes->Count(), 8);
    TPlFileType *added = Prof.FileTypes->Items(7);
    EXPECT_EQ(added->Name, QStringLiteral("Type 8"));
    EXPECT_EQ(added->Id, QStringLiteral(":FType08"));
    EXPECT_EQ(List->currentRow(), 5);
    auto *name = child<QLineEdit>("ed_Name");
    // Typing at the end of the name writes through to the type and to the list item at once, with
    // no separate apply step.
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" X"));
    EXPECT_EQ(added->Name, QStringLiteral("Type 8 X"));
    EXPECT_EQ(List->item(5)->text(), QStringLiteral("Type 8 X"));

    // A colour of its own is stored; the playlist's own colour stores none.
    pickSampleColor("Changefontcolor1", QColor(0xFF, 0, 0));
    // The stored TColor keeps red in the low byte: red QColor(0xFF, 0, 0) is stored as 0x0000FF,
    // while green 0x80 stays 0x008000.
    EXPECT_EQ(added->Color, 0x0000FF);
    pickSampleColor("Changebackcolor1", QColor(0, 0x80, 0));
    EXPECT_EQ(added->BackColor, 0x008000);
    EXPECT_EQ(List->item(5)->background().color(), QColor(0, 0x80, 0));
    // Picking colours keeps the profile's custom colour list the same length as the colour
    // dialog's custom slots.
    EXPECT_EQ(Prof.CustomColors.size(), QColorDialog::customCount());
    // Picking the playlist's own font colour stores clNone; Button8 then does the same for the
    // background.
    pickSampleColor("Changefontcolor1", QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(added->Color, clNone);
    QTest::mouseClick(child<QPushButton>("Button8"), Qt::LeftButton);
    EXPECT_EQ(added->BackColor, clNone);

    // The custom title enables the format field. Choosing no title sets DoNotSendTitle, clears
    // CustomTitleFormat and disables the field again.
    child<QComboBox>("cbFTTitle")->setCurrentIndex(ftCustomTitle);
    EXPECT_TRUE(child<QLineEdit>("edFTTitleFormat")->isEnabled());
    child<QComboBox>("cbFTTitle")->setCurrentIndex(ftNoTitle);
    EXPECT_TRUE(added->DoNotSendTitle);
    EXPECT_FALSE(added->CustomTitleFormat);
    EXPECT_FALSE(child<QLineEdit>("edFTTitleFormat")->isEnabled());
    // A visible background is set so that the screenshot shows the list colouring.
    pickSampleColor("Changebackcolor1", QColor(0xFF, 0xE0, 0x80));
    orvanta::test::saveScreenshots(Dlg, QStringLiteral("settings_file_types"));

    // Delete asks first; No keeps the type.
    const QString third = Prof.FileTypes->Items(4)->Name;
    // Type 4 sits at row 2; deleting row 1, which is Items(3), must move it up to index 3. The
    // first click answers No and keeps the type, the second answers Yes, and both ask with the
    // same text under the Delete caption.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(1)).center());
    for (int answer : {orvanta::IDNO, orvanta::IDYES}) {
        Boxes.Answer = answer;
        QTest::mouseClick(child<QPushButton>("BitBtn9"), Qt::LeftButton);
    }
    EXPECT_EQ(Boxes.Texts, QStringList({LangStrings[31], LangStrings[31]}));
    EXPECT_EQ(Boxes.Captions.last(), QStringLiteral("Delete"));
    ASSERT_EQ(Prof.FileTypes->Count(), 7);
    EXPECT_EQ(Prof.FileTypes->Items(3)->Name, third);
    EXPECT_EQ(List->count(), 5);

    // Cancel keeps what the page changed.
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    // The page edits the profile's types directly, so Cancel leaves seven types including the
    // renamed one, now at index 6 after the deletion.
    EXPECT_EQ(Prof.FileTypes->Count(), 7);
    EXPECT_EQ(Prof.FileTypes->Items(6)->Name, QStringLiteral("Type 8 X"));
}

TEST_F(FileTypesPageTest, ADragReordersTheTypes)
{
    // Moving model row 0 to destination 3 places it after row 2, as a drop would. The profile
    // follows within 2 s: type 2 ends at index 4, type 3 moves up to index 2, and the selection
    // stays on the moved row.
    const QString first = Prof.FileTypes->Items(2)->Name, second = Prof.FileTypes->Items(3)->Name;
    // What a drop of row 0 below row 2 does to the list's model.
    ASSERT_TRUE(List->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Prof.FileTypes->Items(4)->Name == first; }, 2000));
    EXPECT_EQ(Prof.FileTypes->Items(2)->Name, second);
    EXPECT_EQ(List->item(2)->text(), first);
    EXPECT_EQ(List->currentRow(), 2);
}

TEST_F(FileTypesPageTest, ABlankIdentifierAtOkSelectsItsRow)
{
    // Type 5 is shown at row 3, and its identifier holds only spaces. The dialog is switched to
    // page 0 first, so OK has to bring the File Types page back itself.
    Prof.FileTypes->Items(5)->Id = QStringLiteral("  ");
    auto *tree = Dlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts, QStringList{LangStrings[48]});
    EXPECT_EQ(Dlg.CurrentPage(), 1);
    EXPECT_EQ(List->currentRow(), 3);
    EXPECT_TRUE(child<QLineEdit>("ed_ID")->hasFocus());
    // Typed in, OK goes through.
    QTest::keyClicks(child<QLineEdit>("ed_ID"), QStringLiteral(":Jingle"));
    // The typed text was appended to the two spaces, and the stored identifier keeps them: only an
    // all-blank identifier is refused.
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(Dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Prof.FileTypes->Items(5)->Id, QStringLiteral("  :Jingle"));
}

// SystemIni points at a local instance for as long as the dialog runs and is reset before that
// instance goes out of scope; a stored priority of 5 is shown as High.
TEST(SettingsGeneralPage, AStoredPriorityAboveTheRangeShowsHigh)
{
    sdtest::TBoxes boxes;
    TSystemIni sys;
    SystemIni = &sys;
    sys.SetPriority(5);
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.findChild<QComboBox *>(QStringLiteral("cbPriority"))->currentText(), QStringLiteral("High"));
    SystemIni = nullptr;
}
