/*
 * Builds the AUX settings dialog: the output device list from AuxOutputNames, a switch to
 * attenuate the main playlist, and a 0–100 playlist level slider with a label showing its number.
 * A grid lays out the widgets, and the dialog takes the layout's fixed size. OK accepts and Cancel
 * rejects, and the shown code stores nothing: the choices stay in the public widgets. Captions,
 * hints and font are applied on each show.
 */
#include "frames/ui/frm_auxsettings.h"

#include "controls/bar.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "frames/auxplayer/aux_player.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TAuxSettingsFrm::TAuxSettingsFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("AuxSettingsFrm"));
    setWindowTitle(QStringLiteral("AUX"));
    // Gives the widget its object name and returns it, so the names can be set in one line each.
    const auto named = [](QWidget *AWidget, const char *AName) {
        AWidget->setObjectName(QLatin1String(AName));
        return AWidget;
    };
    Label1 = new QLabel(QStringLiteral("Output device:"), this);
    named(Label1, "Label1");
    chOutIdx = new QComboBox(this);
    named(chOutIdx, "chOutIdx");
    chOutIdx->addItems(orvanta::AuxOutputNames());
    chAttMainPlaylist = new QCheckBox(QStringLiteral("Attenuate main playlist when playing"), this);
    named(chAttMainPlaylist, "chAttMainPlaylist");
    Label2 = new QLabel(QStringLiteral("Set playlist level to"), this);
    named(Label2, "Label2");
    tbPlaylistVol = new TTBar(this);
    named(tbPlaylistVol, "tbPlaylistVol");
    tbPlaylistVol->setOrientation(Qt::Horizontal);
    tbPlaylistVol->setRange(0, 100);
    tbPlaylistVol->setValue(100);
    tbPlaylistVol->setToolTip(QStringLiteral("Reset: right click"));
    // Starts at "100" to match the slider: setValue(100) runs before the valueChanged connection,
    // so no signal sets this label.
    Label13 = new QLabel(QStringLiteral("100"), this);
    named(Label13, "Label13");
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    named(Button1, "Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    named(Button2, "Button2");

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(chOutIdx, 0, 1, 1, 2);
    grid->addWidget(chAttMainPlaylist, 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(tbPlaylistVol, 2, 1);
    grid->addWidget(Label13, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    // SetFixedSize fixes the dialog at the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(tbPlaylistVol, &QSlider::valueChanged, this, [this](int AValue) { Label13->setText(QString::number(AValue)); });
    // A right click resets the level to 100, and the label follows through valueChanged.
    connect(tbPlaylistVol, &TTBar::OnMouseRight, this, [this] { tbPlaylistVol->setValue(100); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAuxSettingsFrm::showEvent(QShowEvent *AEvent)
{
    // Translated on every show, before the base showEvent, so captions, hints and font are in
    // place when the dialog appears, and a language change takes effect the next time it opens.
    TranslateCaptions(this, QStringLiteral("Aux.Settings.Captions"), false);
    TranslateProperty(this, GetLangFileName(), QStringLiteral("Aux.Settings.Hints"), QStringLiteral("Hint"), false);
    ApplyAuxFont(this);
    QDialog::showEvent(AEvent);
}
