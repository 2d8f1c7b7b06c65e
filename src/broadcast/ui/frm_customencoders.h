#pragma once

// The custom encoders dialog: the user's own command-line encoders (name, command line, MIME type), which
// appear as encoder types 7 and up. Every change applies at once.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TBroadcastSettings;
class TMzEdit;

class TCustomEncodersFrm : public QDialog
{
    Q_OBJECT
public:
    TCustomEncodersFrm(TBroadcastSettings *ASettings, QWidget *AParent = nullptr);

    QString FStrConfirm = QStringLiteral("Are you sure?");

    QListWidget *ListBox1;
    TMzEdit *edName;
    TMzEdit *edCommandLine;
    TMzEdit *edContentType;
    QPushButton *btAdd;
    QPushButton *btDelete;
    QPushButton *btClose;

    void AddClick();
    void DeleteClick();

private:
    void FillList();
    void SelectionChanged();
    void EditChanged();

    TBroadcastSettings *FSettings;
    bool InUpdate = false;
    QList<QWidget *> FEditControls;
};
