// The equaliser, band settings, compressor and AutoAmp windows: what they show, what they store in the
// item or the AutoAmp settings, their presets, and what the running chain plays.

#include "dsp_ui_util.h"

#include "audio/dsp/ov_eqpreset.h"
#include "controls/bar.h"
#include "core/settings/com_fxparams.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/eq_bands.h"
#include "frames/dsp/dsp_presets.h"
#include "frames/dsp/dsp_values.h"
#include "frames/ui/frm_autoamp.h"
#include "frames/ui/frm_dspcompressor.h"
#include "frames/ui/frm_dspeq.h"
#include "frames/ui/frm_dspeqbands.h"
#include "player/core/player_globals.h"
#include "screenshots.h"
#include "frames/ui/frm_dsplist.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cstring>
#include <QListWidget>
#include <QToolButton>

using namespace dspui;

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing preset
// makes settingsHex return an empty string.
QByteArray fileBytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "Settings" value of a preset file.
QString settingsHex(const QString &AFile)
{
    const QByteArray b = fileBytes(AFile);
    const qsizetype at = b.indexOf("Settings=");
    // Takes the text after the first "Settings=" (9 characters) up to the next carriage return.
    // For "Settings=AB\r" at offset 0 the length is 11 - 0 - 9 = 2, giving "AB". Without a later
    // '\r' the length is negative and QByteArray::mid returns everything to the end.
    return at < 0 ? QString() : QString::fromLatin1(b.mid(at + 9, b.indexOf('\r', at) - at - 9));
}

// Clicks the slider's groove AClicks times just above its handle (each click is one page, one step).
void clickAboveHandle(QSlider *ASlider, int AClicks)
{
    // The style option is rebuilt on every pass because each click moves the handle, so the groove
    // point above it must be found again from the current position.
    for (int i = 0; i < AClicks; ++i) {
        QStyleOptionSlider opt;
        opt.initFrom(ASlider);
        opt.orientation = ASlider->orientation();
        opt.minimum = ASlider->minimum();
        opt.maximum = ASlider->maximum();
        opt.sliderPosition = ASlider->sliderPosition();
        opt.sliderValue = ASlider->value();
        // Fills upsideDown the way QSlider does for its own painting, so a vertical slider counts
        // as upside down unless its appearance is inverted; otherwise the handle rectangle would
        // not match what the widget draws.
        opt.upsideDown = ASlider->invertedAppearance() == (ASlider->orientation() == Qt::Horizontal);
        const QRect handle =
            ASlider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, ASlider);
        // Three pixels above the handle's top edge lands on the groove, not on the handle, so the
        // click pages the slider instead of starting a drag.
        QTest::mouseClick(ASlider, Qt::LeftButton, {}, QPoint(handle.center().x(), handle.top() - 3));
    }
}

