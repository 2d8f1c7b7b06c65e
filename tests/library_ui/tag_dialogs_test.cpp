// The tag chip control and the two tag dialogs: adding, renaming, colouring, reordering and removing tags,
// the file written only by OK, and the sizes kept in "windowpos.ini".
#include "media_fixture.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "search_page_util.h"
#include "test_env.h"

#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"
#include "library/tags/ov_taglist.h"
#include "library/ui/frm_tagdelete.h"
#include "library/ui/frm_taglist.h"
#include "library/ui/mz_tags_list.h"
#include "library/ui/tag_row_delegate.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvanta::library;
using orvanta::test::whenModal;

namespace {

// Gives each test its own scratch folder holding a three-tag list file and the window-position
// file.
class TagDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dir = orvanta::test::makeScratchDir(QStringLiteral("tag_dialogs"));
        FN = Dir + QStringLiteral("/tagslist.lst");
        WindowPosIniFileName = Dir + QStringLiteral("/windowpos.ini");
        // Colours are BGR integers, so Rock is red (255), Pop green (65280) and Jazz blue
        // (16711680); lines end in CRLF.
        WriteAll(FN, "[Rock]\r\nColor=255\r\n[Pop]\r\nColor=65280\r\n[Jazz]\r\nColor=16711680\r\n");
    }
    // Clearing the name keeps later tests from writing sizes into this test's folder.
    void TearDown() override { WindowPosIniFileName.clear(); }

    // Reloads from disk, so it shows what the dialog actually saved, not its in-memory rows.
    QStringList Names() const
    {
        QStringList out;
        for (const TOVTrackTag &t : LoadOVTrackTags(FN))
            out << t.Name;
        return out;
    }

    QString Dir, FN;
    TRecordedBoxes Boxes;
};

QStringList rows(const QListWidget &AList)
{
    QStringList out;
    for (int i = 0; i < AList.count(); ++i)
        out << AList.item(i)->text();
    return out;
}

} // namespace

TEST_F(TagDialogs, EditorValidatesNamesAndOnlyOkWritesTheFile)
{
    TTagListEditFrm d(nullptr);
    d.SetTagsFN(FN);
    // Tab-separated names: " rock" still matches Rock despite the blank and letter case, and
    // "none" matches no row.
    d.SetSelectedTags(" rock\tnone");
    d.show();
    ASSERT_EQ(rows(*d.LV), (QStringList{"Rock", "Pop", "Jazz"}));
    EXPECT_EQ(d.LV->item(0)->checkState(), Qt::Checked) << "a blank before rock still checks Rock";
    EXPECT_EQ(d.LV->item(1)->checkState(), Qt::Unchecked);

    // "[Soul]" loses its brackets, "soul" then clashes with Soul ignoring case, "[]" is empty once
    // stripped, and " Pop" keeps its blank.
    const struct { const char *Name; bool Ok; const char *Message; } adds[] = {
        {"[Soul]", true, nullptr},
        {"soul", false, "A tag with this name already exists."},
        {"[]", false, "Tag name can not be empty."},
        {" Pop", true, nullptr}, // not trimmed: another name
    };
    for (const auto &a : adds) {
        // Cleared per case so each message check sees only the boxes from that add.
        Boxes.Texts.clear();
        EXPECT_EQ(d.AddTag(a.Name), a.Ok) << a.Name;
        if (a.Message) {
            EXPECT_EQ(Boxes.Texts, QStringList{a.Message}) << a.Name;
        }
    }
    EXPECT_EQ(rows(*d.LV), (QStringList{"Rock", "Pop", "Jazz", "Soul", " Pop"}));
    // Row 3 is Soul; BGR 0xFF0000 is blue.
    EXPECT_EQ(d.LV->item(3)->data(kTagColorRole).toUInt(), 0xFF0000u) << "new tags are blue";

    // Rename: letter case alone changes nothing; an existing name is refused.
    d.LV->setCurrentRow(0);
    // Both a case-only rename and a clash with Pop return false and leave the row text as it was.
    EXPECT_FALSE(d.RenameSelected("ROCK"));
    EXPECT_EQ(d.LV->item(0)->text(), "Rock");
    EXPECT_FALSE(d.RenameSelected("pop"));
    EXPECT_TRUE(d.RenameSelected("Stone"));
    // Colour of the one selected row through the colour box.
    d.LV->setCurrentRow(1);
    EXPECT_TRUE(d.cbColor->isEnabled());
    const int yellow = d.cbColor->findText("Yellow");
    d.cbColor->setCurrentIndex(yellow);
    // Under Qt, setCurrentIndex does not emit activated, so the signal is sent by hand to run the
    // dialog's colour handler.
    Q_EMIT d.cbColor->activated(yellow);
    // BGR 0x00FFFF is red plus green, which is yellow.
    EXPECT_EQ(d.LV->item(1)->data(kTagColorRole).toUInt(), 0x00FFFFu);
    // Delete with the confirmation.
    d.LV->setCurrentRow(4);
    // Row 4 is " Pop"; the recorded boxes answer the confirmation.
    d.btDelete->click();
    EXPECT_EQ(rows(*d.LV), (QStringList{"Stone", "Pop", "Jazz", "Soul"}));
    // Drag order: the first of three rows onto the third lands after it.
    d.MoveRow(0, 2);
    EXPECT_EQ(rows(*d.LV), (QStringList{"Pop", "Jazz", "Stone", "Soul"}));
    d.MoveRow(3, 0);
    EXPECT_EQ(rows(*d.LV), (QStringList{"Soul", "Pop", "Jazz", "Stone"}));
    orvanta::test::saveScreenshots(d, "tag_list_editor");

    // Cancel: the file is untouched.
    const QByteArray before = ReadAll(FN);
    // The size is set before Cancel to show that closing without OK still stores 300×360 under
    // Tags.Add.
    d.resize(300, 360);
    d.btCancel->click();
    EXPECT_EQ(ReadAll(FN), before);
    orvanta::IniFile pos;
    ASSERT_TRUE(pos.load(WindowPosIniFileName));
    EXPECT_EQ(pos.readInt64("Tags.Add", "W", 0), 300);
    EXPECT_EQ(pos.readInt64("Tags.Add", "H", 0), 360);
}

