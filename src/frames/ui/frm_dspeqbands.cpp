/*
 * Modal dialog that edits the band layout shared by every equaliser: band count, bandwidth, range
 * and twelve centre frequencies, all stored in the plugins system ini. Each show fills the fields
 * from the ini. OK writes all of them back and accepts; Cancel changes nothing. Without an ini the
 * fields keep their spin box defaults, and OK only accepts.
 */
#include "frames/ui/frm_dspeqbands.h"

#include "audio/dsp/ov_plugins.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/eq_bands.h"
#include "core/ui/com_translate.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TDSPEqBandsFrm::TDSPEqBandsFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("DSPEqBandsFrm"));
    setWindowTitle(QStringLiteral("EQ Bands"));
    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout();
    // Creates a named label owned by the dialog, so the captions can be found by object name.
    auto label = [this](const QString &AName, const QString &AText) {
        auto *l = new QLabel(AText, this);
        l->setObjectName(AName);
        return l;
    };
    uBandsNum = new QSpinBox(this);
    uBandsNum->setObjectName(QStringLiteral("uBandsNum"));
    uBandsNum->setRange(0, 12);
    top->addWidget(label(QStringLiteral("Label1"), QStringLiteral("Bands (0-12):")), 0, 0);
    top->addWidget(uBandsNum, 0, 1);
    uBandwidth = new QDoubleSpinBox(this);
    uBandwidth->setObjectName(QStringLiteral("uBandwidth"));
    uBandwidth->setRange(0.1, 6.0);
    uBandwidth->setSingleStep(0.1);
    uBandwidth->setDecimals(1);
    top->addWidget(label(QStringLiteral("Label2"), QStringLiteral("Bandwidth (0.1-6):")), 1, 0);
    top->addWidget(uBandwidth, 1, 1);
    top->addWidget(label(QStringLiteral("Label3"), QStringLiteral("octaves")), 1, 2);
    uRange = new QSpinBox(this);
    uRange->setObjectName(QStringLiteral("uRange"));
    uRange->setRange(0, 20);
    top->addWidget(label(QStringLiteral("Label4"), QStringLiteral("Range (dB)")), 2, 0);
    top->addWidget(uRange, 2, 1);
    v->addLayout(top);
    v->addWidget(label(QStringLiteral("Label5"), QStringLiteral("Center frequency (1-25000Hz)")));
    auto *bands = new QGridLayout();
    // Bands are laid out in two columns of six. Band index i goes to row i % 6 and to columns (i /
    // 6) * 2 and (i / 6) * 2 + 1; for example, index 7 ("Band 8") sits in row 1, columns 2 and 3.
    for (int i = 0; i < 12; ++i) {
        uBand[i] = new QSpinBox(this);
        uBand[i]->setObjectName(QStringLiteral("uBand%1").arg(i));
        uBand[i]->setRange(1, 25000);
        bands->addWidget(label(QStringLiteral("lbBand%1").arg(i), QStringLiteral("Band %1:").arg(i + 1)), i % 6, (i / 6) * 2);
        bands->addWidget(uBand[i], i % 6, (i / 6) * 2 + 1);
    }
    v->addLayout(bands);
    auto *buttons = new QHBoxLayout();
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    // Any change to the band count re-enables the frequency rows. The uRange connection runs the
    // same refresh.
    connect(uBandsNum, &QSpinBox::valueChanged, this, [this] { EnableBandRows(); });
    connect(uRange, &QSpinBox::valueChanged, this, [this] { EnableBandRows(); });
    connect(Button1, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    TranslateCaptions(this, QStringLiteral("EqualizerBands.Captions"), false);
}

void TDSPEqBandsFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    const TSystemIniBase *ini = GetPluginsSystemIni();
    if (!ini)
        return;
    // Values outside a spin box's range are clamped, e.g. a stored count of 15 shows 12.
    // EnableBandRows is called explicitly because setValue signals only when the value changes.
    uBandsNum->setValue(ini->BandsNum);
    EnableBandRows();
    uBandwidth->setValue(ini->Bandwidth);
    for (int i = 0; i < 12; ++i)
        uBand[i]->setValue(i < ini->EQBands->Count() ? ini->EQBands->Items(i)->CenterFreq : 1);
    uRange->setValue(ini->EQRange);
}

void TDSPEqBandsFrm::EnableBandRows()
{
    // Rows past the count are only disabled; they keep their values, and OK still saves them.
    for (int i = 0; i < 12; ++i)
        uBand[i]->setEnabled(i < uBandsNum->value());
}

void TDSPEqBandsFrm::OkClick()
{
    if (TSystemIniBase *ini = GetPluginsSystemIni()) {
        ini->BandsNum = uBandsNum->value();
        ini->Bandwidth = uBandwidth->value();
        // EQBands is padded to twelve entries so every spin box has an entry to write into,
        // disabled rows included.
        while (ini->EQBands->Count() < 12)
            ini->EQBands->Add();
        for (int i = 0; i < 12; ++i)
            ini->EQBands->Items(i)->CenterFreq = uBand[i]->value();
        ini->EQRange = uRange->value();
    }
    accept();
}
