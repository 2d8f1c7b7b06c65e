#pragma once

// The column chooser of a tree view (the event log's list): one check box per column in column order; OK
// shows the checked columns and hides the others, Cancel changes nothing.

#include <QDialog>

class QListWidget;
class QPushButton;
class QTreeView;

class TReportColumnsFrm : public QDialog
{
    Q_OBJECT
public:
    TReportColumnsFrm(QTreeView &AListView, QWidget *AParent);

    QListWidget *CL;
    QPushButton *Button1, *Button2;

    // Modal on AListView; the dialog's result.
    static int ShowForm(QTreeView &AListView, QWidget *AParent = nullptr);

private:
    void Button1Click();
    QTreeView &FListView;
};
