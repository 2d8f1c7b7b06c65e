#pragma once

// The sweepers dialogs: an event's fillers (folder, how much time at most, subfolders, one sweeper in place
// of several tracks) and the program-wide sweeper repeat protection (artist and track, in minutes).

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TPlayerIni;
class TSchedule;

namespace orvanta::scheduler {

class TSweeperRptFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSweeperRptFrm(TPlayerIni &AIni, QWidget *AParent = nullptr);

    // Sets row ARow's minutes (0 artist, 1 track) as the interval menu does.
    void ChooseInterval(int ARow, int AMinutes);
    // Writes the four settings back ("OK").
    void Save();

    QCheckBox *cbNoRptArtist;
    QSpinBox *uNoRptArt;
    QLabel *Label8;
    QCheckBox *cbNoRptTrack;
    QSpinBox *uNoRptTrack;
    QLabel *Label13;

private:
    TPlayerIni &FIni;
};

// Modal; false on "Cancel".
bool ShowSweeperRptForm(QWidget *AParent = nullptr);

class TFillersFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TFillersFrm(QWidget *AParent = nullptr);

    // The event's four filler settings into the controls, and back.
    void LoadFrom(const TSchedule &AEvent);
    void StoreTo(TSchedule &AEvent) const;

    // Seams for the window side: the folder picker and the repeat-protection dialog.
    std::function<bool(QString &AFolder)> AskFolder;
    std::function<void()> ShowRepeatProtection;

    QLineEdit *edFillers;
    QPushButton *btFolder;
    QSpinBox *uFillerAmt;
    QCheckBox *chSubfolders;
    QCheckBox *chAllowMax;
    QPushButton *btRepeat;
};

} // namespace orvanta::scheduler
