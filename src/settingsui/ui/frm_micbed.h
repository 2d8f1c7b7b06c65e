#pragma once

// "Mic Bed": the file played under the microphone, its level and whether it plays only without music.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TMicBedFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TMicBedFrm(QWidget *AParent = nullptr);
    // OK: the controls into the settings.
    void Store() const;

    QLineEdit *edMicBed;
    QPushButton *btBrowse;
    QSpinBox *nbBedLevel;
    QCheckBox *chNoMusicOnly;
    QPushButton *btOK;
    QPushButton *btCancel;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

bool ShowMicBed(QWidget *AOwner);
