/*
 * Builds and runs the jingle-list dialog. A three-column tree holds one row per jingle slot: the
 * slot number, the shown name and a hidden full path. The side buttons edit the selected row.
 * showEvent fills the rows from the profile's jingle entries and the slider from JVol. Slots reads
 * the path column back into a TJingleList, which LoadClick, SaveClick and OkClick share. The
 * slider writes the profile at once, but the rows reach the profile only through OK. A 50 ms timer
 * enables the row buttons only while a row is selected.
 */
#include "mainwindow/ui/frm_jinlist.h"

#include "audio/prelisten/prelisten.h"
#include "controls/bar.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lists.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_msgbox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Used by both Load and Save, and passed through QtNameFilter in askFile before it reaches the
// file dialog.
const QString kListFilter = QStringLiteral("Jingles list (*.lst)|*.lst");

// Runs a modal file dialog. Save mode accepts any name and adds the lst suffix when none is typed;
// open mode accepts only an existing file. Cancel or an empty selection gives an empty string,
// which every caller treats as doing nothing.
QString askFile(QWidget *AParent, const QString &AFilter, const QString &AFolder, bool ASave)
{
    QFileDialog d(AParent, QString(), AFolder, orvanta::QtNameFilter(AFilter));
    d.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (ASave)
        d.setDefaultSuffix(QStringLiteral("lst"));
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

void showError(const QString &AText)
{
    MyMessageBox(QStringLiteral("An error occurred: ") + AText, QStringLiteral("Error"),
                 orvanta::MB_OK | orvanta::MB_ICONERROR);
}

} // namespace