TEST_F(TagDialogs, OkRewritesTheFileAndDoubleClickChecksAndCloses)
{
    TTagListEditFrm d(nullptr);
    d.SetTagsFN(FN);
    d.show();
    // The scratch window-position file holds no Tags.Add entry yet, so the default 254×320
    // applies, grown to the minimum size if needed.
    EXPECT_EQ(d.size(), QSize(254, 320).expandedTo(d.minimumSize())) << "no stored size yet";
    d.AddTag("Blues");
    // Blues, added at row 3, moves to the top, giving Blues, Rock, Pop, Jazz; row 2 is then Pop
    // and row 3 is Jazz.
    d.MoveRow(3, 0);
    d.LV->item(2)->setCheckState(Qt::Checked); // Pop
    // The double-click checks Jazz and accepts the dialog; the selection is listed in row order,
    // "Pop\tJazz".
    Q_EMIT d.LV->itemDoubleClicked(d.LV->item(3));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Names(), (QStringList{"Blues", "Rock", "Pop", "Jazz"}));
    EXPECT_EQ(d.SelectedTags(), "Pop\tJazz");

    // A damaged file: what loads is shown, and the operator is told what was skipped.
    WriteAll(FN, "[A]\r\nColor=x\r\n[a]\r\nColor=1\r\n[B]\r\nColor=2\r\n");
    Boxes.Texts.clear();
    TTagListEditFrm again(nullptr);
    again.SetTagsFN(FN);
    again.show();
    EXPECT_EQ(rows(*again.LV), (QStringList{"A", "B"}));
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].contains("twice") && Boxes.Texts[0].contains("invalid colour"));
    again.reject();

    TTagListEditFrm none(nullptr);
    // With no tag file name set, loading throws.
    EXPECT_THROW(none.LoadTagList(), std::runtime_error);
}

