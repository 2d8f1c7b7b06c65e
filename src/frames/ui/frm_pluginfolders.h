#pragma once

// The plug-in folders dialog "Plugin Location": the program's own plug-in folder (shown only) and the
// folder the LV2 plug-ins are listed from.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPluginFoldersFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TPluginFoldersFrm(QWidget *AParent = nullptr);

    QLineEdit *Edit1; // program plug-in folder, read-only
    QPushButton *Button1;
    QLabel *Label27; // open folder
    QLineEdit *Edit2; // plug-in folder
    QPushButton *Button2;
    QLabel *Label2; // open folder
    QPushButton *Button3; // OK
    QPushButton *Button4; // Cancel

    // Creates the folder of Edit2 after asking when it is missing, then opens it; false when it was not
    // created.
    bool OpenPluginFolder();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void OkClick();
};
