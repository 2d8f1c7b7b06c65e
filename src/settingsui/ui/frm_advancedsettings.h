#pragma once

// The advanced settings table: caption and value per row, values edited as text (Booleans only switched
// between "True" and "False"). OK converts every row first: a bad row is named and selected and nothing is
// written; otherwise every row is written into the settings objects, which the settings dialog saves.

#include "settingsui/advanced/advanced_settings.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TAdvancedSettingsFrm : public QDialog
{
    Q_OBJECT
public:
    TAdvancedSettingsFrm(QObject *APlayerIni, QObject *ASystemIni, QWidget *AOwner);

    QLabel *Label1;
    QTableWidget *VL;
    QPushButton *btnOK, *btnCancel;

    // The value texts, in row order.
    QStringList Values() const;
    void accept() override;

private:
    orvanta::TAdvancedSettings FSettings;
};

// Modal over AOwner (the settings dialog); true after OK.
bool ShowAdvancedSettings(QWidget *AOwner);
