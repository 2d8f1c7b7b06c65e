/*
 * Lists each column of the tree view's model by its header text, checked while the column is
 * visible. OK writes the checks back as shown or hidden columns before closing; Cancel changes
 * nothing.
 */
#include "library/ui/frm_columns.h"

#include "library/ui/dialog_support.h"
#include "core/ui/com_translate.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TColumnsFrm::TColumnsFrm(QTreeView *AList, QWidget *AParent)
    : QDialog(AParent), List(AList)
{
    setObjectName(QStringLiteral("ColumnsFrm"));
    setWindowTitle(QStringLiteral("Select columns"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(222, 284);
    auto *main = new QVBoxLayout(this);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    main->addWidget(ListView1, 1);
    orvanta::library::AddOkCancel(*this, *main, btOK, btCancel);
    connect(btOK, &QPushButton::clicked, this, [this] {
        ApplyColumns();
        accept();
    });

    // With no view or no model the list stays empty, so OK later has nothing to apply.
    QAbstractItemModel *m = List ? List->model() : nullptr;
    for (int c = 0; m && c < m->columnCount(); ++c) {
        auto *it = new QListWidgetItem(m->headerData(c, Qt::Horizontal).toString(), ListView1);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        it->setCheckState(List->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
    TranslateCaptions(this, QStringLiteral("ColumnEditor.Captions"), false);
}

// Runs the dialog modally and returns exec()'s result, QDialog::Accepted after OK.
int TColumnsFrm::ShowForm(QTreeView *AList, QWidget *AParent)
{
    TColumnsFrm dlg(AList, AParent);
    return dlg.exec();
}

// Item c stands for column c because the constructor added one item per column in order. The
// pairing holds only while the model keeps the column count it had when the dialog opened.
void TColumnsFrm::ApplyColumns()
{
    for (int c = 0; c < ListView1->count(); ++c)
        List->setColumnHidden(c, ListView1->item(c)->checkState() != Qt::Checked);
}
