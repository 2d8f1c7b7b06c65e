#pragma once

// "MySQL" and "SQLite": where the track database lives. Both store on OK only; the change takes effect
// after the restart the settings dialog then proposes.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TMySqlTrial;
struct TMySqlValues;

class TMySqlFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TMySqlFrm(QWidget *AParent = nullptr);
    ~TMySqlFrm() override;
    TMySqlValues Typed() const;
    // Runs the trial connection off this thread; the answer comes as a message box.
    void Test();
    TMySqlTrial *Trial() const { return FTrial; }

    QLineEdit *edHost;
    QLineEdit *edUser;
    QLineEdit *edPass;
    QLineEdit *edDatabase;
    QPushButton *btOK;
    QPushButton *btCancel;
    QPushButton *btTest;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void Confirm();
    TMySqlTrial *FTrial;
};

class TSQLiteFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSQLiteFrm(QWidget *AParent = nullptr);
    void Store() const;

    QRadioButton *rbShared;
    QRadioButton *rbDedicated;
    QLineEdit *edSharedPath;
    QLineEdit *edDedicatedPath;
    QPushButton *btOK;
    QPushButton *btCancel;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

bool ShowMySql(QWidget *AOwner);
bool ShowSQLite(QWidget *AOwner);
