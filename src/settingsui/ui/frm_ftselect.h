#pragma once

// "Select": which of the profile's file types a file type's skip list names.

#include <QDialog>

class QListWidget;
class QPushButton;

class TSelectFTFrm : public QDialog
{
    Q_OBJECT
public:
    // AList: the list being edited (owned by the caller), changed only by Store.
    explicit TSelectFTFrm(QStringList *AList, QWidget *AParent = nullptr);
    void Store();

    QStringList *FTList;
    QListWidget *clFileTypes;
    QPushButton *btOK;
    QPushButton *btCancel;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

bool ShowSelectFileTypes(QStringList &AList, QWidget *AOwner);
