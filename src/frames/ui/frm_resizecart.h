#pragma once

// The grid-size dialog of a cart wall: columns and rows, each 1 to 20.

#include <QDialog>

class QPushButton;
class QSpinBox;
class TCartPanel;

class TResizeCartFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TResizeCartFrm(QWidget *AParent = nullptr);
    QSpinBox *Edit1, *Edit2;
    QPushButton *Button1, *Button2;
};

// The grid-size dialog from ACols x ARows; true and both replaced after OK.
bool AskCartWallSize(int &ACols, int &ARows);
// Asks for the panel's new size and resizes it keeping each cart at its row and column.
void ChangeCartGridSize(TCartPanel *APanel);
