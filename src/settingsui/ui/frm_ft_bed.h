/*
 * Declares the bed dialog: Load fills the list and level bar from a file type, and Store writes
 * them back.
 */
#pragma once

// "File type bed": the bed files of one file type and their level.

#include <QDialog>

class QListWidget;
class QPushButton;
class TLBar;
class TPlFileType;

class TFileTypeBedFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TFileTypeBedFrm(QWidget *AParent = nullptr);
    void Load(const TPlFileType &AType);
    void Store(TPlFileType &AType) const;
    void AddFiles(const QStringList &AFiles);
    void RemoveSelected();

    QListWidget *lbBedFilename;
    QPushButton *btAdd;
    QPushButton *btRemove;
    TLBar *tbFTBedLevel;
    QPushButton *btOK;
    QPushButton *btCancel;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

// True after OK, with AType written; an empty ALevelCaption keeps the default caption.
bool ShowFileTypeBed(TPlFileType &AType, const QString &ALevelCaption, QWidget *AOwner);
