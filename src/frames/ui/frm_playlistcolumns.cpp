/*
 * Shows a tree view's header sections as checkable rows. OK hides every unchecked column and moves
 * the tree decoration to the first visible one; Cancel changes nothing. FirstVisibleColumn is also
 * available on its own.
 */
#include "frames/ui/frm_playlistcolumns.h"

#include "core/ui/com_translate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TPlaylistColumnsFrm::TPlaylistColumnsFrm(QWidget *AParent, QTreeView &AList) : QDialog(AParent), FList(AList)
{
    setObjectName(QStringLiteral("PlaylistColumnsFrm"));
    setWindowTitle(QStringLiteral("Select playlist columns"));
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    resize(300, 420);

    const QAbstractItemModel *model = AList.model();
    const int count = AList.header()->count();
    // One row per logical column, checked when the column is shown; the captions come from the
    // model's header data and are empty without a model.
    for (int c = 0; c < count; ++c) {
        auto *row = new QListWidgetItem(model ? model->headerData(c, Qt::Horizontal).toString() : QString(), ListView1);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(AList.header()->isSectionHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
    connect(Button1, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    TranslateCaptions(this, QStringLiteral("PlaylistColumnEditor.Captions"), true);
    ApplyAuxFont(this);
}

void TPlaylistColumnsFrm::Apply()
{
    QHeaderView *header = FList.header();
    // Rows and sections are paired by logical index, bounded by both counts.
    for (int c = 0; c < ListView1->count() && c < header->count(); ++c)
        header->setSectionHidden(c, ListView1->item(c)->checkState() != Qt::Checked);
    // setTreePosition takes a logical index, so the tree decoration moves to a column that is
    // still shown.
    FList.setTreePosition(FirstVisibleColumn(FList));
}

int TPlaylistColumnsFrm::ShowForm(QTreeView &AList, QWidget *AParent)
{
    TPlaylistColumnsFrm dialog(AParent, AList);
    return dialog.exec();
}

// Walks the sections in visual order and returns the logical index of the first shown one; with
// visual order 2,0,1 and column 2 hidden it returns 0. Returns 0 too when every column is hidden.
int FirstVisibleColumn(const QTreeView &AList)
{
    const QHeaderView *header = AList.header();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            return c;
    }
    return 0;
}
