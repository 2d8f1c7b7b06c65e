/*
 * Tests the dialogs for stream archiving, HTTP and email notification targets, the address wizard,
 * FTP settings and email settings. A fixture points the global data folder at a scratch directory
 * and the global PlayerIni at its own TPlayerIni, so each dialog reads and writes that object and
 * the test checks its fields after OK. A TBoxes value catches message boxes: the test checks its
 * Texts and Captions lists and sets Answer to choose the reply. Dialog hooks such as the folder
 * picker, address prompt and test mail sender are replaced with lambdas that return fixed values.
 */
#include "ui_test_util.h"

#include "broadcast/archive/sa_commandline.h"
#include "broadcast/ui/frm_emailsettings.h"
#include "broadcast/ui/frm_ftpsettings.h"
#include "broadcast/ui/frm_httprequest.h"
#include "broadcast/ui/frm_requestwizard.h"
#include "broadcast/ui/frm_streamarchive.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_httpreq.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "screenshots.h"
#include "test_env.h"
#include "wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <QPushButton>
#include <QApplication>

using butest::TBoxes;

namespace {

class TargetDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old data folder is kept and restored in TearDown, where PlayerIni is also cleared
        // because it points at this fixture's Ini.
        FOldData = DataFolder;
        DataFolder = orvanta::test::makeScratchDir(QStringLiteral("target_dialogs")) + QLatin1Char('/');
        PlayerIni = &Ini;
    }
    void TearDown() override
    {
        PlayerIni = nullptr;
        DataFolder = FOldData;
    }
    TPlayerIni Ini;
    QString FOldData;
};

