#pragma once

// The "Broadcasting statistics" window: the statistics page in a window of its own, at most one.

#include <QWidget>

class TBroadcastSettings;
class Tdm_stats;
class TMzPosSave;
class TProfile;
class TStatsFr;

class TBroadStatsFrm : public QWidget
{
    Q_OBJECT
public:
    TBroadStatsFrm(TBroadcastSettings *ASettings, Tdm_stats *ADb, TProfile *AProfile, QWidget *APopupParent);
    ~TBroadStatsFrm() override;

    TMzPosSave *MzPosSave1;
    TStatsFr *Stats;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    TProfile *FProfile;
};

// Opens the window, or brings the open one to the front. AProfile nullptr: the current profile.
TBroadStatsFrm *ShowBroadcastStats(TBroadcastSettings *ASettings, Tdm_stats *ADb, QWidget *AMainForm,
                                   TProfile *AProfile = nullptr);
// The open window, nullptr when none.
TBroadStatsFrm *BroadcastStatsWindow();
