#pragma once

// "Startup commands": the commands run at start-up, one a row. OK stores the rows in order; Cancel keeps
// the stored list.

#include <QDialog>

class QListWidget;
class QPushButton;

class TAutoexecFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAutoexecFrm(QWidget *AParent = nullptr);

    void AddAction();
    void EditAction();
    void DeleteAction();
    QStringList Rows() const;

    QListWidget *lActions2;
    QPushButton *btAdd;
    QPushButton *btEdit;
    QPushButton *btDelete;
    QPushButton *btOK;
    QPushButton *btCancel;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

// Runs the dialog modally on the stored list; true after OK.
bool ShowAutoexecCommands(QWidget *AOwner);
