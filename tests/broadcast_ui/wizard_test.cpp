/*
 * Tests for the encoder wizard dialog, driven against a real editor form. Open builds an editor
 * holding a server text and a password text, then a wizard bound to it through Ref_E. The wizard's
 * Button2Click moves forward or finishes, and Button1Click moves back. Each test checks how the
 * wizard prefills its pages from the editor's texts, which page each kind of server leads to, and
 * what server and password texts it writes back on finish. The cloud tests point the cloud
 * settings at a local HTTPS server and check the requests it receives and the message boxes
 * recorded by TBoxes, which answer every box "No".
 */
#include "https_test_server.h"
#include "ui_test_util.h"
#include "qstring_print.h"

#include "broadcast/ui/frm_encoderedit.h"
#include "broadcast/ui/frm_encoderwizard.h"
#include "broadcast/wizard/cloud_lookup.h"
#include "core/settings/basetype_settings.h"
#include "screenshots.h"
#include "stream_test_server.h"
#include "controls/mz_accessible_controls.h"
#include "wait.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

using butest::TBoxes;

namespace {

// Members are destroyed in reverse order, so Wizard goes before Editor and never outlives the raw
// Ref_E pointer it holds.
struct TWizardRun {
    std::unique_ptr<TEncoderEditFrm> Editor;
    std::unique_ptr<TEncoderWizardFrm> Wizard;
};

// The editor is shown and given its texts, and Ref_E is set, before the wizard's FormShow; the
// prefill test expects the wizard fields to reflect the editor texts as soon as Open returns.
TWizardRun Open(const QString &AServer, const QString &APassword)
{
    TWizardRun r;
    r.Editor = std::make_unique<TEncoderEditFrm>();
    r.Editor->FormShow();
    r.Editor->ed_server->setText(AServer);
    r.Editor->ed_Password->setText(APassword);
    r.Wizard = std::make_unique<TEncoderWizardFrm>();
    r.Wizard->Ref_E = r.Editor.get();
    r.Wizard->FormShow();
    return r;
}

// Four starting texts: an empty one gives Shoutcast 1 on port 8000 with Next enabled and Back
// disabled; the other three select built-in, WMA and Icecast from the server text alone.
TEST(EncoderWizard, PrefillsFromTheEditor)
{
    {
        auto r = Open(QString(), QString());
        EXPECT_TRUE(r.Wizard->rbShoutcast1->isChecked());
        EXPECT_EQ(r.Wizard->udPort->value(), 8000);
        EXPECT_EQ(r.Wizard->edAddress->text(), QString());
        EXPECT_TRUE(r.Wizard->Button2->isEnabled());
        EXPECT_FALSE(r.Wizard->Button1->isEnabled());
        orvanta::test::saveScreenshots(*r.Wizard, QStringLiteral("encoder_wizard_start"));
    }
    {
        auto r = Open(QStringLiteral("[IA]:8000:50"), QString());
        EXPECT_TRUE(r.Wizard->rbInternal->isChecked());
        EXPECT_EQ(r.Wizard->udIntPort->value(), 8000);
        EXPECT_EQ(r.Wizard->udMaxListeners->value(), 50);
        r.Wizard->Button2Click();
        // From the built-in kind one Next reaches page 2, which is already the last, so the button
        // reads Finish.
        EXPECT_EQ(r.Wizard->PageControl1->currentIndex(), 2);
        EXPECT_EQ(r.Wizard->Button2->text(), QStringLiteral("Finish"));
        // With max listeners at 0 the written text stops at the port: "[IA]:8000" rather than
        // "[IA]:8000:0".
        r.Wizard->udMaxListeners->setValue(0);
        r.Wizard->Button2Click();
        EXPECT_EQ(r.Editor->ed_server->text(), QStringLiteral("[IA]:8000"));
        EXPECT_EQ(r.Wizard->result(), QDialog::Accepted);
    }
    {
        // The "WMA=" prefix is dropped and the text after the last slash, "point", becomes the
        // point; the rest, "media.example.com:8080/a/b", stays in the server field. The password
        // "u:p" is split at the colon, giving user "u".
        auto r = Open(QStringLiteral("WMA=media.example.com:8080/a/b/point"), QStringLiteral("u:p"));
        EXPECT_TRUE(r.Wizard->rbWMA->isChecked());
        EXPECT_EQ(r.Wizard->edWmaServer->text(), QStringLiteral("media.example.com:8080/a/b"));
        EXPECT_EQ(r.Wizard->edWmaPoint->text(), QStringLiteral("point"));
        EXPECT_EQ(r.Wizard->edWmaUser->text(), QStringLiteral("u"));
    }
    {
        // Without a prefix the text is read as Icecast: port 8010, mount "/live" with its slash
        // kept, and "src:pw" split into user and password. The password field is masked.
        auto r = Open(QStringLiteral("radio.example.com:8010/live"), QStringLiteral("src:pw"));
        EXPECT_TRUE(r.Wizard->rbIcecast->isChecked());
        EXPECT_EQ(r.Wizard->edSid->text(), QStringLiteral("/live"));
        EXPECT_EQ(r.Wizard->udPort->value(), 8010);
        EXPECT_EQ(r.Wizard->edUser->text(), QStringLiteral("src"));
        EXPECT_EQ(r.Wizard->edPassword->text(), QStringLiteral("pw"));
        EXPECT_EQ(r.Wizard->edPassword->echoMode(), QLineEdit::Password);
    }
}

// Every server kind, through the pages, to the editor's server and password texts.
TEST(EncoderWizard, WritesServerAndPasswordTexts)
{
    // page0 picks the kind on the first page; steps is how many Next clicks reach the page that
    // fill sets up; server and password are the texts the editor must hold afterwards.
    struct TCase {
        const char *name;
        std::function<void(TEncoderWizardFrm &)> page0;
        std::function<void(TEncoderWizardFrm &)> fill;
        int steps;
        const char *server;
        const char *password;
    };
    // Worked expectations: blanks around fields are trimmed; Shoutcast 2 appends ",sid" and writes
    // "user:password"; an Icecast mount gains a leading slash, or is "/live" when empty; a user of
    // only blanks still gives ":pw"; WMA needs two Next clicks; WMA pull writes "WMA=port;clients"
    // and an empty password.
    const std::vector<TCase> cases = {
        {"shoutcast 1", [](auto &w) { w.rbShoutcast1->click(); },
         [](auto &w) { w.edAddress->setText(" radio.example.com "); w.edPassword->setText(" pw "); }, 1,
         "radio.example.com:8000", "pw"},
        {"shoutcast 2", [](auto &w) { w.rbShoutcast2->click(); },
         [](auto &w) { w.edAddress->setText("h"); w.udPort->setValue(9000); w.edSid->setText(" 2 "); w.edUser->setText("dj");
                       w.edPassword->setText("pw"); }, 1, "h:9000,2", "dj:pw"},
        {"icecast mount without slash", [](auto &w) { w.rbIcecast->click(); },
         [](auto &w) { w.edAddress->setText("h"); w.edSid->setText("stream"); w.edPassword->setText("pw"); }, 1,
         "h:8000/stream", "pw"},
        {"icecast default mount", [](auto &w) { w.rbIcecast->click(); },
         [](auto &w) { w.edAddress->setText("h"); w.edPassword->setText("pw"); }, 1, "h:8000/live", "pw"},
        {"user of blanks", [](auto &w) { w.rbShoutcast1->click(); },
         [](auto &w) { w.edAddress->setText("h"); w.edUser->setText("   "); w.edPassword->setText("pw"); }, 1, "h:8000", ":pw"},
        {"built-in local only", [](auto &w) { w.rbInternal->click(); },
         [](auto &w) { w.rbLocalOnly->setChecked(true); w.udIntPort->setValue(8123); }, 1, "[IL]:8123:50", ""},
        {"windows media push", [](auto &w) { w.rbWMA->click(); },
         [](auto &w) { w.edWmaServer->setText("ms.example.com"); w.edWmaPoint->setText("pub"); w.edWmaUser->setText("u");
                       w.edWmaPassword->setText("p"); }, 2, "WMA=ms.example.com/pub", "u:p"},
        {"windows media pull", [](auto &w) { w.rbWMA->click(); w.rbPull->setChecked(true); },
         [](auto &w) { w.udWmaPort->setValue(8080); w.udWmaClients->setValue(5); }, 2, "WMA=8080;5", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "old:8000" and "old", so a match proves the wizard overwrote both
        // editor texts.
        auto r = Open(QStringLiteral("old:8000"), QStringLiteral("old"));
        c.page0(*r.Wizard);
        for (int i = 0; i < c.steps; ++i)
            r.Wizard->Button2Click();
        // Back is enabled once the first page has been left.
        EXPECT_TRUE(r.Wizard->Button1->isEnabled());
        c.fill(*r.Wizard);
        // On the field page Next acts as Finish, accepting the dialog and writing to the editor.
        r.Wizard->Button2Click();
        EXPECT_EQ(r.Wizard->result(), QDialog::Accepted);
        EXPECT_EQ(r.Editor->ed_server->text(), QLatin1String(c.server));
        EXPECT_EQ(r.Editor->ed_Password->text(), QLatin1String(c.password));
    }
}

TEST(EncoderWizard, RefusesMissingFieldsAndGoesBack)
{
    // Each refusal shows a box; TBoxes keeps its text and caption so the messages can be compared.
    TBoxes boxes;
    struct TCase {
        // A pointer to member selects which radio button the case clicks on the first page.
        QRadioButton *TEncoderWizardFrm::*type;
        const char *message;
    };
    for (const TCase &c : {TCase{&TEncoderWizardFrm::rbShoutcast1, "Please enter server address."},
                           TCase{&TEncoderWizardFrm::rbShoutcast2, "Please enter Stream ID (SID)."},
                           TCase{&TEncoderWizardFrm::rbIcecast, "Please enter mount point."}}) {
        auto r = Open(QStringLiteral("old:1"), QStringLiteral("old"));
        (r.Wizard.get()->*c.type)->click();
        r.Wizard->Button2Click();
        // For Shoutcast 2 and Icecast the address is filled and the SID or mount is cleared, so
        // that field is the only one missing; for Shoutcast 1 the address itself is cleared.
        if (c.type != &TEncoderWizardFrm::rbShoutcast1) {
            r.Wizard->edAddress->setText("h");
            r.Wizard->edSid->clear();
        } else {
            r.Wizard->edAddress->clear();
        }
        // A refused Finish keeps page 1 and leaves the editor text at "old:1".
        r.Wizard->Button2Click();
        ASSERT_FALSE(boxes.Texts.isEmpty());
        EXPECT_EQ(boxes.Texts.last(), QLatin1String(c.message));
        EXPECT_EQ(boxes.Captions.last(), QStringLiteral("Error"));
        EXPECT_EQ(r.Wizard->PageControl1->currentIndex(), 1);
        EXPECT_EQ(r.Editor->ed_server->text(), QStringLiteral("old:1"));
        // Back restores the first page, the "Next >" caption and the disabled Back button.
        r.Wizard->Button1Click();
        EXPECT_EQ(r.Wizard->PageControl1->currentIndex(), 0);
        EXPECT_EQ(r.Wizard->Button2->text(), QStringLiteral("Next >"));
        EXPECT_FALSE(r.Wizard->Button1->isEnabled());
    }
    // A WMA pull text opens on the WMA kind: Next goes to page 3, then to page 5, and Back from 5
    // returns to 3, skipping page 4 both ways.
    auto r = Open(QStringLiteral("WMA=8080;5"), QString());
    r.Wizard->Button2Click();
    EXPECT_EQ(r.Wizard->PageControl1->currentIndex(), 3);
    EXPECT_EQ(r.Wizard->Button2->text(), QStringLiteral("Next >"));
    r.Wizard->Button2Click();
    EXPECT_EQ(r.Wizard->PageControl1->currentIndex(), 5);
    r.Wizard->Button1Click();
    EXPECT_EQ(r.Wizard->PageControl1->currentIndex(), 3);
}

class CloudLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // FAIL stops the test when the server cannot start and reports the server's error text.
        if (!FServer.start())
            FAIL() << FServer.error();
        orvanta::cloud::TCloudConfig c;
        // Host list and service domain share the server's port; the expected requests show list
        // entries such as "srv1" being asked as srv1.localhost.
        c.HostListUrl = QStringLiteral("https://www.localhost:%1/cloudsrv").arg(FServer.port());
        c.ServiceDomain = QStringLiteral("localhost:%1").arg(FServer.port());
        c.CaFile = FServer.caFile();
        c.TimeoutMs = 5000;
        orvanta::cloud::SetCloudConfig(c);
    }
    void TearDown() override { orvanta::cloud::SetCloudConfig({}); }

