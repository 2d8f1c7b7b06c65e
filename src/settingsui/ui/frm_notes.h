#pragma once

// The notes window: a small stay-on-top text pad bound to the playing track. A track with a note file
// shows it; one without hides the window. Edits save at most every 10 s and on closing. In simple mode
// the window keeps its note across track changes.

#include "settingsui/notes/track_notes.h"

#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;
class TMzPosSave;

class TNotesFrm : public QWidget
{
    Q_OBJECT
public:
    TNotesFrm(const QString &ADataFolder, orvanta::TTrackNotes::TClock AClock, QWidget *AParent = nullptr);

    // Binds the window to AFile (a NoteFileName), loaded on the next event turn; nothing in simple mode.
    void SetTxFile(const QString &AFile);
    QString TxFile() const { return FNotes.TxFile(); }
    bool SimpleMode() const { return FSimpleMode; }
    void SetSimpleMode(bool AOn);
    // The position file (the current profile's ".notespos").
    void SetPosFile(const QString &AFileName);

Q_SIGNALS:
    // The memo's font was chosen in the font dialog.
    void MemoFontChosen(const QFont &AFont);

public:
    QPlainTextEdit *Memo1;
    QMenu *PopupMenu1;
    QAction *N1, *N3;
    TMzPosSave *MzPosSave;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void LoadNewTxFile();
    void SaveNote();
    void Memo1Change();

    orvanta::TTrackNotes FNotes;
    QString FNewTxFile;
    bool FSimpleMode = false;
    bool FLoading = false;
};
