/*
 * Lists the tags given by SetTags as selectable chip rows, rebuilt on every show, and reports the
 * rows selected at OK through SelectedTags; the window position is read on show and written on
 * close.
 */
#include "library/ui/frm_tagdelete.h"

#include "core/ui/com_translate.h"
#include "library/ui/dialog_support.h"
#include "library/ui/tag_row_delegate.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvanta::library;

namespace {
const char kTagDeleteSection[] = "Tags.Delete";
} // namespace

TTagDeleteFrm::TTagDeleteFrm(QWidget *AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("TagDeleteFrm"));
    setWindowTitle(QStringLiteral("Delete tags"));
    setMinimumSize(200, 150);
    resize(208, 243);
    auto *main = new QVBoxLayout(this);
    LV = new QListWidget(this);
    LV->setObjectName(QStringLiteral("LV"));
    // The delegate gets each row's chip colour from kTagColorRole, which FillList sets.
    LV->setItemDelegate(new TTagRowDelegate(LV));
    LV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    main->addWidget(LV, 1);
    orvanta::library::AddOkCancel(*this, *main, btOK, btCancel);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click goes through OK, so it accepts the dialog with the clicked row selected.
    connect(LV, &QListWidget::itemDoubleClicked, btOK, &QPushButton::click);
    TranslateCaptions(this, QStringLiteral("TagDelete.Captions"), false);
}

void TTagDeleteFrm::showEvent(QShowEvent *AEvent)
{
    FillList();
    ReadFormPos(*this, QLatin1String(kTagDeleteSection));
    QDialog::showEvent(AEvent);
}

void TTagDeleteFrm::done(int AResult)
{
    // Written for any result, OK or Cancel.
    WriteFormPos(*this, QLatin1String(kTagDeleteSection));
    QDialog::done(AResult);
}

void TTagDeleteFrm::FillList()
{
    LV->clear();
    for (const QString &t : FTags) {
        auto *it = new QListWidgetItem(t, LV);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // A tag missing from FTagColors gets kTagWhite.
        it->setData(kTagColorRole, quint32(FTagColors.Color(t, kTagWhite)));
    }
}

QStringList TTagDeleteFrm::SelectedTags() const
{
    QStringList out;
    // Duplicate captions are returned once for each selected row.
    for (int i = 0; i < LV->count(); ++i)
        if (LV->item(i)->isSelected())
            out << LV->item(i)->text();
    return out;
}
