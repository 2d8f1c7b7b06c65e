#pragma once

// The list of listeners' song requests, on a work-zone tab or in the requests window: artist, title,
// message and age of every request, the message of the selected one below; the operator reloads, clears
// the store, or puts the selected request into the playing playlist. Each live frame listens to the store
// (RefreshSongRequestFrames). Main thread.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

class TSongRequestFr : public QWidget
{
    Q_OBJECT
public:
    explicit TSongRequestFr(QWidget *AParent = nullptr);
    ~TSongRequestFr() override;

    QLabel *Label1;
    QTreeWidget *ListView1; // one row per request, row i standing for Items(i)
    QLabel *Label2;
    QPlainTextEdit *mMessage;
    QPushButton *btHelp;
    QPushButton *Button1; // Refresh
    QPushButton *Button2; // Clear
    QPushButton *Button4; // To playlist
    QTimer *Timer1;

    // Captions from the language file's "SongRequest.Captions", columns from its keys "c0" to "c3".
    void Init();
    // Rebuilds the rows from the store.
    void UpdateList();
    // Played requests grey, the one now playing also bold.
    void RepaintRows();

    void Button2Click();
    void Button4Click();
    void ListView1SelectItem();
    void Timer1Timer();

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    // The selected row that stands for a request, or -1.
    int SelectedIndex() const;
    int FListener = 0;
};

// "5 minutes ago" for a request made at tick ATS.
QString SongRequestAge(qint64 ATS);
