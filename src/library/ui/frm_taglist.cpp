/*
 * Edits the tag file named by SetTagsFN as a list of rows, each holding a name, a colour under
 * kTagColorRole and a check box. showEvent reads the file and checks the rows named in
 * SelectedTags. The toolbar adds, renames and deletes rows, the combo box colours the one selected
 * row, and dragging reorders rows through MoveRow. On OK, done writes the file, gathers the
 * checked names back into SelectedTags and emits TTagListEvents::Saved.
 */
#include "library/ui/frm_taglist.h"

#include "controls/color_ref.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "library/tags/ov_taglist.h"
#include "library/ui/mz_tags_list.h"
#include "library/ui/dialog_support.h"
#include "library/ui/tag_row_delegate.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace orvanta::library;

namespace {

const char kTagAddSection[] = "Tags.Add";

struct TTagBoxColor
{
    const char *Name;
    TColor Color; // BGR
};
const TTagBoxColor kTagBoxColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"Medium Gray", 0xA4A0A0},
};

QIcon tagColorSwatch(TColor AColor)
{
    QPixmap p(12, 12);
    p.fill(orvanta::toQColor(orvanta::ColorRef(AColor)));
    return QIcon(p);
}

} // namespace

void TTagListView::dropEvent(QDropEvent *AEvent)
{
    // Ignored first, so each early return rejects the drop; the base class handler is never
    // called, so only OnMoveRow moves rows.
    AEvent->ignore();
    if (AEvent->source() != this || !OnMoveRow)
        return;
    const int from = currentRow();
    if (from < 0)
        return;
    const QModelIndex at = indexAt(AEvent->position().toPoint());
    // Dropping below the last row or on empty space targets the last row.
    OnMoveRow(from, at.isValid() ? at.row() : count() - 1);
    // Accepting with IgnoreAction ends the drag as handled without a move action.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
}

TTagListEditFrm::TTagListEditFrm(QWidget *AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("TagListEditFrm"));
    setWindowTitle(QStringLiteral("Tags"));
    setMinimumSize(200, 200);
    resize(254, 320);
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout();
    // Makes one tool button, whose hint serves as both tooltip and accessible name.
    auto tool = [this, tools](const char *AName, const QString &AText, const QString &AHint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(AName));
        b->setText(AText);
        b->setToolTip(AHint);
        b->setAccessibleName(AHint);
        tools->addWidget(b);
        return b;
    };
    btAdd = tool("btAdd", QStringLiteral("+"), QStringLiteral("Add"));
    btDelete = tool("btDelete", QStringLiteral("\u2715"), QStringLiteral("Delete"));
    btEdit = tool("btEdit", QStringLiteral("\u270E"), QStringLiteral("Rename"));
    cbColor = new QComboBox(this);
    cbColor->setObjectName(QStringLiteral("cbColor"));
    for (const TTagBoxColor &c : kTagBoxColors)
        cbColor->addItem(tagColorSwatch(c.Color), QLatin1String(c.Name), quint32(c.Color));
    // The "Custom..." entry carries no data, and ColorChosen takes invalid item data as the
    // request for a colour dialog.
    cbColor->addItem(QStringLiteral("Custom..."), QVariant());
    // LVChange enables the box only while exactly one row is selected.
    cbColor->setEnabled(false);
    tools->addWidget(cbColor, 1);
    main->addLayout(tools);

    LV = new TTagListView(this);
    LV->setObjectName(QStringLiteral("LV"));
    LV->setItemDelegate(new TTagRowDelegate(LV));
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setDragDropMode(QAbstractItemView::InternalMove);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV->setMouseTracking(true);
    LV->OnMoveRow = [this](int ARow, int ATarget) { MoveRow(ARow, ATarget); };
    main->addWidget(LV, 1);

    orvanta::library::AddOkCancel(*this, *main, btOK, btCancel);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAdd, &QToolButton::clicked, this, [this] {
        QString name;
        if (MyInputQuery(QStringLiteral("Enter tag name"), QString(), name, this))
            AddTag(name);
    });
    connect(btDelete, &QToolButton::clicked, this, [this] {
        if (MyMessageBox(QStringLiteral("Are you sure?"), QStringLiteral("Delete tag"),
                         orvanta::MB_YESNO | orvanta::MB_ICONWARNING) == orvanta::IDYES)
            if (QListWidgetItem *it = LV->currentItem(); it && it->isSelected())
                delete it;
    });
    connect(btEdit, &QToolButton::clicked, this, [this] {
        QListWidgetItem *it = LV->currentItem();
        if (!it || !it->isSelected())
            return;
        QString name = it->text();
        if (MyInputQuery(QStringLiteral("Enter tag name"), QString(), name, this))
            RenameSelected(name);
    });
    connect(cbColor, &QComboBox::activated, this, [this](int AIndex) { ColorChosen(AIndex); });
    connect(LV, &QListWidget::itemSelectionChanged, this, [this] { LVChange(); });
    connect(LV, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *AItem) {
        // Checks the double-clicked row before accepting, so done collects it as chosen.
        AItem->setCheckState(Qt::Checked);
        accept();
    });
    TranslateCaptions(this, QStringLiteral("TagList.Captions"), false);
    TranslateProperty(this, GetLangFileName(), QStringLiteral("TagList.Hints"), QStringLiteral("Hint"), false);
}

