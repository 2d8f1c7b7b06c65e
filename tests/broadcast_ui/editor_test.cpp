/*
 * Drives the output editor TEncoderEditFrm and the custom encoders dialog through their own
 * widgets and slots. Editor() attaches the settings and an index, then calls FormShow. The tests
 * fill in fields and call Button1Click, which stores the result in the settings' BOutputs. An
 * index of -1 adds a new output. TBoxes records each message box's text and caption, and its
 * Answer sets the reply. The tests also cover settings file permissions and a run against
 * icecast2, ending on the statistics page.
 */
#include "ui_test_util.h"

#include "bo_test_env.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/stats/broadcast_stats.h"
#include "broadcast/ui/fr_stats.h"
#include "broadcast/ui/frm_customencoders.h"
#include "broadcast/ui/frm_encoderedit.h"
#include "controls/mz_accessible_controls.h"
#include "core/settings/com_playerini.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "stream_test_server.h"
#include "test_env.h"
#include "wait.h"
#include "require_service.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using butest::TBoxes;
using namespace orvanta;

namespace {

std::unique_ptr<TEncoderEditFrm> Editor(TBroadcastSettings &ASettings, int AIdx)
{
    // Settings and Idx are assigned before FormShow, which is the last step before the form is
    // handed out.
    auto e = std::make_unique<TEncoderEditFrm>();
    e->BroadcastSettings = &ASettings;
    e->Idx = AIdx;
    e->FormShow();
    return e;
}

TEST(EncoderEditor, NewOutputKeepsDesignValuesAndMasksPasswords)
{
    TBroadcastSettings s;
    auto e = Editor(s, -1);
    EXPECT_EQ(e->cbFormat->currentText(), QStringLiteral("MP3"));
    EXPECT_EQ(e->cb_Bitrate->currentText(), QStringLiteral("128"));
    EXPECT_EQ(e->cbSampleFreq->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(e->cbChans->currentText(), QStringLiteral("stereo"));
    EXPECT_TRUE(e->rbStatsFromServer->isChecked());
    EXPECT_FALSE(e->edRelayServerAddress->isEnabled());
    EXPECT_TRUE(e->chStatsSSL->isEnabled());
    EXPECT_EQ(e->ed_Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e->ed_adminpass->echoMode(), QLineEdit::Password);
    // Following the "show" link switches the source password field to plain text.
    Q_EMIT e->lbShowPassword->linkActivated(QStringLiteral("show"));
    EXPECT_EQ(e->ed_Password->echoMode(), QLineEdit::Normal);
    e->rbStatsFromRelay->setChecked(true);
    EXPECT_TRUE(e->edRelayServerAddress->isEnabled());
    e->cbRelayServerType->setCurrentIndex(1);
    EXPECT_EQ(e->lbRelayMount->text(), QStringLiteral("Mount Point"));
    EXPECT_TRUE(e->lbRelayMount->font().bold());
    e->ed_server->setText(QStringLiteral("h:8000/live"));
    e->ed_Password->setText(QStringLiteral("secret"));
    e->edRelayServerAddress->setText(QStringLiteral(" stats.example.org "));
    // The spaces are trimmed and the two fields are joined, which gives "stats.example.org:8443"
    // below.
    e->edRelayPort->setText(QStringLiteral(" 8443 "));
    e->Button1Click();
    ASSERT_EQ(s.BOutputs->Count(), 1);
    const TBroadcastOutput *o = s.BOutputs->Items(0);
    // A new output is saved disabled, with a 4-character EncoderID and a 5000 ms reconnect time.
    EXPECT_FALSE(o->bEnabled);
    EXPECT_EQ(o->EncoderID.size(), 4);
    EXPECT_EQ(o->sServer, QStringLiteral("h:8000/live"));
    EXPECT_EQ(o->sPassword, QStringLiteral("secret"));
    EXPECT_EQ(o->sRelayAddress, QStringLiteral("stats.example.org:8443"));
    EXPECT_EQ(o->iRelayType, 1);
    EXPECT_TRUE(o->bUseRelay);
    EXPECT_EQ(o->ReconnectMS, 5000);
    orvanta::test::saveScreenshots(*e, QStringLiteral("encoder_editor"));
}

TEST(EncoderEditor, FormatsBitratesAndWindowsMedia)
{
    TBroadcastSettings s;
    for (const char *n : {"First", "Second"})
        s.CustomEncoders->Add()->Name = QLatin1String(n);
    TBroadcastOutput *o = s.BOutputs->Add();
    o->iBitrate = 100;
    // fmtCustom + 1 picks the second custom encoder, "Second". A bitrate of 100 is not in the
    // list, so no bitrate item is selected.
    o->iFormat = fmtCustom + 1;
    o->sServer = QStringLiteral("h:8000");
    auto e = Editor(s, 0);
    EXPECT_EQ(e->cb_Bitrate->currentIndex(), -1);
    EXPECT_EQ(e->cbFormat->currentText(), QStringLiteral("Second"));
    // 8 entries = six built-in formats plus the two custom encoders.
    EXPECT_EQ(e->cbFormat->count(), 8);
    // A WMA server address forces the WMA format, disables the format choice, and adds a ninth WMA
    // entry.
    e->ed_server->setText(QStringLiteral("WMA=8080;5"));
    EXPECT_EQ(e->cbFormat->currentText(), QStringLiteral("WMA"));
    EXPECT_FALSE(e->cbFormat->isEnabled());
    EXPECT_EQ(e->cbFormat->count(), 9);
    e->Button1Click();
    EXPECT_EQ(o->iFormat, fmtWMA);
    // The bitrate of 100 that was not in the list is saved as 128 here.
    EXPECT_EQ(o->iBitrate, 128);

    o->iFormat = fmtCustom + 1;
    auto again = Editor(s, 0);
    // The stored format is custom again, but the server is still a WMA address, so the editor
    // shows WMA.
    EXPECT_EQ(again->cbFormat->currentText(), QStringLiteral("WMA"));
    again->ed_server->setText(QStringLiteral("h:8000"));
    // A non-WMA server enables the format choice again and brings back the stored format,
    // "Second".
    EXPECT_TRUE(again->cbFormat->isEnabled());
    EXPECT_EQ(again->cbFormat->currentText(), QStringLiteral("Second"));
    again->SelectFormat(fmtFLAC);
    EXPECT_FALSE(again->cb_Bitrate->isEnabled());
    again->SelectFormat(fmtCustom + 1);
    EXPECT_TRUE(again->cb_Bitrate->isEnabled());
    again->Button1Click();
    EXPECT_EQ(o->iFormat, fmtCustom + 1);
}

// The reconnect question: asked for a running output whose connection changed, not for a display name or
// reconnect time alone; the answer No leaves the output alone.
TEST(EncoderEditor, AsksToReconnectOnlyForConnectionChanges)
{
    TBoxes boxes;
    TBroadcastSettings s;
    s.bEnableBroadcast = true;
    TBroadcastOutput *o = s.BOutputs->Add();
    o->bEnabled = true;
    o->hEncoder = 4242; // stands for a running encoder; never touched with the answer No
    o->sServer = QStringLiteral("h:8000");
    {
        auto e = Editor(s, 0);
        e->edDisplayName->setText(QStringLiteral("Main"));
        e->nbAutoReconnect->setValue(30);
        e->chDoNotSendMetadata->setChecked(true);
        e->rbStatsFromRelay->setChecked(true);
        // A display name, the reconnect time, the metadata flag and the statistics source all
        // leave EncoderChanged false, so saving asks nothing.
        EXPECT_FALSE(e->EncoderChanged());
        e->Button1Click();
        EXPECT_TRUE(boxes.Texts.isEmpty());
        // 30 seconds are stored as 30000 ms.
        EXPECT_EQ(o->ReconnectMS, 30000);
        EXPECT_EQ(o->sDisplayName, QStringLiteral("Main"));
    }
    // Each of these four changes is made in a fresh editor and must trigger the question.
    for (auto change : std::vector<std::function<void(TEncoderEditFrm &)>>{
             [](TEncoderEditFrm &e) { e.ed_Password->setText("x"); },
             [](TEncoderEditFrm &e) { e.ed_genre->setText("Jazz"); },
             [](TEncoderEditFrm &e) { e.cbSampleFreq->setCurrentIndex(0); },
             [](TEncoderEditFrm &e) { e.cbMetaEnc->setCurrentIndex(2); }}) {
        auto e = Editor(s, 0);
        // The question's text is taken from sConfirm, and the caption is "Settings changed".
        e->sConfirm->setText(QStringLiteral("Reconnect now?"));
        change(*e);
        e->Button1Click();
        ASSERT_FALSE(boxes.Texts.isEmpty());
        EXPECT_EQ(boxes.Texts.last(), QStringLiteral("Reconnect now?"));
        EXPECT_EQ(boxes.Captions.last(), QStringLiteral("Settings changed"));
    }
    // Four boxes in all: one per change, and none from the first editor.
    EXPECT_EQ(boxes.Texts.size(), 4);
    o->hEncoder = 0;
}

TEST(EncoderEditor, PasswordsStayInTheOwnerOnlySettingsFile)
{
    TPlayerIni ini;
    // TPlayerIni is passed where Editor expects broadcast settings, so the new output lands in the
    // player settings that are saved below.
    auto e = Editor(ini, -1);
    e->ed_server->setText(QStringLiteral("h:8000/live"));
    e->ed_Password->setText(QStringLiteral("source:cast-secret"));
    e->ed_adminpass->setText(QStringLiteral("admin:stats-secret"));
    e->Button1Click();
    const QString file = orvanta::test::makeScratchDir(QStringLiteral("ownerini")) + QStringLiteral("/player.ini");
    ASSERT_TRUE(ini.Save(file));
    // The saved file must grant no read or write permission to the group or to others.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    TPlayerIni back;
    back.Read(file);
    ASSERT_EQ(back.BOutputs->Count(), 1);
    EXPECT_EQ(back.BOutputs->Items(0)->sPassword, QStringLiteral("source:cast-secret"));
    EXPECT_EQ(back.BOutputs->Items(0)->sAdminPassword, QStringLiteral("admin:stats-secret"));
}

TEST(CustomEncoders, AddEditDeleteAndRenumber)
{
    TBoxes boxes;
    // IDYES answers the delete question below with yes.
    boxes.Answer = IDYES;
    TBroadcastSettings s;
    for (const char *n : {"A", "B"})
        s.CustomEncoders->Add()->Name = QLatin1String(n);
    TCustomEncodersFrm d(&s);
    EXPECT_EQ(d.ListBox1->count(), 2);
    EXPECT_FALSE(d.edName->isEnabled());
    // The new encoder is named from the count after adding: the third becomes "ENC3".
    d.AddClick();
    EXPECT_EQ(s.CustomEncoders->Items(2)->Name, QStringLiteral("ENC3"));
    EXPECT_EQ(d.ListBox1->item(2)->text(), QStringLiteral("ENC3"));
    d.ListBox1->setCurrentRow(2);
    // Selecting a row enables the name field and loads that encoder's name.
    EXPECT_TRUE(d.edName->isEnabled());
    EXPECT_EQ(d.edName->text(), QStringLiteral("ENC3"));
    d.edName->setFocus();
    d.edName->selectAll();
    QTest::keyClicks(d.edName, QStringLiteral("Opus low"));
    // Typing writes straight into the settings and the list, without a save step.
    EXPECT_EQ(s.CustomEncoders->Items(2)->Name, QStringLiteral("Opus low"));
    EXPECT_EQ(d.ListBox1->item(2)->text(), QStringLiteral("Opus low"));
    d.edCommandLine->setFocus();
    QTest::keyClicks(d.edCommandLine, QStringLiteral("opusenc --raw - -"));
    EXPECT_EQ(s.CustomEncoders->Items(2)->CommandLine, QStringLiteral("opusenc --raw - -"));
    orvanta::test::saveScreenshots(d, QStringLiteral("custom_encoders"));

    // Custom encoders are formats 7 and up in the editor.
    {
        auto e = Editor(s, -1);
        EXPECT_EQ(e->cbFormat->itemText(8), QStringLiteral("Opus low"));
        e->SelectFormat(fmtCustom + 2);
        e->Button1Click();
        // The combo index is the format minus one: fmtCustom + 2, shown at index 8, is saved as 9.
        EXPECT_EQ(s.BOutputs->Items(0)->iFormat, 9);
    }
    for (int f : {7, 8, 2})
        s.BOutputs->Add()->iFormat = f;
    d.ListBox1->setCurrentRow(0);
    d.DeleteClick();
    EXPECT_EQ(boxes.Texts.last(), QStringLiteral("Are you sure?"));
    EXPECT_EQ(boxes.Captions.last(), QStringLiteral("Delete"));
    ASSERT_EQ(s.CustomEncoders->Count(), 2);
    std::vector<int> formats;
    for (int i = 0; i < s.BOutputs->Count(); ++i)
        formats.push_back(s.BOutputs->Items(i)->iFormat);
    // Deleting the first custom encoder (format 7) renumbers the outputs: the output that used it
    // drops to 0, later custom formats shift down by one (9→8, 8→7), and the built-in format 2
    // stays.
    EXPECT_EQ(formats, (std::vector<int>{8, 0, 7, 2}));
    EXPECT_EQ(d.ListBox1->count(), 2);
    EXPECT_EQ(d.ListBox1->currentRow(), -1);
}

// End to end: the editor makes an output that connects to icecast2, and its listeners appear on the
// statistics page.
TEST(EncoderEditorIcecast, OutputConnectsAndItsListenersShow)
{
    streamtest::IcecastServer icecast;
    ORVANTA_REQUIRE_SERVICE(icecast.start(), icecast.error());
    botest::World w(QStringLiteral("editor_e2e"));
    auto e = Editor(w.Settings, -1);
    e->ed_server->setText(QStringLiteral("127.0.0.1:%1/editor").arg(icecast.port()));
    e->ed_Password->setText(QStringLiteral("srcpass"));
    e->cb_Bitrate->setCurrentIndex(e->cb_Bitrate->findText(QStringLiteral("64")));
    e->edDisplayName->setText(QStringLiteral("Editor stream"));
    e->Button1Click();
    {
        BroadcastLocker lock;
        // The editor saves the output disabled, so it is enabled here, under the lock, before its
        // encoder starts.
        w.Settings.BOutputs->Items(0)->bEnabled = true;
    }
    StartEncoder(0);
    ASSERT_TRUE(w.WaitConnected(1, 15000)) << w.Log.All().join('\n').toStdString();
    ASSERT_TRUE(icecast.waitMount("/editor", 10000));
    // A tone is played so the mount carries audio while the listeners are connected.
    w.Prog->Play(botest::ToneFile(450, 30));
    std::vector<std::unique_ptr<QProcess>> listeners;
    for (int i = 0; i < 2; ++i) {
        listeners.push_back(std::make_unique<QProcess>());
        // Two curl listeners stay on /editor until they are killed at the end.
        listeners.back()->start(QStringLiteral("curl"), {"-s", "-o", "/dev/null", QString::fromStdString(icecast.mountUrl("/editor"))});
    }
    stats::TStatsReaderOptions opt;
    opt.IntervalMs = 500;
    StartStatsReader(&w.Settings, opt);
    TStatsFr page(&w.Settings, nullptr, nullptr);
    page.resize(700, 450);
    page.Init();
    // Reads one column of the first row, or an empty string while the page has no row yet.
    const auto cell = [&](int c) { return page.ListView1->topLevelItem(0) ? page.ListView1->topLevelItem(0)->text(c) : QString(); };
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return cell(3) == QLatin1String("2"); }, 15000)) << cell(3).toStdString();
    EXPECT_EQ(cell(1), QStringLiteral("1. Editor stream"));
    EXPECT_EQ(cell(2), QStringLiteral("active"));
    EXPECT_EQ(cell(4), QStringLiteral("2"));
    // Column 5 holds two locale-formatted byte counts separated by " / ". The second must be above
    // 0 and no larger than the first.
    const QStringList data = cell(5).split(QStringLiteral(" / "));
    ASSERT_EQ(data.size(), 2) << cell(5).toStdString();
    const qulonglong encoded = QLocale().toULongLong(data[0]), sent = QLocale().toULongLong(data[1]);
    EXPECT_GT(sent, 0u) << cell(5).toStdString();
    EXPECT_LE(sent, encoded) << cell(5).toStdString();
    // Label2 ends with the station total: two spaces, then 2.
    EXPECT_TRUE(page.Label2->text().endsWith(QLatin1String("  2"))) << page.Label2->text().toStdString();
    orvanta::test::saveScreenshots(page, QStringLiteral("stats_page_live"));
    StopStatsReader();
    for (auto &p : listeners)
        p->kill(), p->waitForFinished(3000);
    StopEncoder(0);
}

} // namespace
