#pragma once

// The jingle-list window: a file for each of the ten jingle slots, chosen, emptied, pre-listened, loaded and
// saved as a list file; the playlist's level while a jingle plays. OK stores the slots in the profile.

#include "mainwindow/onair/jingle_list.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class TTBar;

class TfrmJinList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmJinList(QWidget *AParent = nullptr);

    // File choices, for tests: return the chosen file or an empty string.
    std::function<QString(const QString &AFilter, const QString &AFolder)> AskOpenFile;
    std::function<QString(const QString &AFilter, const QString &AFolder)> AskSaveFile;

    QTreeWidget *ListView1;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;
    TTBar *tbVolume;
    QLabel *lbVol;

    // The rows as slots.
    orvanta::TJingleList Slots() const;
    void ChooseClick();
    void DeleteClick();
    void PrelistenClick();
    void LoadClick();
    void SaveClick();
    void OkClick();
    // Button1 to Button3 follow the selection (Timer1).
    void UpdateButtons();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FillRows(const orvanta::TJingleList &AList);
    int SelectedRow() const;
    QString ListFolder() const;

    QString LastDir;
    QTimer *Timer1;
};

// "Assign...": the window over AParent, translated, modal; OK stores the slots and the jingle buttons follow.
void ShowJingleListWindow(QWidget *AParent, const std::function<void()> &AAfterOk);