void TTagListEditFrm::showEvent(QShowEvent *AEvent)
{
    // The file is re-read at each show, which throws when no file name is set, and any rows left
    // from a cancelled earlier showing are replaced.
    LoadTagList();
    ReadFormPos(*this, QLatin1String(kTagAddSection));
    QDialog::showEvent(AEvent);
}

TTagListEvents &TTagListEvents::Instance()
{
    static TTagListEvents events;
    return events;
}

void TTagListEditFrm::done(int AResult)
{
    if (AResult == QDialog::Accepted) {
        // Returning without QDialog::done keeps the dialog open after a failed write, so the edits
        // are not lost.
        if (!SaveTagList())
            return;
        // Collected only after the file is written, and Saved is emitted last, so listeners read
        // the new file.
        CollectSelectedTags();
        Q_EMIT TTagListEvents::Instance().Saved(FTagsFN);
    }
    WriteFormPos(*this, QLatin1String(kTagAddSection));
    QDialog::done(AResult);
}

QListWidgetItem *TTagListEditFrm::NewRow(const QString &AName, TColor AColor)
{
    auto *it = new QListWidgetItem(AName);
    // No ItemIsEditable, so names change only through the rename button; ItemIsDragEnabled lets
    // the row be dragged for MoveRow.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    it->setCheckState(Qt::Unchecked);
    it->setData(kTagColorRole, quint32(AColor));
    return it;
}

void TTagListEditFrm::LoadTagList()
{
    if (FTagsFN.isEmpty())
        throw std::runtime_error("Tag list source not set");
    QStringList notes;
    {
        // ColorChosen returns early while FLockUpdate is set.
        FLockUpdate = true;
        LV->clear();
        for (const TOVTrackTag &t : LoadOVTrackTags(FTagsFN, &notes))
            LV->addItem(NewRow(t.Name, t.Color));
        FLockUpdate = false;
    }
    // Runs after the list is complete, since it matches against the rows present.
    CheckSelectedTags();
    // Load notes are only reported; the rows that did load are shown regardless.
    if (!notes.isEmpty())
        MyMessageBox(QStringLiteral("Some entries of the tag list were not loaded:\n") + notes.join(QLatin1Char('\n')),
                     QStringLiteral("Tags"), orvanta::MB_OK | orvanta::MB_ICONWARNING);
}

bool TTagListEditFrm::SaveTagList()
{
    if (FTagsFN.isEmpty())
        throw std::runtime_error("Tag list source not set");
    TOVTrackTags tags;
    for (int i = 0; i < LV->count(); ++i)
        tags.append({LV->item(i)->text(), TColor(LV->item(i)->data(kTagColorRole).toUInt())});
    QString error;
    if (SaveOVTrackTags(FTagsFN, tags, &error))
        return true;
    MyMessageBox(QStringLiteral("Unable to save the tag list: %1").arg(error), QStringLiteral("Error"),
                 orvanta::MB_OK | orvanta::MB_ICONERROR);
    return false;
}

void TTagListEditFrm::CheckSelectedTags()
{
    QStringList wanted;
    // Example: "Rock\t live " gives "Rock" and "live", which then check rows named "rock" or "Live
    // " alike, because the comparison trims and ignores case.
    for (const QString &t : FSelectedTags.split(QLatin1Char('\t')))
        wanted << t.trimmed();
    for (int i = 0; i < LV->count(); ++i) {
        const QString name = LV->item(i)->text().trimmed();
        const bool on = std::any_of(wanted.begin(), wanted.end(),
                                    [&](const QString &w) { return !w.isEmpty() && w.compare(name, Qt::CaseInsensitive) == 0; });
        if (on)
            LV->item(i)->setCheckState(Qt::Checked);
    }
}

void TTagListEditFrm::CollectSelectedTags()
{
    QStringList tags;
    for (int i = 0; i < LV->count(); ++i)
        if (LV->item(i)->checkState() == Qt::Checked)
            tags << LV->item(i)->text().trimmed();
    FSelectedTags = JoinTagText(tags);
}

