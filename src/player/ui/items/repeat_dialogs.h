#pragma once

// The global repeat-protection settings of track lists ("TrackList Repeat Protection") and the artist
// separators used to split multiple artists ("Multiple Artists"). OK writes the settings object in memory;
// Cancel writes nothing.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class TPlayerIni;

class TfrmRepeat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRepeat(TPlayerIni &AIni, QWidget *AParent = nullptr);
    // Rows: artist, track, album, track title.
    QCheckBox *chRow[4];
    QSpinBox *edRow[4];
    QLabel *lbRow[4];
    QCheckBox *chLastPlayed;
    // Sets row ARow's minutes as the interval menu does.
    void ChooseInterval(int ARow, int AMinutes);
    void Save();

private:
    TPlayerIni &FIni;
};

class TMultipleArtistsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TMultipleArtistsFrm(TPlayerIni &AIni, QWidget *AParent = nullptr);
    QCheckBox *chSeparate;
    QPlainTextEdit *mmSeparators;
    void Save();

private:
    TPlayerIni &FIni;
};

bool ShowRepeatDialog(TPlayerIni &AIni);
// The repeat dialogs' interval menu: "1 hour" to "1 week", each item handing its minutes to AChoose.
void AddRepeatIntervals(QMenu *AMenu, QObject *AContext, const std::function<void(int AMinutes)> &AChoose);
bool ShowMultipleArtistsDialog(TPlayerIni &AIni);