// MainChain with two band centres changed so that label formatting can be checked: 999 stays as
// digits and 16000 becomes "16K".
struct Windows : MainChain {
    Windows()
    {
        // Bands 0 and 1 show the two label forms.
        ini->EQBands->Items(0)->CenterFreq = 999;
        ini->EQBands->Items(1)->CenterFreq = 16000;
    }
    ~Windows()
    {
        // Both windows are closed and pending deferred deletions are flushed here, in the derived
        // destructor, so any window scheduled for deletion is gone before the MainChain base and
        // the items the windows point at are destroyed.
        CloseEqualizerWindow();
        CloseCompressorWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(EqualizerWindow, BandsLabelsAndReadouts)
{
    Windows g;
    // Five bands, so only the first five of the twelve sliders, value labels and frequency labels
    // may be visible. The slider minimum of -10 follows the default EQ range.
    g.ini->BandsNum = 5;
    g.item(kEq).Params = QStringList{QStringLiteral("3"), QStringLiteral("-3")};
    ShowEqualizerWindow(&g.item(kEq));
    TEqDSPFrm *w = EqualizerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Equalizer"));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w->TrackBar[i]->isHidden(), i >= 5);
        EXPECT_EQ(w->leq[i]->isHidden(), i >= 5);
        EXPECT_EQ(w->l_eq[i]->isHidden(), i >= 5);
        EXPECT_EQ(w->TrackBar[i]->minimum(), -10);
    }
    EXPECT_EQ(w->leq[0]->text(), QStringLiteral("+3"));
    EXPECT_EQ(w->leq[1]->text(), QStringLiteral("-3"));
    EXPECT_EQ(w->leq[2]->text(), QStringLiteral("0"));
    // The slider runs opposite to the gain: a stored gain of 3 puts the slider at -3, while the
    // label shows "+3".
    EXPECT_EQ(w->TrackBar[0]->value(), -3);
    EXPECT_EQ(w->l_eq[0]->text(), QStringLiteral("999"));
    EXPECT_EQ(w->l_eq[1]->text(), QStringLiteral("16K"));
    // Opening alone writes nothing; the first change writes one gain per band.
    EXPECT_EQ(g.item(kEq).Params.size(), 2);
    // Slider -4 becomes gain "4". The first change writes the whole list at the current band
    // count, five entries, padding the bands that had no value with "0".
    w->TrackBar[2]->setValue(-4);
    EXPECT_EQ(g.item(kEq).Params,
              (QStringList{QStringLiteral("3"), QStringLiteral("-3"), QStringLiteral("4"), QStringLiteral("0"),
                           QStringLiteral("0")}));
    EXPECT_EQ(w->leq[2]->text(), QStringLiteral("+4"));
    orvanta::test::saveScreenshots(*w, QStringLiteral("dsp_equalizer"));
    // Reset flattens the bands.
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(g.item(kEq).Params, QStringList(5, QStringLiteral("0")));
    // A refresh only reaches an open window.
    CloseEqualizerWindow();
    EXPECT_EQ(EqualizerWindow(), nullptr);
    // Refreshing with no window open must not create one, which the loop below confirms for every
    // top-level widget.
    RefreshEqualizerWindow(&g.item(kEq));
    EXPECT_EQ(EqualizerWindow(), nullptr);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_TRUE(!qobject_cast<TEqDSPFrm *>(top) || !top->isVisible());
}

TEST(EqualizerWindow, TwelveBandPresetLoadsIntoTenBands)
{
    Windows g;
    g.ini->BandsNum = 12;
    QStringList gains;
    // Gains run from -6 up to 5, one per band, so each band holds a distinct value that the reload
    // can be checked against.
    for (int i = 0; i < 12; ++i)
        gains << QString::number(i - 6);
    g.item(kEq).Params = gains;
    ShowEqualizerWindow(&g.item(kEq));
    TEqDSPFrm *w = EqualizerWindow();
    ASSERT_TRUE(w->SavePreset(QStringLiteral("Twelve")));
    const QString file = GetEqPresetsFolder() + QStringLiteral("Twelve.eqp");
    const QString hex = settingsHex(file);
    // 96 hex digits are 48 bytes for the twelve bands.
    EXPECT_EQ(hex.size(), 96);
    EXPECT_TRUE(hex.startsWith(QStringLiteral("FAFFFFFFFBFFFFFF")));
    EXPECT_EQ(g.item(kEq).PresetName, QStringLiteral("Twelve"));
    // The preset menu lists it.
    ASSERT_FALSE(w->Preset.Load1->actions().isEmpty());
    EXPECT_EQ(w->Preset.Load1->actions().first()->text(), QStringLiteral("Twelve"));
    CloseEqualizerWindow();

    g.ini->BandsNum = 10;
    g.item(kEq).Params = QStringList(10, QStringLiteral("0"));
    ShowEqualizerWindow(&g.item(kEq));
    w = EqualizerWindow();
    // The preset menu lists the saved preset first. Loading it into ten bands keeps only the first
    // ten gains, and the hidden bars 10 and 11 stay at 0.
    w->Preset.Load1->actions().first()->trigger();
    EXPECT_EQ(g.item(kEq).Params, gains.mid(0, 10));
    EXPECT_EQ(w->TrackBar[10]->value(), 0);
    EXPECT_EQ(w->TrackBar[11]->value(), 0);

    // A damaged preset changes nothing.
    QFile bad(GetEqPresetsFolder() + QStringLiteral("Bad.eqp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The value has 17 hex digits, an odd count, so it cannot form whole bytes. The load fails and
    // the gains and the preset name from the last good load remain.
    bad.write("[Equalizer]\r\nSettings=06000000FAFFFFFF0\r\n");
    bad.close();
    EXPECT_FALSE(w->LoadPresetFile(bad.fileName()));
    EXPECT_EQ(g.item(kEq).Params, gains.mid(0, 10));
    EXPECT_EQ(g.item(kEq).PresetName, QStringLiteral("Twelve"));
    // More gains than a preset holds: nothing is written.
    g.item(kEq).Params = QStringList(13, QStringLiteral("1"));
    // Thirteen gains are more than the twelve-band block holds, so saving fails before any file is
    // created.
    EXPECT_FALSE(w->SavePreset(QStringLiteral("Thirteen")));
    EXPECT_FALSE(QFile::exists(GetEqPresetsFolder() + QStringLiteral("Thirteen.eqp")));
}

TEST(EqualizerWindow, PresetCommandReloadsTheOpenWindow)
{
    Windows g;
    g.item(kEq).Params = QStringList(10, QStringLiteral("0"));
    ShowEqualizerWindow(&g.item(kEq));
    TEqDSPFrm *w = EqualizerWindow();
    std::array<qint32, 12> gains{};
    gains[3] = 5;
    QString err;
    // The preset is written straight to disk with the encoder, not through the window, so only the
    // reload path under test can carry it into the open window.
    ASSERT_TRUE(WriteDspPreset(TDspPresetKind::Equalizer, GetEqPresetsFolder() + QStringLiteral("Talk.eqp"),
                               EncodeEqGains(gains), &err))
        << qPrintable(err);
    EXPECT_EQ(ApplyEqPresetToMainChain(QStringLiteral("Talk")), QString());
    // Gain 5 shows as slider -5 and label "+5", the same sign flip as when the window opens, and
    // it is also stored in the item.
    EXPECT_EQ(w->TrackBar[3]->value(), -5);
    EXPECT_EQ(w->leq[3]->text(), QStringLiteral("+5"));
    EXPECT_EQ(g.item(kEq).Params.value(3), QStringLiteral("5"));
}

TEST(EqualizerWindow, BandSettingsDialogWritesOnlyOnOk)
{
    Windows g;
    ShowEqualizerWindow(&g.item(kEq));
    TEqDSPFrm *w = EqualizerWindow();
    // Cancel runs first, so on the OK pass the dialog still opens with the defaults checked inside
    // the handler: ten bands, range 10 and bandwidth 2.5.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // The handler is queued before the click because the dialog runs its own modal loop; the
        // zero-delay timer fires inside that loop, once the dialog is the active modal widget.
        answerModal<TDSPEqBandsFrm>([ok](TDSPEqBandsFrm *d) {
            EXPECT_EQ(d->uBandsNum->value(), 10);
            EXPECT_TRUE(d->uBand[9]->isEnabled());
            EXPECT_FALSE(d->uBand[10]->isEnabled());
            EXPECT_EQ(d->uBand[0]->value(), 999);
            // Lowering the band count to 6 disables the seventh frequency box at once. Band 11 is
            // still edited while disabled, to show that OK stores it as well.
            d->uBandsNum->setValue(6);
            EXPECT_FALSE(d->uBand[6]->isEnabled());
            d->uRange->setValue(15);
            d->uBandwidth->setValue(1.5);
            d->uBand[11]->setValue(19000);
            if (ok)
                orvanta::test::saveScreenshots(*d, QStringLiteral("dsp_eq_bands"));
            QTest::mouseClick(ok ? d->Button1 : d->Button2, Qt::LeftButton);
        });
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(g.ini->BandsNum, ok ? 6 : 10);
        EXPECT_EQ(g.ini->EQRange, ok ? 15 : 10);
        EXPECT_DOUBLE_EQ(g.ini->Bandwidth, ok ? 1.5 : 2.5);
        // Only OK changes the settings. The window then hides bar 6 and widens the slider range to
        // -15, following the new EQ range.
        EXPECT_EQ(g.ini->EQBands->Items(11)->CenterFreq == 19000, ok);
        EXPECT_EQ(w->TrackBar[6]->isHidden(), ok);
        EXPECT_EQ(w->TrackBar[0]->minimum(), ok ? -15 : -10);
    }
}

TEST(CompressorWindow, ParametersDefaultsAndPresets)
{
    Windows g;
    // Four entries: the window opens with the defaults and writes nothing until a change.
    g.item(kComp).Params = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("4")};
    ShowCompressorWindow(&g.item(kComp));
    TCompressorDSPFrm *w = CompressorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->cpGain->Value(), 4.0f);
    EXPECT_FLOAT_EQ(w->cpThres->Value(), -16.0f);
    EXPECT_FLOAT_EQ(w->cpRatio->Value(), 5.0f);
    EXPECT_FLOAT_EQ(w->cpAttack->Value(), 10.0f);
    EXPECT_FLOAT_EQ(w->cpRelease->Value(), 200.0f);
    EXPECT_EQ(g.item(kComp).Params.size(), 4);
    orvanta::test::saveScreenshots(*w, QStringLiteral("dsp_compressor"));

