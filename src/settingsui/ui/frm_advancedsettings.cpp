/*
 * Builds and runs the modal table of advanced settings. FSettings reads the rows from the player
 * and system settings objects, and the constructor fills a two-column grid with a read-only
 * caption and an editable value for each row. On OK, accept passes the value texts back to
 * FSettings.Apply in the same row order. Rows marked Choice get a combo box over the value cell
 * that keeps the hidden item's text in step, so Values reads every row the same way.
 */
#include "settingsui/ui/frm_advancedsettings.h"

#include "settingsui/ui/dialog_button_row.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TAdvancedSettingsFrm::TAdvancedSettingsFrm(QObject *APlayerIni, QObject *ASystemIni, QWidget *AOwner)
    : QDialog(AOwner)
    , FSettings(APlayerIni, ASystemIni)
{
    setObjectName(QStringLiteral("AdvancedSettingsFrm"));
    setWindowTitle(QStringLiteral("Advanced"));
    auto *outer = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    outer->addWidget(Label1);
    VL = new QTableWidget(0, 2, this);
    VL->setObjectName(QStringLiteral("VL"));
    VL->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    VL->verticalHeader()->hide();
    VL->verticalHeader()->setDefaultSectionSize(24);
    VL->setColumnWidth(0, 473);
    VL->horizontalHeader()->setStretchLastSection(true);
    VL->setSelectionBehavior(QAbstractItemView::SelectRows);
    VL->setSelectionMode(QAbstractItemView::SingleSelection);
    VL->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    outer->addWidget(VL);
    outer->addLayout(settingsDialogButtonRow(this, btnOK, &btnCancel));
    // Long captions may be cut off in the key column, so a click shows the row's full caption in
    // Label1. Column 0 is set for every row the constructor creates.
    connect(VL, &QTableWidget::cellClicked, this, [this](int ARow, int) {
        if (ARow >= 0 && ARow < VL->rowCount())
            Label1->setText(VL->item(ARow, 0)->text());
    });

    ApplyAuxFont(this);
    const QList<orvanta::TAdvancedRow> rows = FSettings.Read();
    VL->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const orvanta::TAdvancedRow &r = rows.at(i);
        auto *key = new QTableWidgetItem(r.Caption);
        // Only column 1 is edited, and Values reads only column 1.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        key->setToolTip(r.Caption);
        VL->setItem(i, 0, key);
        auto *value = new QTableWidgetItem(r.Value);
        VL->setItem(i, 1, value);
        if (r.Choice) {
            // Switched between the two texts only, never typed.
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
            auto *pick = new QComboBox(VL);
            pick->setObjectName(QStringLiteral("Pick%1").arg(i));
            pick->addItems({QStringLiteral("True"), QStringLiteral("False")});
            // A value other than exactly "True" or "False" matches no entry. The combo then keeps
            // showing "True" while the item still holds the original text until the user picks an
            // entry.
            pick->setCurrentText(r.Value);
            // The item is owned by the grid and lives as long as the combo, so the lambda can hold
            // its raw pointer.
            connect(pick, &QComboBox::currentTextChanged, this, [value](const QString &AText) { value->setText(AText); });
            VL->setCellWidget(i, 1, pick);
        }
    }
    resize(700, 520);
    TranslateCaptions(this, QStringLiteral("AdvancedSettings.Captions"), false);
}

QStringList TAdvancedSettingsFrm::Values() const
{
    QStringList values;
    // Every row has a column-1 item, because the constructor sets one for each row it reads.
    for (int i = 0; i < VL->rowCount(); ++i)
        values << VL->item(i, 1)->text();
    return values;
}

void TAdvancedSettingsFrm::accept()
{
    // An open editor gives its text to the grid first.
    VL->setCurrentCell(-1, -1);
    // Apply gets the texts in the order Read returned them, so BadRow indexes the grid directly.
    const orvanta::TAdvancedSettings::TApplyResult r = FSettings.Apply(Values());
    if (!r.Ok()) {
        // The dialog stays open on the bad value cell, scrolled into view and with its caption
        // shown, so the user can correct it.
        VL->setCurrentCell(r.BadRow, 1);
        VL->scrollToItem(VL->item(r.BadRow, 0));
        Label1->setText(VL->item(r.BadRow, 0)->text());
        MyMessageBox(r.Error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    MyMessageBox(QStringLiteral("Some configuration changes will only take effect after Orvanta is restarted"),
                 QStringLiteral("Information"), orvanta::MB_OK | orvanta::MB_ICONINFORMATION);
    QDialog::accept();
}

bool ShowAdvancedSettings(QWidget *AOwner)
{
    // Without both settings objects there is nothing to read, and the dialog is not opened.
    if (!PlayerIni || !SystemIni)
        return false;
    TAdvancedSettingsFrm w(PlayerIni, SystemIni, AOwner);
    return w.exec() == QDialog::Accepted;
}