bool TTagListEditFrm::ValidateTagName(QString &AName)
{
    AName = CleanTagName(AName);
    QString error;
    if (AName.isEmpty())
        error = QStringLiteral("Tag name can not be empty.");
    else
        for (int i = 0; i < LV->count() && error.isEmpty(); ++i)
            if (QString::localeAwareCompare(LV->item(i)->text().toLower(), AName.toLower()) == 0)
                error = QStringLiteral("A tag with this name already exists.");
    if (error.isEmpty())
        return true;
    MyMessageBox(error, QStringLiteral("Add tag"), orvanta::MB_OK | orvanta::MB_ICONWARNING);
    return false;
}

bool TTagListEditFrm::AddTag(QString AName)
{
    if (!ValidateTagName(AName))
        return false;
    // 0xFF0000 is the Blue entry of the colour table.
    QListWidgetItem *it = NewRow(AName, 0xFF0000);
    LV->addItem(it);
    // Selecting the new row alone fires LVChange, which enables the colour box for it.
    LV->clearSelection();
    LV->setCurrentItem(it);
    it->setSelected(true);
    LV->scrollToItem(it);
    return true;
}

bool TTagListEditFrm::RenameSelected(QString AName)
{
    QListWidgetItem *it = LV->currentItem();
    // A change of letter case alone fails here without a message, before the duplicate check would
    // refuse it against its own row.
    if (!it || !it->isSelected() || AName.compare(it->text(), Qt::CaseInsensitive) == 0)
        return false;
    if (!ValidateTagName(AName))
        return false;
    it->setText(AName);
    return true;
}

void TTagListEditFrm::MoveRow(int ARow, int ATarget)
{
    if (ARow < 0 || ARow >= LV->count() || ATarget < 0 || ATarget >= LV->count() || ARow == ATarget)
        return;
    const QString name = LV->item(ARow)->text();
    const TColor color = TColor(LV->item(ARow)->data(kTagColorRole).toUInt());
    // The row is rebuilt from its name and colour. With 5 rows, moving 1 to 3 removes row 1 first,
    // so insertion at 3 lands after the old row 3; moving 3 to 1 puts it before the old row 1.
    delete LV->takeItem(ARow);
    QListWidgetItem *it = NewRow(name, color);
    LV->insertItem(ATarget, it);
    LV->setCurrentItem(it);
}

void TTagListEditFrm::LVChange()
{
    const QList<QListWidgetItem *> sel = LV->selectedItems();
    FLockUpdate = true;
    // With no row or several rows selected, the box shows kTagWhite.
    SetBoxColor(sel.size() == 1 ? TColor(sel.first()->data(kTagColorRole).toUInt()) : kTagWhite);
    FLockUpdate = false;
    cbColor->setEnabled(sel.size() == 1);
}

void TTagListEditFrm::SetBoxColor(TColor AColor)
{
    int idx = cbColor->findData(quint32(AColor));
    // A colour not in the list is inserted at the top with its hex value as label, e.g. 0x123456
    // shows as "$123456"; such entries stay for the dialog's lifetime.
    if (idx < 0) {
        cbColor->insertItem(0, tagColorSwatch(AColor), QStringLiteral("$%1").arg(quint32(AColor), 6, 16, QLatin1Char('0')).toUpper(),
                            quint32(AColor));
        idx = 0;
    }
    cbColor->setCurrentIndex(idx);
}

void TTagListEditFrm::ColorChosen(int AIndex)
{
    if (FLockUpdate)
        return;
    QVariant data = cbColor->itemData(AIndex);
    // Invalid data means "Custom...": the colour dialog starts at the current row's colour, or at
    // white when there is no current row.
    if (!data.isValid()) {
        QListWidgetItem *it = LV->currentItem();
        const QColor start = it ? orvanta::toQColor(orvanta::ColorRef(it->data(kTagColorRole).toUInt())) : Qt::white;
        const QColor c = QColorDialog::getColor(start, this);
        // An invalid colour means the dialog was cancelled, and the row keeps its colour.
        if (!c.isValid())
            return;
        data = quint32(orvanta::fromQColor(c));
        FLockUpdate = true;
        SetBoxColor(TColor(data.toUInt()));
        FLockUpdate = false;
    }
    SetRowColor(TColor(data.toUInt()));
}

void TTagListEditFrm::SetRowColor(TColor AColor)
{
    const QList<QListWidgetItem *> sel = LV->selectedItems();
    if (sel.size() != 1)
        return;
    sel.first()->setData(kTagColorRole, quint32(AColor));
    // The delegate paints the colour, so the viewport is repainted to show the change.
    LV->viewport()->update();
}