// Timer1 is parented to the dialog, so it is deleted with it. The file choosers are stored as
// replaceable functions, so tests can assign their own before calling the click handlers.
TfrmJinList::TfrmJinList(QWidget *AParent) : QDialog(AParent), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmJinList"));
    setWindowTitle(QStringLiteral("Jingles list"));
    AskOpenFile = [this](const QString &F, const QString &D) { return askFile(this, F, D, false); };
    AskSaveFile = [this](const QString &F, const QString &D) { return askFile(this, F, D, true); };

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Column 2 keeps the full path and is hidden. Slots, ChooseClick and PrelistenClick read it,
    // while column 1 shows only the file name.
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("N"), QStringLiteral("File Name"), QStringLiteral("path")});
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnWidth(0, 20);
    ListView1->setColumnWidth(1, 259);
    ListView1->setColumnHidden(2, true);
    ListView1->setMinimumSize(300, 200);
    // Double-clicking a row acts like Button1 and chooses a file for that row.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ChooseClick(); });

    const auto button = [this](const char *AName, const QString &ACaption) {
        auto *b = new QPushButton(ACaption, this);
        b->setObjectName(QLatin1String(AName));
        // autoDefault is off, so Enter does not press whichever button has focus; only Button6 is
        // made the default.
        b->setAutoDefault(false);
        return b;
    };
    auto *label1 = new QLabel(QStringLiteral("Джинглы:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Список:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Button1 = button("Button1", QStringLiteral("Выбрать..."));
    Button2 = button("Button2", QStringLiteral("Удалить"));
    Button3 = button("Button3", QStringLiteral("Прослушать"));
    Button4 = button("Button4", QStringLiteral("Загрузить..."));
    Button5 = button("Button5", QStringLiteral("Сохранить..."));
    Button6 = button("Button6", QStringLiteral("OK"));
    Button6->setDefault(true);
    Button7 = button("Button7", QStringLiteral("Cancel"));
    auto *label3 = new QLabel(QStringLiteral("Уровень эфира при запуске джингла:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    tbVolume = new TTBar(this);
    tbVolume->setObjectName(QStringLiteral("tbVolume"));
    tbVolume->setOrientation(Qt::Horizontal);
    tbVolume->setRange(0, 100);
    lbVol = new QLabel(QStringLiteral("0"), this);
    lbVol->setObjectName(QStringLiteral("lbVol"));
    // Wide enough for three digits, the slider's top value of 100, so the row does not reflow as
    // the value changes.
    lbVol->setMinimumWidth(lbVol->fontMetrics().horizontalAdvance(QStringLiteral("100")) + 4);

    auto *side = new QVBoxLayout();
    side->addWidget(label1);
    side->addWidget(Button1);
    side->addWidget(Button2);
    side->addWidget(Button3);
    side->addSpacing(8);
    side->addWidget(label2);
    side->addWidget(Button4);
    side->addWidget(Button5);
    side->addStretch(1);
    auto *top = new QHBoxLayout();
    top->addWidget(ListView1, 1);
    top->addLayout(side);
    auto *level = new QHBoxLayout();
    level->addWidget(label3);
    level->addWidget(tbVolume, 1);
    level->addWidget(lbVol);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch(1);
    bottom->addWidget(Button6);
    bottom->addWidget(Button7);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(level);
    all->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { ChooseClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { PrelistenClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { LoadClick(); });
    connect(Button5, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(Button6, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Button7, &QPushButton::clicked, this, &QDialog::reject);
    // The level applies at once: Cancel does not undo it.
    connect(tbVolume, &QSlider::valueChanged, this, [this](int AValue) {
        // Without a profile the label still follows the slider, but nothing is stored.
        if (Profile)
            Profile->JVol = AValue;
        lbVol->setText(QString::number(AValue));
    });
    // Polls instead of following selection signals. The direct UpdateButtons call below makes the
    // buttons start disabled, since nothing is selected yet.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TfrmJinList::UpdateButtons);
    Timer1->start();
    UpdateButtons();
}

void TfrmJinList::showEvent(QShowEvent *AEvent)
{
    // Rows are rebuilt from the profile on every show, so row edits left by a cancelled earlier
    // showing are dropped. Without a profile the list is built from no files and the level is 0.
    ApplyAuxFont(this);
    QStringList files;
    for (int i = 0; Profile && i < Profile->Jingles->Count(); ++i)
        files << Profile->Jingles->Items(i)->Value;
    FillRows(orvanta::TJingleList(files));
    const int vol = Profile ? Profile->JVol : 0;
    tbVolume->setValue(vol);
    lbVol->setText(QString::number(vol));
    QDialog::showEvent(AEvent);
}

void TfrmJinList::FillRows(const orvanta::TJingleList &AList)
{
    ListView1->clear();
    // Always creates kSlots rows, whatever the list holds, so a row index equals a slot index
    // everywhere in the dialog.
    for (int i = 0; i < orvanta::TJingleList::kSlots; ++i)
        new QTreeWidgetItem(ListView1, {orvanta::TJingleList::SlotNumber(i), AList.ShownName(i), AList.File(i)});
}

orvanta::TJingleList TfrmJinList::Slots() const
{
    QStringList files;
    // An emptied row gives an empty string at its place, so the slot positions are kept.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        files << ListView1->topLevelItem(i)->text(2);
    return orvanta::TJingleList(files);
}

int TfrmJinList::SelectedRow() const
{
    const QList<QTreeWidgetItem *> sel = ListView1->selectedItems();
    // With single selection at most one item is selected; -1 means none.
    return sel.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(sel.first());
}

QString TfrmJinList::ListFolder() const
{
    // No separator is inserted, so DataFolder must already end with one.
    return DataFolder + QStringLiteral("Presets/Jingles");
}

void TfrmJinList::UpdateButtons()
{
    const bool selected = SelectedRow() >= 0;
    // Button4 and Button5 do not depend on a selection and stay enabled.
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setEnabled(selected);
}

void TfrmJinList::ChooseClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // LastDir is empty on the dialog's first pick, which leaves the start folder to the file
    // dialog.
    const QString file = AskOpenFile(BuildPlayableFileFilter(), LastDir);
    if (!file.isEmpty()) {
        QTreeWidgetItem *it = ListView1->topLevelItem(row);
        it->setText(1, QFileInfo(file).fileName());
        it->setText(2, file);
        // Moves the selection to the next row so that slots can be filled one after another. On
        // the last row the selection stays.
        if (row < ListView1->topLevelItemCount() - 1)
            ListView1->setCurrentItem(ListView1->topLevelItem(row + 1));
        // LastDir is a member, so it lasts only as long as this dialog.
        LastDir = QFileInfo(file).absolutePath();
    }
    // Brings the dialog back to the front after the file dialog closes, also on cancel.
    raise();
    activateWindow();
}

void TfrmJinList::DeleteClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The row stays and only its name and path are cleared, so the slot numbering does not shift.
    ListView1->topLevelItem(row)->setText(1, QString());
    ListView1->topLevelItem(row)->setText(2, QString());
}

void TfrmJinList::PrelistenClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    try {
        // An empty slot passes an empty path. A std::exception thrown here is shown in a message
        // box instead of leaving the click handler.
        ShowPrelisten(ListView1->topLevelItem(row)->text(2), nullptr);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TfrmJinList::LoadClick()
{
    const QString file = AskOpenFile(kListFilter, ListFolder());
    if (!file.isEmpty()) {
        orvanta::TJingleList list;
        QString error;
        // FillRows still runs after a failed Load, so the rows take whatever list holds then; the
        // error is shown first.
        if (!list.Load(file, error))
            showError(error);
        FillRows(list);
    }
    raise();
    activateWindow();
}

void TfrmJinList::SaveClick()
{
    const QString file = AskSaveFile(kListFilter, ListFolder());
    if (!file.isEmpty()) {
        QString error;
        // Saves the rows as they stand, including choices not yet confirmed with OK.
        if (!Slots().Save(file, error))
            showError(error);
    }
    raise();
    activateWindow();
}

void TfrmJinList::OkClick()
{
    const orvanta::TJingleList list = Slots();
    if (Profile) {
        // Grows the profile's jingle list to at least kSlots entries, so Items(i) exists for every
        // slot. Entries past kSlots are left untouched.
        while (Profile->Jingles->Count() < orvanta::TJingleList::kSlots)
            Profile->Jingles->Add();
        for (int i = 0; i < orvanta::TJingleList::kSlots; ++i)
            Profile->Jingles->Items(i)->Value = list.File(i);
    }
    // Reached with or without a profile, so the AAfterOk callback runs either way.
    accept();
}

void ShowJingleListWindow(QWidget *AParent, const std::function<void()> &AAfterOk)
{
    // The dialog lives on the stack, so it and its timer are destroyed when exec returns. Captions
    // are translated after the constructor set the built-in ones.
    TfrmJinList dlg(AParent);
    TranslateCaptions(&dlg, QStringLiteral("JinList.Captions"), false);
    if (dlg.exec() == QDialog::Accepted && AAfterOk)
        AAfterOk();
}