TEST_F(TagDialogs, ChipControlMergesSortsAndRemoves)
{
    TTagsList tags;
    // An empty file name is refused before anything is loaded.
    EXPECT_THROW(tags.SetTagsFN(QString()), std::runtime_error);
    tags.SetTagsFN(FN);
    tags.resize(260, 21);
    tags.SetTagsString("b\tA");
    EXPECT_EQ(tags.TagsString(), "b\tA") << "setting does not sort";
    // Both the empty part and the blank-only part are dropped.
    tags.SetTagsString("x\t \tRock\t");
    EXPECT_EQ(tags.TagsString(), "x\tRock") << "blank parts are dropped";

    // Without replace: the editor's choice merged with the current tags, sorted ignoring case.
    tags.SetTagsString("b\tC");
    // Set up before the click that opens the editor; the lambda acts as the user inside it.
    whenModal<TTagListEditFrm>([](TTagListEditFrm &d) {
        d.AddTag("a");
        d.AddTag("c");
        // Rows 3 and 4 are the newly added "a" and "c", after the file's three tags.
        d.LV->item(3)->setCheckState(Qt::Checked);
        d.LV->item(4)->setCheckState(Qt::Checked);
        d.btOK->click();
    });
    int changed = 0, added = 0;
    // Connected after the SetTagsString calls, so the counters see only the button-driven changes.
    QObject::connect(&tags, &TTagsList::TagsChanged, [&] { ++changed; });
    QObject::connect(&tags, &TTagsList::AddButtonClicked, [&] { ++added; });
    tags.AddButton()->click();
    // The current "b" and "C" merge with the checked "a" and "c": C is replaced by c, and the
    // result is sorted ignoring case.
    EXPECT_EQ(tags.TagsString(), "a\tb\tc") << "the editor's letter case wins";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(added, 1);

    // Cancel: nothing changes, the add event still comes.
    whenModal<TTagListEditFrm>([](TTagListEditFrm &d) { d.btCancel->click(); });
    tags.AddButton()->click();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(added, 2);

    // Delete dialog: two selected rows leave the control.
    tags.SetTagsString("Rock\tPop\tJazz");
    // The delete dialog lists the control's current tags with their file colours, so Rock carries
    // 255.
    whenModal<TTagDeleteFrm>([](TTagDeleteFrm &d) {
        EXPECT_EQ(rows(*d.LV), (QStringList{"Rock", "Pop", "Jazz"}));
        EXPECT_EQ(d.LV->item(0)->data(kTagColorRole).toUInt(), 255u);
        d.LV->item(0)->setSelected(true);
        d.LV->item(2)->setSelected(true);
        d.btOK->click();
    });
    tags.DelButton()->click();
    EXPECT_EQ(tags.TagsString(), "Pop");
    EXPECT_EQ(changed, 2);

    // Buttons hidden by ShowButtons(false) come back on a click, but the delete button stays
    // hidden because of SetHideDelButton.
    tags.SetHideDelButton(true);
    tags.ShowButtons(false);
    EXPECT_TRUE(tags.AddButton()->isHidden());
    QTest::mouseClick(&tags, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(tags.AddButton()->isHidden());
    EXPECT_TRUE(tags.DelButton()->isHidden());
}

TEST_F(TagDialogs, Screenshots)
{
    TTagsList tags;
    tags.SetTagsFN(FN);
    tags.SetColor(0xF8F8F8);
    tags.SetFrameColor(0x808080);
    tags.resize(220, 21);
    tags.SetTagsString("Rock\tPop\tJazz\tUnknown\tMore\tAnd more");
    const QList<QImage> shots = orvanta::test::saveScreenshots(tags, "tags_chip_control");
    ASSERT_EQ(shots.size(), 2);
    // The first chip carries Rock's colour (red, BGR 255).
    const QImage &one = shots[0];
    // Pixel (6,10) lies inside the first chip; the alpha channel is masked off before comparing.
    EXPECT_EQ(one.pixelColor(6, 10).rgb() & 0xFFFFFF, QColor(255, 0, 0).rgb() & 0xFFFFFF);

    TTagDeleteFrm d(nullptr);
    d.SetTags({"Rock", "Pop", "Unknown"});
    // Colours come from the tag file; "Unknown" has no entry there.
    d.SetTagColors(TTagColors(LoadOVTrackTags(FN)));
    d.show();
    d.LV->item(1)->setSelected(true);
    orvanta::test::saveScreenshots(d, "tag_delete_dialog");
    // Resized before reject so the stored width under Tags.Delete can be checked as 230.
    d.resize(230, 260);
    d.reject();
    orvanta::IniFile pos;
    ASSERT_TRUE(pos.load(WindowPosIniFileName));
    EXPECT_EQ(pos.readInt64("Tags.Delete", "W", 0), 230);
}
