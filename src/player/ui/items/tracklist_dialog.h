#pragma once

// "Add Track List": builds a track-list item from a folder or playlist and its selection mode, sets the
// position of an ordered list, and can hand a "series advance" command to the scheduler (event mode returns
// it as the result).

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmAddTrackList : public QDialog
{
    Q_OBJECT
public:
    TfrmAddTrackList(const QString &AItem, QWidget *AParent = nullptr);

    QLineEdit *edSource;
    QRadioButton *rbRandom, *rbInOrder, *rbSeries;
    QCheckBox *chRecurse, *chIgnoreRepeat;
    QLabel *lbPosition;
    QSpinBox *edPosition;
    QPushButton *btnCreateEvent, *btnOK;

    bool EventRes = false;
    QString res;
    // Outside event mode "Create event..." hands the command here (the scheduler's new-event editor).
    std::function<void(const QString &ACommand)> OnCreateEvent;

private:
    void UpdateControls();
    void OkClick();
    void CreateEventClick();
    QString Item() const;
    bool Ordered() const;

    int FPosition = 1;
    bool FPosChanged = false;
};

bool ShowAddTrackListDialog(QString &Name, const QString &Item);
