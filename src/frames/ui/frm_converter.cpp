/*
 * Builds the converter dialog: an output-folder row, a codec combo that lists encoder presets, and
 * an encoder group whose three fields edit the selected preset. The TConverterModel in FModel
 * holds the presets, the selected index, a working copy in Edit and OutDir; the widgets only
 * mirror it. Picking in the combo selects in the model and shows that preset. Add and Save copy
 * the fields into Edit first, Delete does not, and all three refill the combo afterwards. OK
 * copies the fields and folder back and, when Profile is set, lets the model store the choice
 * before the dialog closes.
 */
#include "frames/ui/frm_converter.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace orvanta::convert;

namespace {

// Creates a T from the given arguments with the parent appended last, as in QLabel(text, parent),
// and sets its object name.
template <typename T, typename... A>
T *named(QWidget *AParent, const char *AName, A &&...AArgs)
{
    T *w = new T(std::forward<A>(AArgs)..., AParent);
    w->setObjectName(QString::fromLatin1(AName));
    return w;
}

} // namespace

TConverterFrm::TConverterFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("ConverterFrm"));
    setWindowTitle(QStringLiteral("Converter"));
    Label11 = named<QLabel>(this, "Label11", QStringLiteral("Папка для сохранения:"));
    edto = named<QLineEdit>(this, "edto");
    edto->setToolTip(QStringLiteral("Output folder"));
    Button5 = named<QPushButton>(this, "Button5", QStringLiteral("..."));
    Button5->setToolTip(QStringLiteral("Select dir"));
    Label12 = named<QLabel>(this, "Label12", QStringLiteral("Кодек:"));
    cbcodec = named<QComboBox>(this, "cbcodec");
    gbEncoder = named<QGroupBox>(this, "gbEncoder", QStringLiteral("Encoder settings"));
    Label14 = named<QLabel>(gbEncoder, "Label14", QStringLiteral("Name:"));
    prsname = named<QLineEdit>(gbEncoder, "prsname");
    // The field limits come from the model's size constants, so a typed name, command or extension
    // can never exceed what a preset holds.
    prsname->setMaxLength(EncoderPresetNameSize);
    Label15 = named<QLabel>(gbEncoder, "Label15", QStringLiteral("Command line:"));
    prscomm = named<QLineEdit>(gbEncoder, "prscomm");
    prscomm->setMaxLength(EncoderPresetCommandSize);
    prscomm->setMinimumWidth(380);
    prscomm->setToolTip(QStringLiteral("The encoder reads 16-bit stereo PCM from standard input. ::s stands for the output "
                                       "file, %SR for the sample rate in kHz, %SRh in Hz."));
    Label13 = named<QLabel>(gbEncoder, "Label13", QStringLiteral("Менять расширение на"));
    prsext = named<QLineEdit>(gbEncoder, "prsext");
    prsext->setToolTip(QStringLiteral("Extention"));
    prsext->setMaxLength(EncoderPresetExtSize);
    Button8 = named<QPushButton>(gbEncoder, "Button8", QStringLiteral("Add"));
    Button6 = named<QPushButton>(gbEncoder, "Button6", QStringLiteral("Save"));
    Button7 = named<QPushButton>(gbEncoder, "Button7", QStringLiteral("Delete"));
    Button1 = named<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button1->setDefault(true);
    Button2 = named<QPushButton>(this, "Button2", QStringLiteral("Cancel"));

    auto *layout = new QVBoxLayout(this);
    auto *out = new QHBoxLayout;
    out->addWidget(Label11);
    out->addWidget(edto, 1);
    out->addWidget(Button5);
    layout->addLayout(out);
    auto *codec = new QHBoxLayout;
    codec->addWidget(Label12);
    codec->addWidget(cbcodec, 1);
    layout->addLayout(codec);
    auto *form = new QFormLayout;
    form->addRow(Label14, prsname);
    form->addRow(Label15, prscomm);
    form->addRow(Label13, prsext);
    auto *presetButtons = new QHBoxLayout;
    presetButtons->addStretch();
    for (QPushButton *b : {Button8, Button6, Button7})
        presetButtons->addWidget(b);
    auto *group = new QVBoxLayout(gbEncoder);
    group->addLayout(form);
    group->addLayout(presetButtons);
    layout->addWidget(gbEncoder);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    // This reacts only to user choices: RefillPresets blocks the combo's signals while it rebuilds
    // it and selects in the model itself.
    connect(cbcodec, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        FModel.Select(AIndex);
        ShowSelected();
    });
    connect(Button5, &QPushButton::clicked, this, [this] {
        QString folder = edto->text();
        if (SelectFolder(this, folder))
            edto->setText(folder);
    });
    // The current fields are taken into Edit before Add, so the new preset is what the user typed.
    // On failure the error is shown and the combo is still refilled from the model's selection.
    connect(Button8, &QPushButton::clicked, this, [this] {
        TakeEdits();
        QString error;
        if (!FModel.Add(error))
            MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        RefillPresets(FModel.Selected());
    });
    connect(Button6, &QPushButton::clicked, this, [this] {
        TakeEdits();
        FModel.SaveSelected();
        RefillPresets(FModel.Selected());
    });
    // Delete does not call TakeEdits, so unsaved changes in the fields are dropped when the refill
    // shows the newly selected preset.
    connect(Button7, &QPushButton::clicked, this, [this] {
        FModel.DeleteSelected();
        RefillPresets(FModel.Selected());
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    TranslateCaptions(this, QStringLiteral("Converter.Captions"), false);
    ApplyAuxFont(this);
    // Load must run before RefillPresets and before OutDir is read into edto, since both read the
    // model's loaded state.
    FModel.Load(EncoderPresetsFileName(), Profile);
    RefillPresets(FModel.Selected());
    edto->setText(FModel.OutDir);
}

// Rebuilds the combo from the model's presets and reselects ASelect. An index past the end becomes
// -1; for example ASelect 3 with three presets leaves nothing selected.
void TConverterFrm::RefillPresets(int ASelect)
{
    {
        // While the blocker lives, clear and addItem cannot fire currentIndexChanged, which would
        // otherwise call Select with passing indexes such as 0 during the rebuild.
        const QSignalBlocker quiet(cbcodec);
        cbcodec->clear();
        for (const TEncoderPreset &p : FModel.Presets())
            cbcodec->addItem(p.Name);
        cbcodec->setCurrentIndex(ASelect < cbcodec->count() ? ASelect : -1);
    }
    // After the blocker ends, the model is told the final index once, -1 included, so model and
    // combo agree.
    FModel.Select(cbcodec->currentIndex());
    ShowSelected();
}

void TConverterFrm::ShowSelected()
{
    // With no selection the fields keep whatever text they held.
    if (FModel.Selected() < 0)
        return;
    prsname->setText(FModel.Edit.Name);
    prscomm->setText(FModel.Edit.Command);
    prsext->setText(FModel.Edit.Ext);
}

void TConverterFrm::TakeEdits()
{
    // Replaces the whole working copy, so every field the model keeps in Edit comes from the
    // widgets at this moment.
    FModel.Edit = {prsname->text(), prscomm->text(), prsext->text()};
}

// A failed Accept shows its error, but the dialog still closes as accepted.
void TConverterFrm::accept()
{
    TakeEdits();
    FModel.OutDir = edto->text();
    QString error;
    if (Profile && !FModel.Accept(*Profile, error))
        MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    QDialog::accept();
}

bool ShowConverter(QWidget *AParent)
{
    TConverterFrm dialog(AParent);
    // A load error is reported before the dialog opens, and the dialog is still shown with
    // whatever the model holds.
    if (!dialog.Model().LoadError().isEmpty())
        MyMessageBox(QStringLiteral("ERROR: Cannot load encoder presets!\n") + dialog.Model().LoadError(),
                     QStringLiteral("Error: Settings.Show"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    return dialog.exec() == QDialog::Accepted;
}
