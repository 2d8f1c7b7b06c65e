/*
 * Builds a modal chooser over a tree view's header. The constructor turns each header section into
 * a checkable list entry, in column order, and checks the entry when its section is visible. OK
 * writes the check states back as section visibility and then accepts. Cancel only rejects, so the
 * header is left untouched. ShowForm runs one dialog on the stack and returns the result of exec.
 */
#include "settingsui/ui/frm_reportcolumns.h"

#include "core/ui/com_translate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TReportColumnsFrm::TReportColumnsFrm(QTreeView &AListView, QWidget *AParent) : QDialog(AParent), FListView(AListView)
{
    setObjectName(QStringLiteral("ReportColumnsFrm"));
    setWindowTitle(QStringLiteral("Select scheduler columns"));
    CL = new QListWidget(this);
    CL->setObjectName(QStringLiteral("CL"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CL);
    layout->addLayout(buttons);
    resize(260, 320);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    TranslateCaptions(this, QStringLiteral("ReportColumnEditor.Captions"), true);
    ApplyAuxFont(this);
    // One chooser serves every list: the caption names the one it edits.
    if (!FListView.accessibleName().isEmpty())
        setWindowTitle(QStringLiteral("Select columns: %1").arg(FListView.accessibleName()));
    const QHeaderView *header = FListView.header();
    const QAbstractItemModel *model = FListView.model();
    // Painting is paused while the list fills with one entry per header section, and entry c
    // always stands for section c, which Button1Click relies on. Without a model the captions are
    // empty, but the entries still exist.
    CL->setUpdatesEnabled(false);
    for (int c = 0; c < header->count(); ++c) {
        auto *item = new QListWidgetItem(model ? model->headerData(c, Qt::Horizontal).toString() : QString(), CL);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(header->isSectionHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
    CL->setUpdatesEnabled(true);
}

void TReportColumnsFrm::Button1Click()
{
    // Every column may be hidden: the header keeps its height, so its menu still brings them back.
    QHeaderView *header = FListView.header();
    // Both counts bound the loop, so a header that gained or lost sections while the dialog was
    // open is only changed where an entry and a section share an index.
    for (int c = 0; c < header->count() && c < CL->count(); ++c)
        header->setSectionHidden(c, CL->item(c)->checkState() != Qt::Checked);
    accept();
}

int TReportColumnsFrm::ShowForm(QTreeView &AListView, QWidget *AParent)
{
    // The dialog lives on the stack and is destroyed when exec returns, so the tree view it holds
    // by reference only needs to outlive this call.
    TReportColumnsFrm d(AListView, AParent);
    return d.exec();
}
