/*
 * Builds the modal dialog that edits one file type's bed files and bed level. Load copies
 * TFileTypeBedValues into the list and the level bar. Store builds a fresh value set from the list
 * rows and the bar and writes it into the file type. ShowFileTypeBed loads the dialog, runs it,
 * and stores only after OK.
 */
#include "settingsui/ui/frm_ft_bed.h"

#include "controls/bar.h"
#include "core/items/ov_filetypes.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_files.h"
#include "settingsui/beds/filetype_bed_values.h"
#include "settingsui/mic/mic_values.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

using orvanta::settingsui::named;

TFileTypeBedFrm::TFileTypeBedFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FileTypeBedFrm"));
    setWindowTitle(QStringLiteral("File type bed"));
    auto *v = new QVBoxLayout(this);
    auto *list = new QHBoxLayout;
    lbBedFilename = named(new QListWidget(this), "lbBedFilename");
    list->addWidget(lbBedFilename, 1);
    auto *tools = new QVBoxLayout;
    btAdd = named(new QPushButton(QStringLiteral("+"), this), "btAdd");
    btRemove = named(new QPushButton(QStringLiteral("-"), this), "btRemove");
    // Narrow buttons that are not auto-default, so focusing one does not make Enter press it.
    for (QPushButton *b : {btAdd, btRemove}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    list->addLayout(tools);
    v->addLayout(list, 1);
    // The bar places its caption and value labels itself, on its parent, left and right of it.
    auto *barHost = new QWidget(this);
    // Fixed at 30 pixels to fit the bar, which showEvent places by hand at y 2 with height 26.
    barHost->setFixedHeight(30);
    tbFTBedLevel = named(new TLBar(barHost), "tbFTBedLevel");
    tbFTBedLevel->setOrientation(Qt::Horizontal);
    tbFTBedLevel->setPrec(0);
    tbFTBedLevel->setMinValue(TMicBedValues::kMinLevel);
    tbFTBedLevel->setMaxValue(TMicBedValues::kMaxLevel);
    tbFTBedLevel->setUnit(QStringLiteral("dB"));
    tbFTBedLevel->setShowSign(true);
    tbFTBedLevel->setLabelSpacing(6);
    tbFTBedLevel->setCaption(QStringLiteral("Bed level:"));
    tbFTBedLevel->Loaded();
    v->addWidget(barHost);
    v->addLayout(orvanta::settingsui::dialogButtons(this, &btOK, &btCancel));
    resize(440, 300);
    connect(btAdd, &QPushButton::clicked, this, [this] {
        AddFiles(QFileDialog::getOpenFileNames(this, QString(), QString(),
                                               orvanta::QtNameFilter(BuildPlayableFileFilter())));
    });
    connect(btRemove, &QPushButton::clicked, this, &TFileTypeBedFrm::RemoveSelected);
    TranslateCaptions(this, QStringLiteral("FileTypeBed.Captions"), false);
}

void TFileTypeBedFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The bar starts right of its caption's text.
    const int left = tbFTBedLevel->Label1() ? tbFTBedLevel->Label1()->sizeHint().width() + ScaleToDPI(9) : 0;
    QWidget *host = tbFTBedLevel->parentWidget();
    tbFTBedLevel->setGeometry(left, 2, qMax(60, host->width() - left - 70), 26);
}

void TFileTypeBedFrm::Load(const TPlFileType &AType)
{
    const TFileTypeBedValues v = TFileTypeBedValues::Load(AType);
    // The list is replaced rather than appended to, so loading twice does not duplicate files.
    lbBedFilename->clear();
    lbBedFilename->addItems(v.Files);
    tbFTBedLevel->setValueF(float(v.Level));
}

void TFileTypeBedFrm::Store(TPlFileType &AType) const
{
    TFileTypeBedValues v;
    for (int i = 0; i < lbBedFilename->count(); ++i)
        v.Files << lbBedFilename->item(i)->text();
    v.Level = tbFTBedLevel->Value();
    v.Store(AType);
}

void TFileTypeBedFrm::AddFiles(const QStringList &AFiles) { lbBedFilename->addItems(AFiles); }

// Deleting a list item also removes it from the widget.
void TFileTypeBedFrm::RemoveSelected() { qDeleteAll(lbBedFilename->selectedItems()); }

bool ShowFileTypeBed(TPlFileType &AType, const QString &ALevelCaption, QWidget *AOwner)
{
    TFileTypeBedFrm f(AOwner);
    // An empty caption keeps the bar's own "Bed level:" caption.
    if (!ALevelCaption.isEmpty())
        f.tbFTBedLevel->setCaption(ALevelCaption);
    f.Load(AType);
    if (f.exec() != QDialog::Accepted)
        return false;
    f.Store(AType);
    return true;
}