TEST_F(TargetDialogs, ArchiveDialogShowsItsExampleAndStoresItsSettings)
{
    TBoxes boxes;
    const QString dir = DataFolder + QStringLiteral("rec");
    // The encoder line is parsed back into the combos: MP3, bitrate 64, and "-m m" read as mono.
    Ini.SAEncoderCmdLine = QStringLiteral("lame -r -x -s %SR -b 64 -a -m m - ::s");
    Ini.SAPath = dir + QStringLiteral("/%y-%m-%d_%t");
    Ini.SASampleRate = 44100;
    Ini.SASource = 2;
    TStreamArchiveFrm f;
    f.FormShow();
    EXPECT_EQ(f.cbFormat->currentText(), QStringLiteral("MP3"));
    EXPECT_EQ(f.cbBitrate->currentText(), QStringLiteral("64"));
    EXPECT_EQ(f.cbChannels->currentText(), QStringLiteral("mono"));
    EXPECT_EQ(f.cbSampleFreq->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(f.cbEncSrc->currentIndex(), 2);
    // The example file name follows the folder template and the format's extension.
    EXPECT_TRUE(f.Example().startsWith(dir + QLatin1Char('/')));
    EXPECT_TRUE(f.Example().endsWith(QStringLiteral(".mp3")));
    EXPECT_EQ(f.lbl74l->toolTip(), f.Example());
    f.cbFormat->setCurrentIndex(1);
    EXPECT_TRUE(f.Example().endsWith(QStringLiteral(".ogg")));
    f.edFolder->setText(QStringLiteral("C:\\log\\%y-%m-%d_%t"));
    EXPECT_TRUE(f.Example().startsWith(QStringLiteral("C:\\log\\")));
    // OPUS forces 48000 and locks the list; back on MP3 the list is free again with 48000 kept.
    f.cbFormat->setCurrentIndex(4);
    EXPECT_EQ(f.cbSampleFreq->currentText(), QStringLiteral("48000"));
    EXPECT_FALSE(f.cbSampleFreq->isEnabled());
    f.cbFormat->setCurrentIndex(0);
    EXPECT_TRUE(f.cbSampleFreq->isEnabled());
    EXPECT_EQ(f.cbSampleFreq->currentText(), QStringLiteral("48000"));
    // FLAC hides the bitrate.
    f.cbFormat->setCurrentIndex(3);
    EXPECT_TRUE(f.cbBitrate->isHidden());
    EXPECT_TRUE(f.lbl121->isHidden());
    // The folder picker keeps the name part of the template.
    f.PickFolder = [](QString &AFolder) {
        AFolder = QStringLiteral("D:\\Rec");
        return true;
    };
    f.Button17Click();
    EXPECT_EQ(f.edFolder->text(), QStringLiteral("D:\\Rec\\%y-%m-%d_%t"));
    orvanta::test::saveScreenshots(f, QStringLiteral("stream_archive"));

    // OK stores the builder's line (without -x) and the rest.
    f.cbFormat->setCurrentIndex(0);
    f.cbBitrate->setCurrentText(QStringLiteral("fast"));
    f.cbChannels->setCurrentIndex(1);
    f.edFolder->setText(dir + QStringLiteral("/fixed"));
    f.chStreamArchive->setChecked(true);
    f.chSplitRecs->setChecked(false);
    f.uSplitMin->setValue(30);
    f.Button1Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The stored line drops -x and turns "-m m" into "-m s" from channel index 1; the sample rate
    // 48000 carries over from the OPUS step.
    EXPECT_EQ(Ini.SAEncoderCmdLine, QStringLiteral("lame -r -s %SR -b 64 -a -m s - ::s"));
    EXPECT_EQ(Ini.SASampleRate, 48000);
    EXPECT_EQ(Ini.SAPath, dir + QStringLiteral("/fixed"));
    EXPECT_FALSE(Ini.SASplitOn);
    EXPECT_EQ(Ini.SASplitInterval, 30);
    EXPECT_TRUE(Ini.StreamArchiveOn);
    // This OK raised no message box.
    EXPECT_TRUE(boxes.Texts.isEmpty());

    // An existing file: asked; No keeps the dialog open with the settings stored.
    QDir().mkpath(dir);
    QFile existing(dir + QStringLiteral("/fixed.mp3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    TStreamArchiveFrm g;
    // OverrideSAState shows archiving on and mic-only off whatever the stored values are.
    g.OverrideSAState = true;
    Ini.StreamArchiveOn = false;
    Ini.StreamArchiveMicOnly = true;
    g.FormShow();
    EXPECT_TRUE(g.chStreamArchive->isChecked());
    EXPECT_FALSE(g.chSAMicOnly->isChecked());
    // The result is reset so the check can tell whether OK accepted. The default answer to the
    // overwrite question keeps the dialog open, but the settings are still stored, as
    // StreamArchiveOn shows.
    g.setResult(0);
    g.Button1Click();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("File already exists. Overwrite?")});
    EXPECT_EQ(boxes.Captions, QStringList{QStringLiteral("Overwrite")});
    EXPECT_EQ(g.result(), 0);
    EXPECT_TRUE(Ini.StreamArchiveOn);
    // Answering yes accepts the dialog.
    boxes.Answer = orvanta::IDYES;
    g.Button1Click();
    EXPECT_EQ(g.result(), QDialog::Accepted);
}

TEST_F(TargetDialogs, TargetDialogWritesTheList)
{
    TBoxes boxes;
    TFrmHttpRequest f;
    f.FormShow();
    EXPECT_TRUE(f.chNPlayback->isChecked());
    // OK with an empty address shows a message and adds nothing.
    f.btOKClick();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("URL or email is not specified!")});
    EXPECT_EQ(Ini.HTTPReq->Count(), 0);
    // An email address disables the playback notification, and a URL enables it again.
    f.edHttpUrl->setText(QStringLiteral("ops@example.org"));
    EXPECT_FALSE(f.chNPlayback->isEnabled());
    f.edHttpUrl->setText(QStringLiteral("  http://a.example/np?t=%casttitle  "));
    EXPECT_TRUE(f.chNPlayback->isEnabled());
    f.cbMethod->setCurrentIndex(1);
    f.cbEncoding->setCurrentIndex(1);
    f.chNErrors->setChecked(true);
    f.btOKClick();
    ASSERT_EQ(Ini.HTTPReq->Count(), 1);
    // After adding, Idx points at the new entry.
    EXPECT_EQ(f.Idx, 0);
    const THTTPRequest *r = Ini.HTTPReq->Items(0);
    // The URL is stored as typed, surrounding spaces included; method index 1 is POST.
    EXPECT_EQ(r->URL, QStringLiteral("  http://a.example/np?t=%casttitle  "));
    EXPECT_EQ(r->RequestType, QStringLiteral("POST"));
    EXPECT_EQ(r->HttpEncoding, 1);
    EXPECT_TRUE(r->NotifyPlayback);
    EXPECT_TRUE(r->NotifyErrors);
    EXPECT_FALSE(r->NotifyServer);
    EXPECT_TRUE(r->Enabled);
    orvanta::test::saveScreenshots(f, QStringLiteral("http_target"));

    TFrmHttpRequest e;
    // Idx 0 edits the existing entry, so the count stays 1.
    e.Idx = 0;
    e.FormShow();
    EXPECT_EQ(e.cbMethod->currentText(), QStringLiteral("POST"));
    EXPECT_EQ(e.cbEncoding->currentText(), QStringLiteral("ANSI"));
    e.chNSilence->setChecked(true);
    e.btOKClick();
    EXPECT_EQ(Ini.HTTPReq->Count(), 1);
    EXPECT_TRUE(Ini.HTTPReq->Items(0)->NotifySilence);
}

