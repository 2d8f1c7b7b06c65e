/*
 * Asks for a cart wall's column and row counts in a small modal dialog and passes them to the
 * panel. Cancelling changes nothing. Each spin box keeps its value between 1 and the wall's
 * maximum.
 */
#include "frames/ui/frm_resizecart.h"

#include "core/ui/com_translate.h"
#include "player/cart/cart_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TResizeCartFrm::TResizeCartFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("ResizeCartFrm"));
    setWindowTitle(QStringLiteral("Resize Cart Wall"));
    auto *grid = new QGridLayout(this);
    const auto spin = [this](const char *AName) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(AName));
        // Both boxes start with the column limit; the rows box gets its own limit right after.
        s->setRange(1, kCartWallMaxCols);
        return s;
    };
    Edit1 = spin("Edit1");
    Edit2 = spin("Edit2");
    Edit2->setRange(1, kCartWallMaxRows);
    auto *l1 = new QLabel(QStringLiteral("Columns:"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(QStringLiteral("Rows"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(l1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    grid->addLayout(row, 2, 0, 1, 2);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    TranslateCaptions(this, QStringLiteral("CartResize"), false);
    ApplyAuxFont(this);
}

bool AskCartWallSize(int &ACols, int &ARows)
{
    TResizeCartFrm dlg;
    // A spin box clamps a value outside its range, so the counts returned after OK are always in
    // range, even when the panel held more.
    dlg.Edit1->setValue(ACols);
    dlg.Edit2->setValue(ARows);
    // On Cancel, both counts stay as they were passed in.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ACols = dlg.Edit1->value();
    ARows = dlg.Edit2->value();
    return true;
}

void ChangeCartGridSize(TCartPanel *APanel)
{
    if (!APanel)
        return;
    int cols = APanel->ColCount();
    int rows = APanel->RowCount();
    // The current size goes in as the proposal. The grid is resized only after OK, which also
    // happens when the numbers are unchanged.
    if (AskCartWallSize(cols, rows))
        APanel->ResizeGrid(cols, rows);
}