    const QLocale before;
    // With a German default locale, which uses a decimal comma, setValue(25) must still store the
    // ratio as "2.5" with a point. The locale is put back straight after the change.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w->cpRatio->setValue(25);
    QLocale::setDefault(before);
    EXPECT_EQ(g.item(kComp).Params, (QStringList{QStringLiteral("4"), QStringLiteral("-16"), QStringLiteral("2.5"),
                                                 QStringLiteral("10"), QStringLiteral("200")}));
    QTest::mouseClick(w->btReset, Qt::LeftButton);
    ASSERT_TRUE(w->SavePreset(QStringLiteral("Voice")));
    const QString file = GetCompressorPresetsFolder() + QStringLiteral("Voice.cmp");
    const QString hex = settingsHex(file);
    // 80 hex digits are 40 bytes.
    EXPECT_EQ(hex.size(), 80);
    EXPECT_TRUE(hex.startsWith(QStringLiteral("0000000000001040"))) << qPrintable(hex);

    // A file without the value gives zeros, raised to the minimums.
    QFile empty(GetCompressorPresetsFolder() + QStringLiteral("Empty.cmp"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("[Compressor]\r\n");
    empty.close();
    // A file with no Settings value loads as all zeros. Ratio, attack and release are then raised
    // to their minimum of 1, gain and threshold stay at 0, and the file name becomes the preset
    // name.
    ASSERT_TRUE(w->LoadPresetFile(empty.fileName()));
    EXPECT_EQ(g.item(kComp).Params, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                                                 QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(g.item(kComp).PresetName, QStringLiteral("Empty"));
    // Any other damage is refused and changes nothing.
    QFile bad(GetCompressorPresetsFolder() + QStringLiteral("Bad.cmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Fourteen hex digits are not the full block, so the load is refused and the name and ratio
    // from the "Empty" load remain.
    bad.write("[Compressor]\r\nSettings=00000000000010\r\n");
    bad.close();
    EXPECT_FALSE(w->LoadPresetFile(bad.fileName()));
    EXPECT_EQ(g.item(kComp).PresetName, QStringLiteral("Empty"));
    EXPECT_EQ(g.item(kComp).Params.at(2), QStringLiteral("1"));
    // Back to the saved one.
    ASSERT_TRUE(w->LoadPresetFile(file));
    // "Voice" was saved just after Reset, so reloading it gives the defaults, including ratio 5,
    // not the 2.5 set earlier.
    EXPECT_EQ(g.item(kComp).Params, (QStringList{QStringLiteral("4"), QStringLiteral("-16"), QStringLiteral("5"),
                                                 QStringLiteral("10"), QStringLiteral("200")}));
}

TEST(AutoAmpWindow, LevelsResetPresetsAndPushes)
{
    TProfileStd prof;
    // The window reads and writes the global profile, so it points at a local one for the test and
    // is cleared at the end.
    Profile = &prof;
    const QString data = orvanta::test::makeScratchDir(QStringLiteral("autoamp"));
    InitPluginSupport(nullptr, data, QString(), {}, {}, QString(), nullptr);
    AutoAmpParams.Reset();
    AutoAmpParams.AutoAmpPreset.target_lev = 0.0f;
    AutoAmpParams.AutoAmpOn = true;
    prof.AutoAmpUsePrescan = true;

    // Pushes are counted from here, so each later check counts only the pushes made by this
    // window.
    const int pushes = AutoAmpPushCount();
    ShowAutoAmp();
    TAutoAmpFrm *w = AutoAmpWindow();
    ASSERT_NE(w, nullptr);
    // -80 dB raised to the control's -15 dB, and stored so; one push for the whole load.
    EXPECT_FLOAT_EQ(w->datarg->Value(), -15.0f);
    // A target level of 0 is below the control's range. The control shows -15 dB and that level is
    // written back into the settings, all within the single push made by loading.
    EXPECT_EQ(float(AutoAmpParams.AutoAmpPreset.target_lev), AutoAmpDbToLevel(-15.0f));
    EXPECT_TRUE(w->chOn->isChecked());
    EXPECT_EQ(AutoAmpPushCount(), pushes + 1);
    orvanta::test::saveScreenshots(*w, QStringLiteral("dsp_autoamp"));
    // A second show returns the same window instead of making a new one.
    ShowAutoAmp();
    EXPECT_EQ(AutoAmpWindow(), w);

    // The pre-scan box writes the profile and pushes nothing.
    QTest::mouseClick(w->chAutoAmpPrescan, Qt::LeftButton, {}, QPoint(8, w->chAutoAmpPrescan->height() / 2));
    EXPECT_FALSE(prof.AutoAmpUsePrescan);
    EXPECT_EQ(AutoAmpPushCount(), pushes + 1);
    QTest::mouseClick(w->chOn, Qt::LeftButton, {}, QPoint(8, w->chOn->height() / 2));
    EXPECT_FALSE(AutoAmpParams.AutoAmpOn);
    EXPECT_EQ(AutoAmpPushCount(), pushes + 2);

    QTest::mouseClick(w->btReset, Qt::LeftButton);
    // Reset sets quiet to -29 dB as a level, 10^(-29/20) ≈ 0.0355, with target 1, rate 0.1 and
    // delay 1.
    EXPECT_EQ(float(AutoAmpParams.AutoAmpPreset.quiet_lev), float(std::pow(10.0, -29.0 / 20.0)));
    EXPECT_EQ(float(AutoAmpParams.AutoAmpPreset.target_lev), 1.0f);
    EXPECT_EQ(float(AutoAmpParams.AutoAmpPreset.rate), 0.1f);
    EXPECT_EQ(float(AutoAmpParams.AutoAmpPreset.delay), 1.0f);
    ASSERT_TRUE(w->SavePreset(QStringLiteral("Default")));
    EXPECT_EQ(settingsHex(GetAutoAmpPresetsFolder() + QStringLiteral("Default.prs")),
              QStringLiteral("0000803FE154113DCDCCCC3D0000803F"));

    // A bit-exact round trip of values the controls set.
    w->datarg->setValueF(-7.3f);
    w->daquiet->setValueF(-41.7f);
    w->darate->setValueF(0.37f);
    w->dadelay->setValueF(4.4f);
    // The preset is compared byte for byte after the round trip, so the save must write the stored
    // floats exactly, not values recomputed from the controls.
    const FX_AUTOAMPPRESET saved = AutoAmpParams.AutoAmpPreset;
    ASSERT_TRUE(w->SavePreset(QStringLiteral("Evening")));
    QTest::mouseClick(w->btReset, Qt::LeftButton);
    ASSERT_TRUE(w->LoadPresetFile(GetAutoAmpPresetsFolder() + QStringLiteral("Evening.prs")));
    EXPECT_EQ(std::memcmp(&saved, &AutoAmpParams.AutoAmpPreset, sizeof saved), 0);
    EXPECT_FLOAT_EQ(w->datarg->Value(), -7.3f);
    // A short block is refused and changes nothing.
    QFile bad(GetAutoAmpPresetsFolder() + QStringLiteral("Short.prs"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Eight hex digits are shorter than the 16-byte block, so the load is refused and the preset
    // keeps the "Evening" values.
    bad.write("[AutoAmp]\r\nSettings=0000803F\r\n");
    bad.close();
    EXPECT_FALSE(w->LoadPresetFile(bad.fileName()));
    EXPECT_EQ(std::memcmp(&saved, &AutoAmpParams.AutoAmpPreset, sizeof saved), 0);

    w->close();
    // Closing schedules the window for deletion, and flushing the deferred deletes must clear the
    // pointer that AutoAmpWindow returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AutoAmpWindow(), nullptr);
    DonePluginSupport();
    Profile = nullptr;
}

TEST(DspEndToEnd, MouseRaisedBandAndLowerThresholdAreHeardAndPresetsComeBack)
{
    // The chain starts empty, so both items are added through the list dialog as a user would.
    // Each answer is queued before the Add click that opens the modal dialog.
    MainChain g(true);
    // The two built-in items, added and switched on as an operator would.
    for (const char *name : {"Equalizer", "Compressor"}) {
        answerModal<TDSPListFrm>([name](TDSPListFrm *d) {
            d->ListView1->setCurrentItem(d->ListView1->findItems(QLatin1String(name), Qt::MatchExactly).value(0));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(g.frame->btDSPAdd, Qt::LeftButton);
    }
    ASSERT_EQ(g.player.DSPList->Count(), 2);
    g.check(kEq, true);
    g.check(kComp, true);
    g.select(kEq);
    QTest::mouseClick(g.frame->btDSPConfig, Qt::LeftButton);
    TEqDSPFrm *eq = EqualizerWindow();
    ASSERT_NE(eq, nullptr);
    // Band 5 is 1 kHz.
    ASSERT_EQ(eq->l_eq[5]->text(), QStringLiteral("1K"));
    // Below the compressor's threshold only its make-up gain applies.
    const double flat = g.levelDb(1000, -40.0);
    // Six clicks above the handle raise band 5 by six steps, to gain +6. The rendered level must
    // rise by 6 dB, within 0.2.
    clickAboveHandle(eq->TrackBar[5], 6);
    EXPECT_EQ(eq->leq[5]->text(), QStringLiteral("+6"));
    EXPECT_EQ(g.item(kEq).Params.value(5), QStringLiteral("6"));
    EXPECT_NEAR(g.levelDb(1000, -40.0) - flat, 6.0, 0.2);

    g.select(kComp);
    QTest::mouseClick(g.frame->btDSPConfig, Qt::LeftButton);
    TCompressorDSPFrm *comp = CompressorWindow();
    ASSERT_NE(comp, nullptr);
    // A -20 dB tone leaves the equaliser at -14 dB: 2 dB over the default threshold, 16 dB over -30.
    // Output: threshold + excess / ratio 5 + make-up 4; the step between the two follows that law exactly.
    comp->cpThres->setValueF(-16.0f);
    const double high = g.levelDb(1000, -20.0);
    // The expected levels work out as -16 + 0.4 + 4 = -11.6 dB at threshold -16, and -30 + 3.2 + 4
    // = -22.8 dB at threshold -30. The gap between them is 14 × 0.8 = 11.2 dB.
    EXPECT_NEAR(high, -16.0 + 2.0 / 5 + 4, 1.0);
    comp->cpThres->setValueF(-30.0f);
    const double low = g.levelDb(1000, -20.0);
    EXPECT_NEAR(low, -30.0 + 16.0 / 5 + 4, 1.0);
    EXPECT_NEAR(high - low, 14.0 * (1.0 - 1.0 / 5), 0.2);
    ASSERT_TRUE(eq->SavePreset(QStringLiteral("Morning")));
    ASSERT_TRUE(comp->SavePreset(QStringLiteral("Morning")));
    const QStringList eqParams = g.item(kEq).Params, compParams = g.item(kComp).Params;
    CloseEqualizerWindow();
    CloseCompressorWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Flattened, then both presets reloaded in fresh windows: the same values and the same sound.
    g.item(kEq).Params = QStringList(10, QStringLiteral("0"));
    // The equaliser is flattened and the compressor list is emptied, then each window's Reset
    // writes known values. The -20 dB tone then sits below the default threshold, so it comes out
    // at -16 dB.
    g.item(kComp).Params.clear();
    ShowEqualizerWindow(&g.item(kEq));
    QTest::mouseClick(EqualizerWindow()->SpeedButton2, Qt::LeftButton);
    ShowCompressorWindow(&g.item(kComp));
    QTest::mouseClick(CompressorWindow()->btReset, Qt::LeftButton);
    // Below the default threshold: only the make-up gain.
    EXPECT_NEAR(g.levelDb(1000, -20.0), -20.0 + 4, 0.3);
    ASSERT_TRUE(EqualizerWindow()->LoadPresetFile(GetEqPresetsFolder() + QStringLiteral("Morning.eqp")));
    ASSERT_TRUE(CompressorWindow()->LoadPresetFile(GetCompressorPresetsFolder() + QStringLiteral("Morning.cmp")));
    EXPECT_EQ(g.item(kEq).Params, eqParams);
    EXPECT_EQ(g.item(kComp).Params, compParams);
    // After both presets load, the parameters match the saved lists and the rendered level matches
    // the earlier low-threshold result within 0.05 dB.
    EXPECT_NEAR(g.levelDb(1000, -20.0), low, 0.05);
    CloseEqualizerWindow();
    CloseCompressorWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