TEST_F(TargetDialogs, WizardBuildsTheAddresses)
{
    TRequestWizardFrm w;
    // Next stays disabled until a service is picked; then it jumps to page 2 and becomes Finish.
    EXPECT_FALSE(w.btNext->isEnabled());
    w.rbTwitter->click();
    EXPECT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    EXPECT_EQ(w.Pages->currentIndex(), 2);
    EXPECT_EQ(w.btNext->text(), QStringLiteral("Finish"));
    w.edApiKey->setText(QStringLiteral("k"));
    w.edApiSecret->setText(QStringLiteral("s"));
    w.edToken->setText(QStringLiteral("t"));
    w.edTokenSecret->setText(QStringLiteral("ts"));
    w.edTweet->setText(QStringLiteral("Now %casttitle"));
    w.btNextClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Spaces in the message become %20 while placeholders such as %casttitle stay as they are; the
    // partner key "k y" below is left unencoded.
    EXPECT_EQ(w.Res, QStringLiteral("http://%1/twitter/status.php?apikey=k&apisecret=s&token=t&tokensecret=ts&status=Now%20%casttitle")
                         .arg(QLatin1String(TRequestWizardFrm::kRelayHost)));

    TRequestWizardFrm t;
    t.rbTuneIn->click();
    t.btNextClick();
    t.edPartnerID->setText(QStringLiteral("p"));
    t.edPartnerKey->setText(QStringLiteral("k y"));
    t.edStationID->setText(QStringLiteral("s1"));
    t.btNextClick();
    EXPECT_EQ(t.Res, QStringLiteral("http://%1/Playing.ashx?partnerId=p&partnerKey=k y&id=s1&artist=%artist&title=%title")
                         .arg(QLatin1String(TRequestWizardFrm::kDirectoryHost)));

    // The target dialog takes the wizard's address with UTF-8, GET and only the title notification.
    TFrmHttpRequest f;
    f.FormShow();
    f.cbMethod->setCurrentIndex(1);
    f.chNErrors->setChecked(true);
    // btWizardClick runs the wizard modally, so a zero-delay timer clicks through it from inside
    // the wizard's event loop.
    QTimer::singleShot(0, &f, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *wz = qobject_cast<TRequestWizardFrm *>(top)) {
                wz->rbTuneIn->click();
                wz->btNextClick();
                wz->btNextClick();
            }
    });
    f.btWizardClick();
    EXPECT_TRUE(f.edHttpUrl->text().contains(QStringLiteral("/Playing.ashx?partnerId=")));
    // Taking a wizard address resets the method to index 0, clears error notification and keeps
    // playback on.
    EXPECT_EQ(f.cbMethod->currentIndex(), 0);
    EXPECT_FALSE(f.chNErrors->isChecked());
    EXPECT_TRUE(f.chNPlayback->isChecked());
}

