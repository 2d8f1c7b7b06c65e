#pragma once

// The bottom row of a settings sub-dialog: an optional control on the left, then "OK" (the default button,
// accepting) and, when asked for, "Cancel" (rejecting).

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

QHBoxLayout *settingsDialogButtonRow(QDialog *ADialog, QPushButton *&AOk, QPushButton **ACancel = nullptr,
                                     QWidget *ALeft = nullptr);
