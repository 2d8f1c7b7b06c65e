#pragma once

// "Virtual Audio Card": adds and removes PulseAudio null sinks and shows how many there are.

#include "settingsui/devices/virtual_cards.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TVacFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TVacFrm(QWidget *AParent = nullptr);

    // Label1: the count; an error of the last action follows it.
    void UpdateStatus(const QString &AError = QString());

    QLabel *Label1;
    QPushButton *btAdd;
    QPushButton *btRemove;
    QPushButton *btClose;
    QPushButton *btHelp;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    orvanta::settingsui::TVirtualCards FCards;
};

void ShowVirtualCards(QWidget *AOwner);
