// The DSP chain frame on the main chain: adding, moving, removing, switching items on and off, plug-in
// families, the plug-in folder and a running LV2 plug-in's parameter window.

#include "dsp_ui_util.h"

#include "audio/dsp/lv2_host.h"
#include "audio/ui/frm_vstparam.h"
#include "frames/ui/dsp_panel.h"
#include "frames/ui/frm_autoamp.h"
#include "frames/ui/frm_dspeq.h"
#include "frames/ui/frm_dsplist.h"
#include "frames/ui/frm_micdsp.h"
#include "frames/ui/frm_pluginfolders.h"
#include "frames/ui/mz_confirm_checkbox.h"
#include "screenshots.h"
#include "require_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dspui;

namespace {

// Adds the available item whose name contains AName through the frame's add dialog.
void addThroughDialog(MainChain &g, const QString &AName, bool AGrab = false)
{
    // Registered before the add button is clicked. If no entry contains AName, the failure is
    // recorded and the dialog rejected, so the test does not wait on an open dialog.
    answerModal<TDSPListFrm>([AName, AGrab](TDSPListFrm *d) {
        const QList<QListWidgetItem *> hits = d->ListView1->findItems(AName, Qt::MatchContains);
        if (hits.isEmpty()) {
            ADD_FAILURE() << "not offered: " << qPrintable(AName);
            d->reject();
            return;
        }
        // Takes the first match and adds it with Button1.
        d->ListView1->setCurrentItem(hits.first());
        if (AGrab)
            orvanta::test::saveScreenshots(*d, QStringLiteral("dsp_add_dialog"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(g.frame->btDSPAdd, Qt::LeftButton);
}

// The LV2 amplifier of swh-lv2, listed from the system's folder and added through the dialog.
void addAmp(MainChain &g)
{
    // VST plug-ins are allowed and the folder list is set to the LV2 folder with a trailing slash
    // before the dialog lists its entries.
    g.ini->AllowVstPlugins = true;
    g.ini->VSTFolder = QStringList{kLv2Folder + QLatin1Char('/')};
    addThroughDialog(g, QStringLiteral("[amp-swh.lv2]"));
}

} // namespace

TEST(DspChainFrame, AddedItemIsUncheckedAndNotRunning)
{
    MainChain g(true);
    // Equalizer and then Compressor are added, so the chain holds them in that order.
    addThroughDialog(g, QStringLiteral("Equalizer"), true);
    addThroughDialog(g, QStringLiteral("Compressor"));
    ASSERT_EQ(g.player.DSPList->Count(), 2);
    EXPECT_EQ(g.item(0).DispName, QStringLiteral("Equalizer"));
    EXPECT_EQ(g.item(1).IntDSPKind, TDSPItemC::dspCompressor);
    for (int i = 0; i < 2; ++i) {
        // A newly added item is unchecked, in psOff state and not running.
        EXPECT_EQ(g.row(i)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(g.item(i).State, TDSPItemC::psOff);
        EXPECT_FALSE(g.dsp.IsRunning(i));
    }
    // Cancel adds nothing.
    answerModal<TDSPListFrm>([](TDSPListFrm *d) { QTest::mouseClick(d->Button2, Qt::LeftButton); });
    QTest::mouseClick(g.frame->btDSPAdd, Qt::LeftButton);
    EXPECT_EQ(g.player.DSPList->Count(), 2);
    // Checking a box starts its item, unchecking stops it.
    g.check(kComp, true);
    EXPECT_TRUE(g.dsp.IsRunning(kComp));
    EXPECT_EQ(g.item(kComp).State, TDSPItemC::psActive);
    g.check(kComp, false);
    EXPECT_FALSE(g.dsp.IsRunning(kComp));
    g.frame->resize(260, 200);
    orvanta::test::saveScreenshots(*g.frame, QStringLiteral("dsp_chain_frame"));
}

TEST(DspChainFrame, MovingAtTheEndsChangesNothingAndRebuildsStartNothing)
{
    MainChain g;
    // The equaliser runs, and its effect object is kept to show later that moves at the ends do
    // not restart it.
    g.check(kEq, true);
    TIntegratedDSP *eq = g.dsp.IntDsp(kEq);
    ASSERT_NE(eq, nullptr);
    struct Case {
        int row;
        QToolButton *button;
    };
    // Up on the first row and Down on the last row move nothing, so the same object keeps running
    // and the compressor stays off.
    for (const Case &c : {Case{0, g.frame->btDSPUp}, Case{1, g.frame->btDSPDown}}) {
        g.select(c.row);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(g.item(kEq).IntDSPKind, TDSPItemC::dspEqualizer);
        // Not restarted: the same effect object still runs.
        EXPECT_EQ(g.dsp.IntDsp(kEq), eq);
        EXPECT_FALSE(g.dsp.IsRunning(kComp));
    }
    // A rebuild sets every box but starts and stops nothing.
    g.item(kComp).State = TDSPItemC::psActive;
    g.frame->UpdateDSPListView();
    EXPECT_EQ(g.row(kComp)->checkState(0), Qt::Checked);
    EXPECT_FALSE(g.dsp.IsRunning(kComp));
    EXPECT_EQ(g.dsp.IntDsp(kEq), eq);
    g.item(kComp).State = TDSPItemC::psOff;
    g.frame->UpdateDSPListView();
    // A real move reorders and restarts the chain; the moved row stays selected.
    g.select(0);
    QTest::mouseClick(g.frame->btDSPDown, Qt::LeftButton);
    EXPECT_EQ(g.item(0).IntDSPKind, TDSPItemC::dspCompressor);
    EXPECT_EQ(g.item(1).IntDSPKind, TDSPItemC::dspEqualizer);
    EXPECT_TRUE(g.dsp.IsRunning(1));
    EXPECT_EQ(g.frame->lDSP->currentItem(), g.row(1));
}

TEST(DspChainFrame, RemovingTheEqualiserClosesItsWindow)
{
    MainChain g;
    g.check(kEq, true);
    g.select(kEq);
    // Configure on the running equaliser opens its window, bound to that item.
    QTest::mouseClick(g.frame->btDSPConfig, Qt::LeftButton);
    ASSERT_NE(EqualizerWindow(), nullptr);
    EXPECT_EQ(EqualizerWindow()->D, &g.item(kEq));
    QPointer<TEqDSPFrm> w = EqualizerWindow();
    QTest::mouseClick(g.frame->btDSPRemove, Qt::LeftButton);
    EXPECT_EQ(EqualizerWindow(), nullptr);
    // The window is deleted later, so the deferred deletes are run before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(g.player.DSPList->Count(), 1);
    EXPECT_EQ(g.item(0).IntDSPKind, TDSPItemC::dspCompressor);
    // Nothing selected: the buttons do nothing.
    g.frame->lDSP->clearSelection();
    QTest::mouseClick(g.frame->btDSPRemove, Qt::LeftButton);
    EXPECT_EQ(g.player.DSPList->Count(), 1);
}

TEST(DspChainFrame, PermissionIsAskedBeforeEveryButton)
{
    MainChain g;
    QList<QWidget *> asked;
    // Records every control it is asked about and refuses each time, so no button may act.
    g.frame->UACCallback = [&asked](TDSPManagerFr *, QWidget *AControl) {
        asked << AControl;
        return false;
    };
    g.select(0);
    for (QToolButton *b : {g.frame->btDSPAdd, g.frame->btDSPRemove, g.frame->btDSPUp, g.frame->btDSPDown,
                           g.frame->btDSPConfig})
        QTest::mouseClick(b, Qt::LeftButton);
    // One question for each of the five buttons, and the chain and the windows are unchanged.
    EXPECT_EQ(asked.size(), 5);
    EXPECT_EQ(g.player.DSPList->Count(), 2);
    EXPECT_EQ(EqualizerWindow(), nullptr);
}

TEST(DspChainFrame, SwitchedOffFamiliesAreGreyAndStayOff)
{
    MainChain g;
    // Two plug-in items are added after the two built-in ones, so they are rows 2 and 3.
    TDSPItemC *vst = g.player.DSPList->Add();
    vst->T = TDSPItemC::dspPlugin;
    vst->PluginType = TDSPItemC::ptVST;
    vst->DispName = QStringLiteral("(LV2) amp");
    vst->PluginPath = lv2::MakePluginPath(kAmpBundle, QStringLiteral("http://plugin.org.uk/swh-plugins/amp"));
    TDSPItemC *winamp = g.player.DSPList->Add();
    winamp->T = TDSPItemC::dspPlugin;
    winamp->PluginType = TDSPItemC::ptDSP;
    winamp->DispName = QStringLiteral("dsp_stereo");
    // Even with its stored switch on, that family has no peer here.
    g.ini->AllowWinampPlugins = true;
    g.frame->UpdateDSPListView();
    const QColor grey = g.frame->palette().color(QPalette::Disabled, QPalette::Text);
    struct Case {
        int row;
        bool grey;
    };
    // Rows 2 and 3 must be greyed, must not start when ticked and must fall back to unchecked; the
    // built-in rows start normally. Each row is unticked again afterwards.
    for (const Case &c : {Case{kEq, false}, Case{kComp, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(g.row(c.row)->foreground(1).color() == grey, c.grey);
        g.check(c.row, true);
        EXPECT_EQ(g.dsp.IsRunning(c.row), !c.grey);
        EXPECT_EQ(g.row(c.row)->checkState(0), c.grey ? Qt::Unchecked : Qt::Checked);
        g.check(c.row, false);
    }
}

TEST(DspChainFrame, APluginThatFailsToLoadStaysOffAndTheChainPlaysOn)
{
    MainChain g;
    g.ini->AllowVstPlugins = true;
    g.check(kEq, true);
    TIntegratedDSP *eq = g.dsp.IntDsp(kEq);
    TDSPItemC *vst = g.player.DSPList->Add();
    vst->T = TDSPItemC::dspPlugin;
    vst->PluginType = TDSPItemC::ptVST;
    vst->DispName = QStringLiteral("(LV2) gone");
    // The bundle path lies in the test's data folder and no bundle is written there, so loading
    // fails.
    vst->PluginPath = lv2::MakePluginPath(g.data + QStringLiteral("/gone.lv2"), QStringLiteral("urn:orvanta:gone"));
    g.frame->UpdateDSPListView();
    g.check(2, true);
    EXPECT_FALSE(g.dsp.IsRunning(2));
    EXPECT_EQ(vst->State, TDSPItemC::psOff);
    EXPECT_EQ(g.row(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(g.dsp.IntDsp(kEq), eq);
    // With the equaliser still running on the same object, a -20 dB tone at 1 kHz comes out at -20
    // dB.
    EXPECT_NEAR(g.levelDb(1000, -20.0), -20.0, 0.2);
}

TEST(DspChainFrame, AddDialogSwitchesAskBeforeTurningOff)
{
    MainChain g;
    g.ini->AllowVstPlugins = true;
    // No folders, so the dialog lists only the two built-in items and Label45 is greyed.
    g.ini->VSTFolder.clear();
    TDSPListFrm d;
    d.show();
    EXPECT_FALSE(d.Label45->isEnabled());
    EXPECT_TRUE(d.chVstplugins->isChecked());
    // The switch and the folder dialog name the family that is loaded.
    EXPECT_EQ(d.chVstplugins->text(), QStringLiteral("LV2 plug-ins"));
    {
        TPluginFoldersFrm folders;
        auto *label = folders.findChild<QLabel *>(QStringLiteral("Label3"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("LV2 plugins"));
    }
    ASSERT_EQ(d.L()->Count(), 2); // no folder: only the built-in items
    // A refused confirmation keeps the switch on (no message-box window here answers "OK").
    QTest::mouseClick(d.chVstplugins, Qt::LeftButton);
    EXPECT_TRUE(d.chVstplugins->isChecked());
    EXPECT_TRUE(g.ini->AllowVstPlugins);
    // A handler that allows the change lets the click switch the family off.
    d.chVstplugins->OnBeforeChange = [](TMzConfirmCheckBox *, bool &AAllow) { AAllow = true; };
    QTest::mouseClick(d.chVstplugins, Qt::LeftButton);
    EXPECT_FALSE(g.ini->AllowVstPlugins);
    // Switching on asks nothing.
    d.chVstplugins->OnBeforeChange = [](TMzConfirmCheckBox *, bool &AAllow) { AAllow = false; };
    d.chVstplugins->setChecked(true);
    EXPECT_TRUE(g.ini->AllowVstPlugins);
}

TEST(DspChainFrame, LetterCaseFolderChangeKeepsTheListAndTheRunningPlugins)
{
    ORVANTA_REQUIRE_SERVICE(dspui::haveSwh(), "swh-lv2 is not installed");
    MainChain g(true);
    addAmp(g);
    ASSERT_EQ(g.player.DSPList->Count(), 1);
    EXPECT_EQ(g.item(0).PluginType, TDSPItemC::ptVST);
    g.check(0, true);
    ASSERT_TRUE(g.dsp.IsRunning(0));
    const quint32 h = g.item(0).H;
    // How many plug-ins are listed now; a kept list must show the 2 built-ins plus this many.
    const int listed = VSTPluginList() ? VSTPluginList()->size() : 0;
    ASSERT_GT(listed, 0);

    struct Case {
        QString folder;
        bool keeps;
    };
    // The first folder must count as the same folder, so the plug-in keeps running with the same H
    // and the list is kept. The scratch data folder is a real change, which stops the plug-in and
    // sets H to 0.
    const Case cases[] = {{QStringLiteral("/USR/LIB/lv2"), true}, {g.data, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.folder));
        TDSPListFrm add;
        add.show();
        answerModal<TPluginFoldersFrm>([&c](TPluginFoldersFrm *f) {
            if (c.keeps)
                orvanta::test::saveScreenshots(*f, QStringLiteral("dsp_plugin_folders"));
            f->Edit2->setText(c.folder);
            QTest::mouseClick(f->Button3, Qt::LeftButton);
        });
        QTest::mouseClick(add.Button3, Qt::LeftButton);
        // The folder is stored with a trailing slash added.
        EXPECT_EQ(g.ini->VSTFolder, QStringList{c.folder + QLatin1Char('/')});
        EXPECT_EQ(g.dsp.IsRunning(0), c.keeps);
        EXPECT_EQ(g.item(0).H != 0, c.keeps);
        if (c.keeps) {
            EXPECT_EQ(g.item(0).H, h);
            EXPECT_EQ(add.L()->Count(), 2 + listed);
        }
    }
}

TEST(DspChainFrame, PluginParameterWindowChangesTheSound)
{
    ORVANTA_REQUIRE_SERVICE(dspui::haveSwh(), "swh-lv2 is not installed");
    MainChain g(true);
    addAmp(g);
    ASSERT_EQ(g.player.DSPList->Count(), 1);
    g.check(0, true);
    ASSERT_NE(g.item(0).H, 0u);
    // The amplifier starts with no gain: -30 dB in gives -30 dB out.
    const double before = g.levelDb(1000, -30.0);
    EXPECT_NEAR(before, -30.0, 0.2);

    g.select(0);
    QTest::mouseClick(g.frame->btDSPConfig, Qt::LeftButton);
    auto *w = qobject_cast<TFrmVSTParam *>(g.dsp.ParamWindow(0));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->UI().size(), 1);
    // The slider starts at the parameter's value; moving it changes the gain and its shown value.
    EXPECT_EQ(w->UI().at(0).Track->value(), 500);
    // Moving the slider from 500 to 543 shows 6.02, and the level rises to -30 + 6.02 = -23.98 dB.
    w->UI().at(0).Track->setValue(543);
    EXPECT_EQ(w->UI().at(0).Val->text(), QStringLiteral("6.02"));
    EXPECT_NEAR(g.levelDb(1000, -30.0), -30.0 + 6.02, 0.2);
    orvanta::test::saveScreenshots(*w, QStringLiteral("dsp_parameter_window"));
    // Configure again shows the same window.
    QTest::mouseClick(g.frame->btDSPConfig, Qt::LeftButton);
    EXPECT_EQ(g.dsp.ParamWindow(0), w);
}

TEST(DspChainFrame, MainPanelCarriesTheFrameAndTheAutoAmpButton)
{
    MainChain g;
    QWidget panel;
    auto *v = new QVBoxLayout(&panel);
    auto *figure = new QLabel(QStringLiteral("1,00"), &panel);
    figure->setObjectName(QStringLiteral("Label14"));
    v->addWidget(figure);
    // The panel already holds Label14 when the frame is installed; the frame takes the main chain
    // with its two items.
    TDSPManagerFr *f = InstallMainDSPPanel(&panel, &g.dsp);
    EXPECT_EQ(f->objectName(), QStringLiteral("MainDSPManagerFrame"));
    EXPECT_EQ(f->DSPManager(), &g.dsp);
    EXPECT_EQ(f->lDSP->topLevelItemCount(), 2);
    auto *button = panel.findChild<QPushButton *>(QStringLiteral("btnAutoAmp"));
    ASSERT_NE(button, nullptr);
    panel.show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(AutoAmpWindow(), nullptr);
    EXPECT_TRUE(AutoAmpWindow()->isVisible());
    AutoAmpWindow()->close();
    // The window is deleted later, so the deferred deletes run before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AutoAmpWindow(), nullptr);
    // The frame had the chain; ours takes it back.
    g.frame->SetDSPManager(&g.dsp);
}

TEST(DspChainFrame, MicrophoneWindowRunsItsOwnChain)
{
    MainChain g;
    TDSPItemsC mic;
    // A separate chain with its own built-in items; the compressor's state is set active before
    // the window is made, so the window starts it.
    mic.AddIntegratedItems();
    mic.Items(kComp)->State = TDSPItemC::psActive;
    CreateMicDSPWindow(&mic, g.audio->MicMixer());
    TMicDSPFrm *w = MicDSPWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DSPManager()->Name, QStringLiteral("Mic"));
    EXPECT_TRUE(w->DSPManager()->IsRunning(kComp));
    EXPECT_FALSE(w->DSPManager()->IsRunning(kEq));
    ASSERT_EQ(w->DSPManagerFr->lDSP->topLevelItemCount(), 2);
    EXPECT_EQ(w->DSPManagerFr->lDSP->topLevelItem(kComp)->checkState(0), Qt::Checked);
    // The main chain is another one.
    EXPECT_FALSE(g.dsp.IsRunning(kComp));
    w->show();
    orvanta::test::saveScreenshots(*w, QStringLiteral("dsp_mic_window"));
    // Frees the window, after which MicDSPWindow returns null.
    FreeMicDSPWindow();
    EXPECT_EQ(MicDSPWindow(), nullptr);
}
