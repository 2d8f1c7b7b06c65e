#pragma once

// The listener-statistics page: a chart of listener counts over a chosen period, a table of the outputs
// with state, listeners, peak and data counters, and the station's current and peak totals.

#include "broadcast/stats/ov_stats.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class TBroadcastSettings;
class TMzChart;
class TMzComboBox;
class TProfile;

class TStatsFr : public QWidget
{
    Q_OBJECT
public:
    // ADb may be nullptr (no long-term chart); AProfile nullptr: the current profile.
    TStatsFr(TBroadcastSettings *ASettings, Tdm_stats *ADb, TProfile *AProfile, QWidget *AParent = nullptr);

    void Init();
    void CreateFakeData();

    void SetOnButtonClick(std::function<void()> AHandler);
    int StatPeriodIdx() const { return FStatPeriodIdx; }
    void SetStatPeriodIdx(int AValue);

    // The time of the page (NowDateTime when empty); tests set it.
    std::function<TDateTime()> LocalClock;
    std::function<TDateTime()> StationClock;

    TMzComboBox *cbStatPeriod;
    TMzChart *C;
    QTreeWidget *ListView1;
    QLabel *Label2;
    QLabel *lbtotalpeak;
    QLabel *Label10;
    QLabel *Label3;
    QPushButton *btOK;
    QMenu *PopupMenu1;
    QAction *Showindividualencoders1;
    QTimer *tmrUpdateTable;
    QTimer *tmrUpdateChart;

    const std::vector<TStatsData> &Stats() const { return FStats; }
    TStatsResolution Resolution() const { return FResolution; }
    bool HourStats() const { return FHourStats; }
    TDateTime StatFrom() const { return FStatFrom; }
    TDateTime StatTo() const { return FStatTo; }

    // The colour of chart series AIdx (0 the total, i + 1 output i).
    QColor SeriesColor(int AIdx) const;
    // MaxY for a largest value AMax.
    static int AutoScaleValue(int AMax);

    void UpdateTable();
    void RefreshChart();
    void tmrUpdateChartTimer();

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void SetPeriod(int AIndex);
    void BuildHourStats();
    void AutoScaleY();
    void RebuildTableRows();
    void ApplyColors();
    void CGetData(int ASeries, int AIdx, int &AValue) const;
    void CGetLabel(int AIdx, QString &AText) const;
    void Showindividualencoders1Click();
    TDateTime Now() const;

    TBroadcastSettings *FSettings;
    Tdm_stats *FDb;
    TProfile *FProfile;
    TDateTime FStatFrom = 0;
    TDateTime FStatTo = 0;
    bool FHourStats = false;
    TStatsResolution FResolution = srHour;
    std::vector<TStatsData> FStats;
    bool FFakeData = false;
    std::function<void()> FOnButtonClick;
    int FStatPeriodIdx = 0;
    std::vector<QColor> FColors;
};
