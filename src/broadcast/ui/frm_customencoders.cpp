/*
 * Edits the broadcast settings' list of custom encoders in place. The list box holds one row per
 * encoder in collection order, so row k always stands for CustomEncoders item k. Picking a row
 * loads its name, command line and MIME type into the three edits, and typing in any of them
 * writes all three straight back to that encoder under the broadcast lock. Add and Delete change
 * the collection and then rebuild the list with FillList, which leaves nothing selected. InUpdate
 * marks the stretches where the form fills itself, and EditChanged ignores calls made during them.
 */
#include "broadcast/ui/frm_customencoders.h"

#include "broadcast/outputs/bo_formats.h"
#include "broadcast/ui/form_rows.h"
#include "controls/mz_accessible_controls.h"
#include "core/settings/basetype_settings.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TCustomEncodersFrm::TCustomEncodersFrm(TBroadcastSettings *ASettings, QWidget *AParent)
    : QDialog(AParent), FSettings(ASettings)
{
    setObjectName(QStringLiteral("CustomEncodersFrm"));
    setWindowTitle(QStringLiteral("Custom encoders"));
    auto *top = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    top->addWidget(ListBox1);
    auto *form = new QFormLayout;
    // Each edit and its label go into FEditControls so SelectionChanged can enable or disable them
    // as a group. Only user typing (textEdited) reaches EditChanged.
    auto addEdit = [&](const QString &ALabel, const char *AName) {
        QLabel *l = nullptr;
        TMzEdit *e = AddLabelledEdit(form, ALabel, AName, false, &l);
        FEditControls << e << l;
        connect(e, &QLineEdit::textEdited, this, &TCustomEncodersFrm::EditChanged);
        return e;
    };
    edName = addEdit(QStringLiteral("Name"), "edName");
    edCommandLine = addEdit(QStringLiteral("Command line"), "edCommandLine");
    edContentType = addEdit(QStringLiteral("MIME type"), "edContentType");
    top->addLayout(form);
    auto *buttons = new QHBoxLayout;
    btAdd = new QPushButton(QStringLiteral("Add"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btDelete = new QPushButton(QStringLiteral("Delete"), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(btAdd);
    buttons->addWidget(btDelete);
    buttons->addStretch();
    buttons->addWidget(btClose);
    top->addLayout(buttons);
    connect(btAdd, &QPushButton::clicked, this, &TCustomEncodersFrm::AddClick);
    connect(btDelete, &QPushButton::clicked, this, &TCustomEncodersFrm::DeleteClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TCustomEncodersFrm::SelectionChanged);
    TranslateCaptions(this, QStringLiteral("CustomEncoders.Caption"), false);
    SetStandardFormFont(this);
    // Empty captions are filled from hints only when the application's "tag" property is 1.
    if (qApp->property("tag").toInt() == 1)
        SetEmptyCaptionsFromHints(this);
    FillList();
}

void TCustomEncodersFrm::FillList()
{
    InUpdate = true;
    ListBox1->clear();
    if (FSettings) {
        orvanta::BroadcastLocker lock;
        // Rows are added in collection order, and EditChanged and DeleteClick rely on the row
        // index matching the encoder index.
        for (int i = 0; i < FSettings->CustomEncoders->Count(); ++i)
            ListBox1->addItem(FSettings->CustomEncoders->Items(i)->Name);
    }
    ListBox1->setCurrentRow(-1);
    InUpdate = false;
    // Called directly because clearing and going to row -1 need not emit currentRowChanged. This
    // makes sure the edits end up cleared and disabled.
    SelectionChanged();
}

void TCustomEncodersFrm::SelectionChanged()
{
    const int k = ListBox1->currentRow();
    // With no row (k = -1), every edit and label is disabled and emptied.
    for (QWidget *w : FEditControls)
        w->setEnabled(k >= 0);
    InUpdate = true;
    if (k >= 0 && FSettings) {
        orvanta::BroadcastLocker lock;
        const TCustomEncoder *e = FSettings->CustomEncoders->Items(k);
        edName->setText(e->Name);
        edCommandLine->setText(e->CommandLine);
        edContentType->setText(e->ContentType);
    } else {
        edName->clear();
        edCommandLine->clear();
        edContentType->clear();
    }
    InUpdate = false;
}

void TCustomEncodersFrm::EditChanged()
{
    const int k = ListBox1->currentRow();
    // Ignores changes while the form fills itself or when nothing is selected.
    if (InUpdate || k < 0 || !FSettings)
        return;
    {
        orvanta::BroadcastLocker lock;
        TCustomEncoder *e = FSettings->CustomEncoders->Items(k);
        e->Name = edName->text();
        e->CommandLine = edCommandLine->text();
        e->ContentType = edContentType->text();
    }
    // Keeps the list row's caption in step with the edited name.
    ListBox1->item(k)->setText(edName->text());
}

void TCustomEncodersFrm::AddClick()
{
    if (!FSettings)
        return;
    {
        orvanta::BroadcastLocker lock;
        TCustomEncoder *e = FSettings->CustomEncoders->Add();
        // The name comes from the count after adding, so with two encoders the new one is ENC3.
        // Names are not checked against existing ones, so after a delete the same name can appear
        // twice.
        e->Name = QStringLiteral("ENC%1").arg(FSettings->CustomEncoders->Count());
    }
    // Rebuilding clears the selection, so the new encoder has to be picked in the list before it
    // can be edited.
    FillList();
}

void TCustomEncodersFrm::DeleteClick()
{
    const int k = ListBox1->currentRow();
    if (k < 0 || !FSettings)
        return;
    if (MyMessageBox(FStrConfirm, QStringLiteral("Delete"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) != orvanta::IDYES)
        return;
    {
        orvanta::BroadcastLocker lock;
        FSettings->CustomEncoders->Delete(k);
        // Outputs refer to custom encoders by format number fmtCustom + index, so removing item k
        // shifts the rest. With k = 1, an output on fmtCustom + 1 falls back to fmtMP3 and one on
        // fmtCustom + 2 becomes fmtCustom + 1. An output on fmtCustom + 0 or on a fixed format is
        // left alone.
        for (int i = 0; i < FSettings->BOutputs->Count(); ++i) {
            TBroadcastOutput *o = FSettings->BOutputs->Items(i);
            if (o->iFormat == orvanta::fmtCustom + k)
                o->iFormat = orvanta::fmtMP3;
            else if (o->iFormat > orvanta::fmtCustom + k)
                --o->iFormat;
        }
    }
    FillList();
}
