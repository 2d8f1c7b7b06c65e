#pragma once

// "Select columns": the columns of a list view by column index, checked when shown; OK shows exactly the
// checked ones (width, position and the rest stay). Main thread only.

#include <QDialog>

class QListWidget;
class QPushButton;
class QTreeView;

class TColumnsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TColumnsFrm(QTreeView *AList, QWidget *AParent = nullptr);
    // Shows the dialog modally for AList; the dialog's result.
    static int ShowForm(QTreeView *AList, QWidget *AParent = nullptr);
    void ApplyColumns();

    QListWidget *ListView1;
    QPushButton *btOK;
    QPushButton *btCancel;

private:
    QTreeView *List;
};
