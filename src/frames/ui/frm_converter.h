#pragma once

// The converter dialog: chooses an encoder preset from "Presets/Encoder.prs" (and edits the list) and the
// output folder. OK stores the choice in the profile for the encoding progress window.

#include "frames/convert/converter_model.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TConverterFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TConverterFrm(QWidget *AParent);

    orvanta::convert::TConverterModel &Model() { return FModel; }

    QLabel *Label11;
    QLineEdit *edto;
    QPushButton *Button5;
    QLabel *Label12;
    QComboBox *cbcodec;
    QGroupBox *gbEncoder;
    QLabel *Label14;
    QLineEdit *prsname;
    QLabel *Label15;
    QLineEdit *prscomm;
    QLabel *Label13;
    QLineEdit *prsext;
    QPushButton *Button8;
    QPushButton *Button6;
    QPushButton *Button7;
    QPushButton *Button1;
    QPushButton *Button2;

    void accept() override;

private:
    void RefillPresets(int ASelect);
    void ShowSelected();
    void TakeEdits();

    orvanta::convert::TConverterModel FModel;
};

// Shows the converter modally; true when it was confirmed with OK.
bool ShowConverter(QWidget *AParent);