    // Runs a lookup for the account through the wizard and waits for its end.
    TWizardRun Lookup(const QString &AUser, const QString &APassword)
    {
        // The cloud kind leads to page 6. The second Next starts the lookup, which runs
        // asynchronously with the pages disabled; settleUntil waits up to 20000 ms for it to end.
        auto r = Open(QStringLiteral("old:1"), QStringLiteral("old"));
        r.Wizard->rbCloud->click();
        r.Wizard->Button2Click();
        EXPECT_EQ(r.Wizard->PageControl1->currentIndex(), 6);
        r.Wizard->edCloudUser->setText(AUser);
        r.Wizard->edCloudPassword->setText(APassword);
        r.Wizard->Button2Click();
        EXPECT_TRUE(r.Wizard->CloudInProgress());
        EXPECT_FALSE(r.Wizard->PageControl1->isEnabled());
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return !r.Wizard->CloudInProgress(); }, 20000));
        return r;
    }

    httpstest::HttpsTestServer FServer{{"www.localhost", "srv1.localhost", "srv2.localhost", "srv3.localhost"}};
    TBoxes FBoxes;
};

TEST_F(CloudLookup, SecondHostKnowsTheAccount)
{
    // The list mixes a bare entry and a quoted one after a blank; srv1 answers FAIL with
    // surrounding blanks and CRLF, so the lookup moves on to srv2.
    FServer.setRoute("www.localhost", "/cloudsrv", "srv1, \"srv2\"");
    FServer.setRoute("srv1.localhost", "/encoderwizard", " FAIL \r\n");
    FServer.setRoute("srv2.localhost", "/encoderwizard",
                     "<?xml version=\"1.0\"?><account host=\" stream.example.org \" port=\"8010\" password=\"castpw\"/>");
    // The user and password contain a space and an ampersand, which must appear escaped in the
    // query.
    auto r = Lookup(QStringLiteral("dj ann"), QStringLiteral("p&ss"));
    EXPECT_TRUE(FBoxes.Texts.isEmpty()) << FBoxes.Texts.join('\n').toStdString();
    EXPECT_EQ(r.Wizard->result(), QDialog::Accepted);
    // The host from the XML is trimmed and joined with port 8010 and the default mount "/live";
    // the account password becomes the editor password.
    EXPECT_EQ(r.Editor->ed_server->text(), QStringLiteral("stream.example.org:8010/live"));
    EXPECT_EQ(r.Editor->ed_Password->text(), QStringLiteral("castpw"));
    EXPECT_EQ(r.Editor->cbMetaEnc->currentText(), QStringLiteral("UTF-8"));
    // A successful lookup also sets relay statistics: Icecast on port 80 at the same host, with
    // the cloud password as admin password and the cloud user name as mount.
    EXPECT_TRUE(r.Editor->rbStatsFromRelay->isChecked());
    EXPECT_EQ(r.Editor->cbRelayServerType->currentText(), QStringLiteral("Icecast"));
    EXPECT_EQ(r.Editor->edRelayServerAddress->text(), QStringLiteral("stream.example.org"));
    EXPECT_EQ(r.Editor->edRelayPort->text(), QStringLiteral("80"));
    EXPECT_EQ(r.Editor->ed_adminpass->text(), QStringLiteral("p&ss"));
    EXPECT_EQ(r.Editor->edRelayMount->text(), QStringLiteral("dj ann"));
    // One request per host in list order, with %20 for the space and %26 for the ampersand.
    const std::vector<std::string> want = {"www.localhost /cloudsrv",
                                           "srv1.localhost /encoderwizard?user=dj%20ann&pass=p%26ss",
                                           "srv2.localhost /encoderwizard?user=dj%20ann&pass=p%26ss"};
    EXPECT_EQ(FServer.requests(), want);
}

