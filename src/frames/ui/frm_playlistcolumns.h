#pragma once

// The column dialog of a playlist view: one checked row per column, shown or hidden on OK.

#include <QDialog>

class QListWidget;
class QPushButton;
class QTreeView;

class TPlaylistColumnsFrm : public QDialog
{
    Q_OBJECT
public:
    TPlaylistColumnsFrm(QWidget *AParent, QTreeView &AList);

    // Shows the dialog modally on AList; its result (QDialog::Accepted on OK).
    static int ShowForm(QTreeView &AList, QWidget *AParent = nullptr);
    // Shows and hides the columns as checked; the first visible column becomes the main one.
    void Apply();

    QListWidget *ListView1;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    QTreeView &FList;
};

// The column of AList first in display order that is shown (0 when none is).
int FirstVisibleColumn(const QTreeView &AList);