TEST_F(TargetDialogs, FtpDialogReadsAndWritesTheSettings)
{
    Ini.sFTPServer = QStringLiteral("ftp.example");
    Ini.iFTPPort = 2121;
    Ini.sFTPPassword = QStringLiteral("pw");
    Ini.FTPUseTLS = 1;
    Ini.bFTPPasv = false;
    TFTPSettingsFrm f;
    f.FormShow();
    EXPECT_EQ(f.edPort->text(), QStringLiteral("2121"));
    EXPECT_EQ(f.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.cbTLS->currentText(), QStringLiteral("Explicit TLS"));
    EXPECT_FALSE(f.chPasv->isChecked());
    // A non-numeric port is stored as 21.
    f.edPort->setText(QStringLiteral("twenty"));
    f.edDir->setText(QStringLiteral("/www"));
    // TLS index 0 is stored as 0.
    f.cbTLS->setCurrentIndex(0);
    f.chPasv->setChecked(true);
    f.btOKClick();
    EXPECT_EQ(Ini.iFTPPort, 21);
    EXPECT_EQ(Ini.sFTPDir, QStringLiteral("/www"));
    EXPECT_EQ(Ini.FTPUseTLS, 0);
    EXPECT_TRUE(Ini.bFTPPasv);
    EXPECT_EQ(Ini.sFTPServer, QStringLiteral("ftp.example"));
    orvanta::test::saveScreenshots(f, QStringLiteral("ftp_settings"));
}

TEST_F(TargetDialogs, EmailDialogRouteTlsPortAndTestMail)
{
    TBoxes boxes;
    Ini.EmailService = esSMTP;
    Ini.EmailPort = 25;
    Ini.EmailSubject = QStringLiteral("Stored subject");
    TEmailSettingsFrm f;
    f.FormShow();
    EXPECT_TRUE(f.rbSMTP->isChecked());
    EXPECT_TRUE(f.edHost->isEnabled());
    EXPECT_FALSE(f.edServiceKey->isEnabled());
    // Toggling TLS swaps 25 and 465, but a custom 587 survives two toggles.
    f.chTLS->click();
    EXPECT_EQ(f.sePort->value(), 465);
    f.chTLS->click();
    EXPECT_EQ(f.sePort->value(), 25);
    f.sePort->setValue(587);
    f.chTLS->click();
    f.chTLS->click();
    EXPECT_EQ(f.sePort->value(), 587);
    // Relay disables the host field and enables the service key.
    f.rbRelay->setChecked(true);
    EXPECT_FALSE(f.edHost->isEnabled());
    EXPECT_TRUE(f.edServiceKey->isEnabled());
    f.rbSMTP->setChecked(true);

    // The test mail uses the dialog's values before OK, with the fixed subject.
    f.edHost->setText(QStringLiteral("smtp.unsaved"));
    std::atomic<int> calls{0};
    TEmailTestParams seen;
    QString to;
    std::mutex m;
    // The fake sender records its arguments under a mutex and counts calls atomically, so the
    // reads stay valid even if it runs off the test thread; an empty return string reports
    // success.
    TEmailSettingsFrm::SetTestMailSender([&](const QString &A, const QString &B, const TEmailTestParams &P) {
        std::lock_guard<std::mutex> g(m);
        to = A + QLatin1Char('|') + B;
        seen = P;
        ++calls;
        return QString();
    });
    f.AskAddress = [](QString &A) {
        A = QStringLiteral("ops@example.org");
        return true;
    };
    f.btTestClick();
    // Waits up to 10 seconds for the result message box.
    orvanta::test::settleUntil([&] { return !boxes.Texts.isEmpty(); }, 10000);
    // Resetting the sender keeps the fake out of later tests.
    TEmailSettingsFrm::SetTestMailSender({});
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(to, QStringLiteral("ops@example.org|Orvanta notification - test message"));
    // The test mail uses the unsaved host and port 587 with its own subject, and Ini is not
    // written until OK.
    EXPECT_EQ(seen.Host, QStringLiteral("smtp.unsaved"));
    EXPECT_EQ(seen.Subject, QStringLiteral("Orvanta Test Email"));
    EXPECT_EQ(seen.Port, 587);
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("A test email was sent successfully!")});
    EXPECT_EQ(f.TestMail, QStringLiteral("ops@example.org"));
    EXPECT_EQ(Ini.EmailHost, QString());
    f.btOKClick();
    EXPECT_EQ(Ini.EmailHost, QStringLiteral("smtp.unsaved"));
    EXPECT_EQ(Ini.EmailPort, 587);
    // The test subject leaves the stored subject untouched.
    EXPECT_EQ(Ini.EmailSubject, QStringLiteral("Stored subject"));
    orvanta::test::saveScreenshots(f, QStringLiteral("email_settings"));
}

} // namespace