TEST_F(CloudLookup, FailuresGiveTheMessageAndStoreNothing)
{
    struct TCase {
        const char *name;
        std::string list;
        int listStatus;
        std::string srv1;
        int srv1Status;
        const char *message;
    };
    // A failed host list gives "Failed to obtain server address.", FAIL, malformed or unusable
    // replies give "Account not found.", and a 503 gives the try-again text. A list entry that is
    // not a host name must never be requested, which the loop after the cases checks.
    const std::vector<TCase> cases = {
        {"no host list", "", 500, "", 200, "Failed to obtain server address."},
        {"every host FAIL", "srv1,srv3", 200, "FAIL", 200, "Account not found."},
        {"malformed reply", "srv1", 200, "<?xml version=\"1.0\"?><account host=\"h\" port=\"80\"", 200, "Account not found."},
        {"reply with a bad host", "srv1", 200, "<?xml version=\"1.0\"?><a host=\"h/x\" port=\"80\" password=\"p\"/>", 200,
         "Account not found."},
        {"hosts in error", "srv1", 200, "", 503, "Unable to process request at this moment, please try again."},
        {"an entry that is no host name", "evil.example.com/x?", 200, "", 200, "Account not found."},
    };
    // srv3 always answers FAIL, so in the "every host FAIL" case both listed hosts refuse.
    FServer.setRoute("srv3.localhost", "/encoderwizard", "FAIL");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        FServer.setRoute("www.localhost", "/cloudsrv", c.list, c.listStatus);
        FServer.setRoute("srv1.localhost", "/encoderwizard", c.srv1, c.srv1Status);
        // Only Texts is cleared, so the size check counts this case's boxes alone; Captions and
        // Flags keep growing, hence .last().
        FBoxes.Texts.clear();
        auto r = Lookup(QStringLiteral("u"), QStringLiteral("p"));
        ASSERT_EQ(FBoxes.Texts.size(), 1);
        EXPECT_EQ(FBoxes.Texts.last(), QLatin1String(c.message));
        EXPECT_EQ(FBoxes.Captions.last(), QStringLiteral("Error"));
        // Only the icon bits of the box flags are compared.
        EXPECT_EQ(FBoxes.Flags.last() & orvanta::MB_ICONMASK, orvanta::MB_ICONERROR);
        EXPECT_NE(r.Wizard->result(), QDialog::Accepted);
        // After a failure the pages are enabled again and both editor texts keep their old values.
        EXPECT_TRUE(r.Wizard->PageControl1->isEnabled());
        EXPECT_EQ(r.Editor->ed_server->text(), QStringLiteral("old:1"));
        EXPECT_EQ(r.Editor->ed_Password->text(), QStringLiteral("old"));
    }
    // Across every case no request carried the entry that is no host name.
    for (const std::string &q : FServer.requests())
        EXPECT_EQ(q.find("evil"), std::string::npos) << q;
}

