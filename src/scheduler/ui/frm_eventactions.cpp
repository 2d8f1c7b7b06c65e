/*
 * Edits an event's actions as a plain list of text lines, one action per line, and also provides
 * two small helper dialogs. TEventActionsFrm loads the lines through SetItems and returns them
 * through Items. In between, the user adds, edits, deletes and drag-reorders them. Each "Add
 * action" menu entry calls one of four std::function seams (AskFiles, AskCommand, AskComment,
 * AskWizard), and the Add methods append whatever the seam returns. TInsCommandFrm serves as the
 * default AskCommand, handing back its chosen command in FName. TFrmRun is a standalone picker
 * that only fills a line edit with a program, document or URL.
 */
#include "scheduler/ui/frm_eventactions.h"

#include "controls/frm_myinputquery.h"
#include "core/settings/com_lang.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/items/item_texts.h"
#include "player/ui/items/special_item_dialogs.h"
#include "scheduler/ui/form_parts.h"
#include "scheduler/ui/frm_schedulewiz.h"
#include "scheduler/wizard/wizard_text.h"
#include "core/ui/com_translate.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::scheduler {


// Builds the list, the button row and the "Add action" popup, then installs the default seams. The
// seams must be set before any Add method runs, because each Add method calls its seam without a
// check.
TEventActionsFrm::TEventActionsFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("EventActionsFrm"));
    setWindowTitle(QStringLiteral("Event Actions"));
    auto *main = new QVBoxLayout(this);
    lActions2 = new QListWidget;
    lActions2->setObjectName(QStringLiteral("lActions2"));
    lActions2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // InternalMove lets the user drag lines into a new order, and Items returns the lines in that
    // displayed order.
    lActions2->setDragDropMode(QAbstractItemView::InternalMove);
    // Routes the list's key presses through eventFilter so that the Delete key can remove lines.
    lActions2->installEventFilter(this);
    main->addWidget(lActions2);
    auto *bar = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("Add action"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("Edit action"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn9 = new QPushButton(QStringLiteral("Delete action"));
    BitBtn9->setObjectName(QStringLiteral("BitBtn9"));
    bar->addWidget(BitBtn3);
    bar->addWidget(BitBtn4);
    bar->addWidget(BitBtn9);
    bar->addStretch();
    main->addLayout(bar);
    main->addLayout(okCancelRow(this));

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("Track or playlist...")), &QAction::triggered, this, &TEventActionsFrm::AddFiles);
    connect(PopupMenu1->addAction(QStringLiteral("Command...")), &QAction::triggered, this, &TEventActionsFrm::AddCommand);
    PopupMenu1->addSeparator();
    connect(PopupMenu1->addAction(QStringLiteral("Comment...")), &QAction::triggered, this, &TEventActionsFrm::AddComment);
    PopupMenu1->addSeparator();
    connect(PopupMenu1->addAction(QStringLiteral("Wizard...")), &QAction::triggered, this, &TEventActionsFrm::AddWizard);
    // Opens the menu just below the button's bottom-left corner, mapped to screen coordinates.
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(BitBtn3->mapToGlobal(QPoint(0, BitBtn3->height()))); });
    connect(BitBtn4, &QPushButton::clicked, this, &TEventActionsFrm::EditSelected);
    connect(lActions2, &QListWidget::itemDoubleClicked, this, &TEventActionsFrm::EditSelected);
    connect(BitBtn9, &QPushButton::clicked, this, &TEventActionsFrm::DeleteSelected);

    // An empty selection counts as a cancel, so nothing is added.
    AskFiles = [this](QStringList &AFiles) {
        AFiles = QFileDialog::getOpenFileNames(this);
        return !AFiles.isEmpty();
    };
    AskCommand = [this](QString &AName) {
        // Stack-allocated and modal; its FName is only read after OK.
        TInsCommandFrm f(this);
        if (f.exec() != QDialog::Accepted)
            return false;
        AName = f.FName;
        return true;
    };
    AskComment = [this](QString &AText) {
        return MyInputQuery(QStringLiteral("Comment text"), QString(), AText, this);
    };
    // The wizard runs in generate-only mode, and its Res string becomes a single new line.
    AskWizard = [this](QString &ARes) {
        TSpecialItemDialogs dialogs;
        TScheduleWizFrm w(dialogs, QStringList(), this);
        w.SetGenerateOnly();
        if (w.exec() != QDialog::Accepted)
            return false;
        ARes = w.Res;
        return true;
    };
    TranslateCaptions(this, QStringLiteral("EventActions"), false);
}

// Runs the dialog modally over a copy of AItems. On Cancel it returns false and leaves AItems
// untouched.
bool TEventActionsFrm::Exec(QWidget *AParent, QStringList &AItems)
{
    TEventActionsFrm f(AParent);
    f.SetItems(AItems);
    if (f.exec() != QDialog::Accepted)
        return false;
    AItems = f.Items();
    return true;
}

