#pragma once

// The About box: the program's name and version, its uptime (refreshed once a second), links to the
// maker's site and support address, and in debug builds the keys that test the crash reporter.

#include <QDialog>

#include <stdexcept>

class QLabel;
class QPushButton;
class QTimer;
class TMzURLLabel;

class TAboutFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget *AParent = nullptr);

    QLabel *Label6;
    QLabel *Label4;
    QLabel *Label12;
    TMzURLLabel *MzURLLabel1;
    TMzURLLabel *MzURLLabel2;
    QPushButton *Button1;
    QTimer *Timer1;

    void Timer1Timer();
    // The uptime line of the given figures (ms and launches), with the language's day suffix.
    static QString UptimeText(qint64 AUptime, qint64 ATotalUptime, int ALaunches);

protected:
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    bool FGrid = false;
    bool FShownOnce = false;
};

// Creates the box, shows it modally and frees it; the open box is reachable meanwhile.
void ShowAboutDialog(QWidget *AParent = nullptr);
TAboutFrm *OpenAboutDialog();

// The integer division by zero of the fault key: an ordinary error that the standard box shows.
class EDivByZero : public std::runtime_error
{
public:
    EDivByZero() : std::runtime_error("Division by zero") {}
};