// Without the test authority the certificate is not trusted: nothing is asked beyond the handshake.
TEST_F(CloudLookup, UntrustedCertificateFails)
{
    // The current settings are copied with the CA file removed, so only the certificate changes
    // from the fixture's setup.
    auto c = orvanta::cloud::CloudConfig();
    c.CaFile.clear();
    orvanta::cloud::SetCloudConfig(c);
    FServer.setRoute("www.localhost", "/cloudsrv", "srv1");
    auto r = Lookup(QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_EQ(FBoxes.Texts.size(), 1);
    EXPECT_EQ(FBoxes.Texts.last(), QStringLiteral("Failed to obtain server address."));
    EXPECT_TRUE(FServer.requests().empty());
}

// The wizard is shown so that visibility can be checked. Both reject() and close() are refused
// while the lookup runs, showing "Request in progress." captioned "Please wait". Once it ends, the
// last box carries the try-again text.
TEST_F(CloudLookup, ClosingDuringTheLookupIsRefused)
{
    FServer.setRoute("www.localhost", "/cloudsrv", "srv1", 200, 1500);
    auto r = Open(QStringLiteral("old:1"), QStringLiteral("old"));
    r.Wizard->show();
    r.Wizard->rbCloud->click();
    r.Wizard->Button2Click();
    r.Wizard->Button2Click();
    ASSERT_TRUE(r.Wizard->CloudInProgress());
    r.Wizard->reject();
    EXPECT_FALSE(r.Wizard->close());
    EXPECT_TRUE(r.Wizard->isVisible());
    ASSERT_GE(FBoxes.Texts.size(), 1);
    EXPECT_EQ(FBoxes.Texts.first(), QStringLiteral("Request in progress."));
    EXPECT_EQ(FBoxes.Captions.first(), QStringLiteral("Please wait"));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return !r.Wizard->CloudInProgress(); }, 20000));
    EXPECT_EQ(FBoxes.Texts.last(), QStringLiteral("Unable to process request at this moment, please try again."));
}

TEST(CloudText, CommaTextEntries)
{
    // Entries are split at commas and blanks. Quotes keep "d e" as one entry, and the empty entry
    // between two commas is dropped; an empty input gives an empty list.
    EXPECT_EQ(orvanta::cloud::SplitCommaText(QStringLiteral("a,b c,\"d e\",,f")),
              (QStringList{"a", "b", "c", "d e", "f"}));
    EXPECT_EQ(orvanta::cloud::SplitCommaText(QString()), QStringList());
}

} // namespace