void TEventActionsFrm::SetItems(const QStringList &AItems)
{
    // Replaces any existing lines rather than appending to them.
    lActions2->clear();
    lActions2->addItems(AItems);
}

QStringList TEventActionsFrm::Items() const
{
    QStringList items;
    for (int i = 0; i < lActions2->count(); ++i)
        items << lActions2->item(i)->text();
    return items;
}

// Each chosen file becomes its own line, in the order the file dialog returns them.
void TEventActionsFrm::AddFiles()
{
    QStringList files;
    if (AskFiles(files))
        lActions2->addItems(files);
}

void TEventActionsFrm::AddCommand()
{
    QString name;
    // The name from the seam passes through ActionFromCommandName before it is stored as a line.
    if (AskCommand(name))
        lActions2->addItem(ActionFromCommandName(name));
}

void TEventActionsFrm::AddComment()
{
    QString text;
    if (AskComment(text))
        lActions2->addItem(text + QStringLiteral(".comment"));
}

void TEventActionsFrm::AddWizard()
{
    QString res;
    if (AskWizard(res))
        lActions2->addItem(res);
}

// Acts only when exactly one line is selected; with zero or several selected it does nothing.
void TEventActionsFrm::EditSelected()
{
    const QList<QListWidgetItem *> sel = lActions2->selectedItems();
    if (sel.size() != 1)
        return;
    TSpecialItemDialogs dialogs;
    QString name, title;
    // A result of 2 replaces the line with the returned name. A result of 0 falls back to a
    // free-text edit of the line. Any other result leaves the line as it was.
    const int r = EditSpecialItem(dialogs, sel.first()->text(), QString(), name, title, false, false);
    if (r == 2) {
        sel.first()->setText(name);
    } else if (r == 0) {
        QString text = sel.first()->text();
        if (MyInputQuery(QStringLiteral("Edit"), QString(), text, this))
            sel.first()->setText(text);
    }
}

void TEventActionsFrm::DeleteSelected()
{
    // Asks for confirmation with a LangStrings entry first, so a "No" deletes nothing.
    if (MyMessageBox(LangStrings[31], QString(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // Deleting a QListWidgetItem also removes it from its list, so every selected line goes at
    // once.
    qDeleteAll(lActions2->selectedItems());
}

bool TEventActionsFrm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == lActions2 && AEvent->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(AEvent);
        // Only a bare Delete key triggers deletion; with Shift, Ctrl or Alt held the key is passed
        // on.
        if (k->key() == Qt::Key_Delete && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            DeleteSelected();
            // Returning true consumes the key so the list does not also handle it.
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Offers an editable combo of commands. Entries ending in a space expect an argument to be typed
// after them.
TInsCommandFrm::TInsCommandFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("InsCommandFrm"));
    setWindowTitle(QStringLiteral("Insert command"));
    KeepTitleVisible(this);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMaxVisibleItems(15);
    ComboBox1->addItems({QStringLiteral("stop"), QStringLiteral("scheduler on"), QStringLiteral("scheduler off"),
                         QStringLiteral("connect"), QStringLiteral("disconnect"), QStringLiteral("run "),
                         QStringLiteral("setvol "), QStringLiteral("getfile "), QStringLiteral("clearplaylist"),
                         QStringLiteral("set repeat_list on"), QStringLiteral("set repeat_list off"),
                         QStringLiteral("playrequestedsong"), QStringLiteral("stopoverlays"), QStringLiteral("eqpreset "),
                         QStringLiteral("relaystop"), QStringLiteral("resetplayedstate")});
    ComboBox1->setCurrentIndex(0);
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Command")));
    l->addWidget(ComboBox1);
    QPushButton *ok = nullptr;
    l->addLayout(okCancelRow(this, &ok));
    // Removes the OK button's direct link to accept, so the handler below can fill FName before
    // the dialog closes.
    disconnect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Whatever is shown in the combo, picked or typed, is converted by InsertCommandName.
        FName = InsertCommandName(ComboBox1->currentText());
        accept();
    });
    TranslateCaptions(this, QStringLiteral("AddCommand.Captions"), false);
}

TFrmRun::TFrmRun(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FrmRun"));
    setWindowTitle(QStringLiteral("Select program"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *browse = new QPushButton(QStringLiteral("Browse..."));
    // A cancelled browse returns an empty name and leaves Edit1's text unchanged.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString fn = QFileDialog::getOpenFileName(this);
        if (!fn.isEmpty())
            Edit1->setText(fn);
    });
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Type the name of a program, document, or URL:")));
    auto *r = new QHBoxLayout;
    r->addWidget(Edit1);
    r->addWidget(browse);
    l->addLayout(r);
    l->addLayout(okCancelRow(this));
    TranslateCaptions(this, QStringLiteral("Run.Captions"), false);
}

} // namespace orvanta::scheduler
