/*
 * Builds the statistics page and keeps it current with two timers. Each second, UpdateTable copies
 * every output's state, counts and byte counters into the table under the broadcast lock, and it
 * raises the kept peak. The chart timer re-reads the chosen period: either the last 60 minutes
 * from the outputs' in-memory samples, or the database averages. FStats holds one series per chart
 * line and feeds the chart through CGetData and CGetLabel. Series 0 is the total and series k + 1
 * is output k, coloured from FColors as ApplyColors fills it.
 */
#include "broadcast/ui/fr_stats.h"

#include "broadcast/stats/broadcast_stats.h"
#include "broadcast/ui/mz_chart.h"
#include "controls/color_ref.h"
#include "controls/dpi_scale.h"
#include "controls/mz_accessible_controls.h"
#include "core/items/ov_serverforms.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_color.h"
#include "platform/soundlib/soundlib.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Series colours that follow the total, pushed into FColors in this order, so output i takes entry
// i.
const quint32 kSeriesColors[24] = {0x00FFFF, 0x008000, 0xFF0000, 0x800080, 0x008080, 0x808000, 0xFF00FF, 0x00FF00,
                                   0x000080, 0x800000, 0xC0DCC0, 0xF0CAA6, 0xDCF5F5, 0x20A5DA, 0x32CD32, 0xF0FFF0,
                                   0xCDFAFF, 0xB5E4FF, 0xCDEBFF, 0x008CFF, 0x7280FA, 0x60A4F4, 0x2222B2, 0x7A96E9};
// Period spans in hours, indexed like the period combo box. Index 0 is never read, because the
// one-hour view is built from memory.
const int kPeriodHours[8] = {1, 24, 48, 168, 720, 2160, 4320, 8760};

QColor Bgr(quint32 AValue)
{
    return orvanta::toQColor(AValue);
}

// The "Status" cell in red while connecting, in green while active, and the "Color" cell's large dot.
class TStatsCellDelegate : public QStyledItemDelegate
{
public:
    TStatsCellDelegate(const TStatsFr *AFrame, std::function<bool()> ADarkWindow, QObject *AParent)
        : QStyledItemDelegate(AParent), FFrame(AFrame), FDarkWindow(std::move(ADarkWindow))
    {
    }

protected:
    // Column 2 is Status, where UpdateTable writes "connecting" for idle outputs. Column 6 holds
    // each row's bullet, drawn in the row's chart series colour (row + 1, since series 0 is the
    // total).
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        const QString text = AIndex.data().toString();
        if (AIndex.column() == 2 && text == QLatin1String("connecting")) {
            AOption->palette.setColor(QPalette::Text, QColor(255, 0, 0));
        } else if (AIndex.column() == 2 && text == QLatin1String("active")) {
            // FDarkWindow is asked on each paint, so a change of the profile's window colour shows
            // without a new delegate. A luminance under 100 selects the darker green.
            AOption->palette.setColor(QPalette::Text, FDarkWindow() ? QColor(0, 0x40, 0) : QColor(0, 0x80, 0));
        } else if (AIndex.column() == 6) {
            AOption->palette.setColor(QPalette::Text, FFrame->SeriesColor(AIndex.row() + 1));
            AOption->font.setPointSize(14);
        }
    }

private:
    const TStatsFr *FFrame;
    std::function<bool()> FDarkWindow;
};

} // namespace

// Without AProfile the global Profile is used. FProfile may still end up null, so every use checks
// it.
TStatsFr::TStatsFr(TBroadcastSettings *ASettings, Tdm_stats *ADb, TProfile *AProfile, QWidget *AParent)
    : QWidget(AParent), FSettings(ASettings), FDb(ADb), FProfile(AProfile ? AProfile : Profile)
{
    setObjectName(QStringLiteral("StatsFr"));
    setProperty("orvantaFrame", true);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto *panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(27);
    auto *p2 = new QHBoxLayout(panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    cbStatPeriod = new TMzComboBox(panel2);
    cbStatPeriod->setObjectName(QStringLiteral("cbStatPeriod"));
    cbStatPeriod->addItems({QStringLiteral("1 hour"), QStringLiteral("24 hours"), QStringLiteral("48 hours"),
                            QStringLiteral("7 days"), QStringLiteral("30 days"), QStringLiteral("90 days"),
                            QStringLiteral("180 days"), QStringLiteral("365 days")});
    cbStatPeriod->setAccessibleNameText(QStringLiteral("Period"));
    p2->addWidget(cbStatPeriod);
    p2->addStretch();
    top->addWidget(panel2);

    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *p1 = new QVBoxLayout(panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->setSpacing(6);
    C = new TMzChart(panel1);
    C->setObjectName(QStringLiteral("C"));
    C->SetLineCount(0);
    // These colours and MaxY hold only until ApplyColors at the end of the constructor and the
    // first AutoScaleY replace them.
    C->SetBackColor(Bgr(0xE6E6E6));
    C->SetFrameColor(Bgr(0x1E1E1E));
    C->SetLineColor(Bgr(0xF0F0F0));
    C->SetMaxY(15);
    C->SetLineWidth(1);
    C->SetFirstLineWidth(1);
    C->SetLastLineWidth(1);
    C->SetColor(palette().color(QPalette::Window));
    // The chart gets values, labels and series colours only through these callbacks, so the page
    // refills FStats and the value count and asks for an update.
    C->OnGetData = [this](int s, int i, int &v) { CGetData(s, i, v); };
    C->OnGetLabel = [this](int i, QString &t) { CGetLabel(i, t); };
    C->OnGetSeriesColor = [this](int s, QColor &c) { c = SeriesColor(s); };
    C->setContextMenuPolicy(Qt::CustomContextMenu);
    p1->addWidget(C, 1);
    ListView1 = new QTreeWidget(panel1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Listeners"),
                                QStringLiteral("Peak Listeners"), QStringLiteral("Data encoded/sent"), QStringLiteral("Color")});
    // Column 0 is a blank spacer one pixel wide. The minimum section size set below lets the
    // header keep that width.
    const int widths[7] = {1, 200, 100, 60, 60, 165, 40};
    for (int i = 0; i < 7; ++i)
        ListView1->setColumnWidth(i, widths[i]);
    ListView1->header()->setMinimumSectionSize(1);
    ListView1->setItemDelegate(new TStatsCellDelegate(
        this, [this] { return FProfile && GetColorLuminance(FProfile->WindowColor) < 100; }, ListView1));
    p1->addWidget(ListView1);
    top->addWidget(panel1, 1);

    auto *panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFixedHeight(32);
    auto *p3 = new QHBoxLayout(panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("n/a"), panel3);
    Label2->setObjectName(QStringLiteral("Label2"));
    lbtotalpeak = new QLabel(QStringLiteral("n/a"), panel3);
    lbtotalpeak->setObjectName(QStringLiteral("lbtotalpeak"));
    for (QLabel *l : {Label2, lbtotalpeak}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // Label10 and Label3 stay hidden; they only hold the captions that UpdateTable and
    // CreateFakeData put in front of the numbers in Label2 and lbtotalpeak.
    Label10 = new QLabel(QStringLiteral("Total listeners:"), panel3);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setVisible(false);
    // The peak's own caption: two equal captions read as the same figure twice.
    Label3 = new QLabel(QStringLiteral("Peak listeners:"), panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setVisible(false);
    btOK = new QPushButton(QStringLiteral("OK"), panel3);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setVisible(false);
    p3->addWidget(Label2);
    p3->addSpacing(24);
    p3->addWidget(lbtotalpeak);
    p3->addStretch();
    p3->addWidget(btOK);
    top->addWidget(panel3);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Showindividualencoders1 = PopupMenu1->addAction(QStringLiteral("Show series for each server"));
    Showindividualencoders1->setObjectName(QStringLiteral("Showindividualencoders1"));
    Showindividualencoders1->setCheckable(true);
    connect(Showindividualencoders1, &QAction::triggered, this, [this] { Showindividualencoders1Click(); });
    connect(C, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { PopupMenu1->popup(C->mapToGlobal(p)); });
    // Keeps the chosen period and rebuilds the chart at once, rather than waiting up to a minute
    // for its timer.
    connect(cbStatPeriod, &QComboBox::activated, this, [this](int i) {
        FStatPeriodIdx = i;
        tmrUpdateChartTimer();
    });
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (FOnButtonClick)
            FOnButtonClick();
    });

    tmrUpdateTable = new QTimer(this);
    tmrUpdateTable->setObjectName(QStringLiteral("tmrUpdateTable"));
    tmrUpdateTable->setInterval(1000);
    connect(tmrUpdateTable, &QTimer::timeout, this, &TStatsFr::UpdateTable);
    // The table is refreshed every second from the outputs' live values.
    tmrUpdateTable->start();
    tmrUpdateChart = new QTimer(this);
    tmrUpdateChart->setObjectName(QStringLiteral("tmrUpdateChart"));
    // The first chart comes 100 ms after construction. tmrUpdateChartTimer then stretches the
    // interval to a minute.
    tmrUpdateChart->setInterval(100);
    connect(tmrUpdateChart, &QTimer::timeout, this, &TStatsFr::tmrUpdateChartTimer);
    tmrUpdateChart->start();
    ApplyColors();
}

// The page's local time. Only the one-hour view and the fake data use it; the database periods use
// station time.
TDateTime TStatsFr::Now() const
{
    return LocalClock ? LocalClock() : NowDateTime();
}

void TStatsFr::Init()
{
    // Translates the captions of the labelled controls first. The combo items and header columns
    // are then read from the language file, each keeping its current text when its key is missing.
    TranslateCaptions(this, QStringLiteral("BroadcastStats.Captions"), true);
    TMzMemIniFile lang;
    if (lang.load(GetLangFileName())) {
        const QString section = QStringLiteral("BroadcastStats.Captions");
        for (int i = 0; i < cbStatPeriod->count(); ++i)
            cbStatPeriod->setItemText(i, lang.ReadString(section, QStringLiteral("sPeriod%1").arg(i), cbStatPeriod->itemText(i)));
        QTreeWidgetItem *header = ListView1->headerItem();
        // Header column 0 is the blank spacer, so key sColumnN names column N + 1.
        for (int i = 0; i < 6; ++i)
            header->setText(i + 1, lang.ReadString(section, QStringLiteral("sColumn%1").arg(i), header->text(i + 1)));
    }
    // Fills the table at once instead of waiting a second for the timer.
    UpdateTable();
    ApplyColors();
    // setChecked does not emit triggered, so restoring the profile's choice here does not run
    // Showindividualencoders1Click.
    Showindividualencoders1->setChecked(FProfile && FProfile->EncoderStatsIndividualEncodersChart);
}

void TStatsFr::SetOnButtonClick(std::function<void()> AHandler)
{
    FOnButtonClick = std::move(AHandler);
    // The button shows only while a handler is set; an empty function hides it again.
    btOK->setVisible(bool(FOnButtonClick));
}

void TStatsFr::SetStatPeriodIdx(int AValue)
{
    // Any index outside the combo box falls back to 0, the one-hour view.
    if (AValue < 0 || AValue >= cbStatPeriod->count())
        AValue = 0;
    FStatPeriodIdx = AValue;
    cbStatPeriod->setCurrentIndex(AValue);
    // setCurrentIndex emits no activated signal, so the chart is refreshed here directly.
    tmrUpdateChartTimer();
}

QColor TStatsFr::SeriesColor(int AIdx) const
{
    // After ApplyColors, FColors holds 25 entries: the total plus 24. Any other index, such as the
    // 25th output onward, gets the fallback colour.
    if (AIdx >= 0 && AIdx < int(FColors.size()))
        return FColors[std::size_t(AIdx)];
    return Bgr(0x4080FF);
}

// Picks a light or dark chart scheme from the luminance of the chart's colour, which comes from
// the window palette; over 100 counts as light. The total's colour differs per scheme, and FColors
// is rebuilt as the total followed by kSeriesColors.
void TStatsFr::ApplyColors()
{
    quint32 total = 0x0000FF;
    const QColor face = C->Color();
    if (GetColorLuminance(TColor(orvanta::fromQColor(face))) > 100) {
        C->SetBackColor(Bgr(0xFEFEFE));
        C->SetLineColor(Bgr(0xE6E6E6));
        C->SetFrameColor(Bgr(0x1E1E1E));
    } else {
        total = 0x4080FF;
        C->SetBackColor(Bgr(0x0E0E0E));
        C->SetLineColor(Bgr(0x464646));
        C->SetFrameColor(Bgr(0x808080));
        C->SetFontColor(Bgr(0xCCCCCC));
    }
    FColors.clear();
    FColors.push_back(Bgr(total));
    for (quint32 c : kSeriesColors)
        FColors.push_back(Bgr(c));
}

// Runs on the timer and on every period change. It recomputes the range, queries only while no
// fake data is shown, and after the first tick keeps a one-minute rhythm.
void TStatsFr::tmrUpdateChartTimer()
{
    SetPeriod(FStatPeriodIdx);
    if (!FFakeData)
        RefreshChart();
    tmrUpdateChart->setInterval(60000);
}

void TStatsFr::SetPeriod(int AIndex)
{
    // The rows carry station time, so the database periods count from station time too.
    FStatTo = AIndex == 0 ? Now() : (StationClock ? StationClock() : StationNow());
    FHourStats = false;
    if (AIndex == 0) {
        BuildHourStats();
        FHourStats = true;
        // srDay here makes CGetLabel show each slot's Date, which BuildHourStats fills as "hh:mm".
        FResolution = srDay;
    } else if (AIndex > 0 && AIndex < 8) {
        // 24 and 48 hours are charted per hour; longer periods are charted per day.
        FResolution = AIndex <= 2 ? srHour : srDay;
        // TDateTime counts in days, so the hours are divided by 24: index 3 gives 168 / 24 = 7
        // days before FStatTo. An index past 7 leaves FStatFrom and FResolution as they were.
        FStatFrom = FStatTo - kPeriodHours[AIndex] / 24.0;
    }
    C->update();
}

void TStatsFr::RefreshChart()
{
    // The database view always has a single series, the total over the range, whatever the menu
    // says. Without a database it is empty and the chart gets no values.
    if (FHourStats) {
        BuildHourStats();
    } else {
        FStats.assign(1, FDb ? FDb->GetStats(Tdm_stats::CreateStatsSQL(FStatFrom, FStatTo, FResolution, {})) : TStatsData{});
        C->SetLineCount(1);
    }
    // The value count follows series 0; every series built here has the same length.
    C->SetValueCount(FStats.empty() ? 0 : int(FStats[0].size()));
    AutoScaleY();
}

void TStatsFr::BuildHourStats()
{
    // Fills 60 one-minute slots per output. Slot 59 is the current minute and slot 0 is 59 minutes
    // back; -1 marks a minute with no sample.
    const TDateTime now = Now();
    const QTime t = DateTimeToQt(now).time();
    std::vector<std::vector<int>> rows;
    {
        // The sample queues are read only under the broadcast lock. The chart series are built
        // from the copied rows after the lock is released.
        orvanta::BroadcastLocker lock;
        const int n = FSettings ? FSettings->BOutputs->Count() : 0;
        for (int k = 0; k < n; ++k) {
            const TBroadcastOutput *o = FSettings->BOutputs->Items(k);
            std::vector<int> row(60, -1);
            const int count = o->Q ? o->Q->Count() : 0;
            int start = count - 1;
            const int m0 = t.minute();
            int h = t.hour();
            // Walks back from the current minute. At 10:05, j 0 to 5 cover 10:05 down to 10:00. At
            // j 6 the minute wraps to 59 and the hour becomes 9, and from hour 0 it wraps to 23.
            for (int j = 0; j < 60; ++j) {
                int m = m0 - j;
                if (m < 0) {
                    m += 60;
                    h = t.hour() - 1 < 0 ? 23 : t.hour() - 1;
                }
                // Searches from the newest unchecked sample backwards. After a match, the next
                // (older) minute starts at that sample, so entries newer than it are not looked at
                // again.
                for (int e = start; e >= 0; --e) {
                    const QTime et = DateTimeToQt(o->Q->Item(e).TS).time();
                    if (et.minute() == m && et.hour() == h) {
                        row[std::size_t(59 - j)] = o->Q->Item(e).L;
                        start = e;
                        break;
                    }
                }
                // When the current minute has no sample yet, the newest one still counts if it is
                // from the minute before: at 10:00, a newest sample from 9:59 fills slot 59.
                if (j == 0 && row[59] == -1 && count > 0) {
                    const TBOListeners &newest = o->Q->Item(count - 1);
                    const QTime et = DateTimeToQt(newest.TS).time();
                    const int prevMinute = m0 - 1 < 0 ? 59 : m0 - 1;
                    const int prevHour = m0 - 1 < 0 ? (t.hour() + 23) % 24 : t.hour();
                    if (et.minute() == prevMinute && et.hour() == prevHour)
                        row[59] = newest.L;
                }
            }
            rows.push_back(std::move(row));
        }
    }
    const bool each = Showindividualencoders1->isChecked();
    // The menu choice adds one series per output after the total.
    const int series = each ? 1 + int(rows.size()) : 1;
    C->SetLineCount(series);
    FStats.assign(std::size_t(series), TStatsData(60));
    for (int i = 0; i < 60; ++i) {
        // The total stays -1 when no output has a sample for that minute. Otherwise it sums only
        // the outputs that have one, so 12, -1 and 5 give 17.
        int sum = -1;
        for (const auto &r : rows) {
            if (r[std::size_t(i)] >= 0)
                sum = (sum < 0 ? 0 : sum) + r[std::size_t(i)];
        }
        TStatsDataItem &item = FStats[0][std::size_t(i)];
        item.L = sum;
        // Only series 0 carries labels; CGetLabel reads no other series.
        item.Date = DateTimeToQt(now - (60 - i) / 1440.0).toString(QStringLiteral("hh:mm"));
        if (each)
            for (std::size_t k = 0; k < rows.size(); ++k)
                FStats[k + 1][std::size_t(i)].L = rows[k][std::size_t(i)];
    }
    C->update();
}

int TStatsFr::AutoScaleValue(int AMax)
{
    // Adds 20 % headroom, rounds it, then moves up to the next multiple of 25 above. AMax 100
    // gives 120 and then 125; AMax 125 gives 150 and then 175; AMax 0 or a negative gives 25.
    const int y = int(orvanta::roundEven(std::max(0, AMax) * 1.2));
    return std::max(10, y - y % 25 + 25);
}

void TStatsFr::AutoScaleY()
{
    int m = 0;
    // Scans every series; -1 gaps never lift the maximum above 0.
    for (const auto &s : FStats)
        for (const auto &item : s)
            m = std::max(m, item.L);
    C->SetMaxY(AutoScaleValue(m));
    C->update();
}

void TStatsFr::CGetData(int ASeries, int AIdx, int &AValue) const
{
    // Any index outside FStats answers -1, the same value as a minute without samples.
    if (ASeries < 0 || ASeries >= int(FStats.size()) || AIdx < 0 || AIdx >= int(FStats[std::size_t(ASeries)].size())) {
        AValue = -1;
        return;
    }
    AValue = FStats[std::size_t(ASeries)][std::size_t(AIdx)].L;
}

void TStatsFr::CGetLabel(int AIdx, QString &AText) const
{
    // The placeholder text stays when FStats has no such slot. Hour resolution shows the hour
    // number, and every other resolution shows the slot's Date.
    AText = QStringLiteral("Label_%1").arg(AIdx);
    if (FStats.empty() || AIdx < 0 || AIdx >= int(FStats[0].size()))
        return;
    const TStatsDataItem &item = FStats[0][std::size_t(AIdx)];
    AText = FResolution == srHour ? QString::number(item.Hour) : item.Date;
}

void TStatsFr::RebuildTableRows()
{
    // The rows are recreated each second. The top visible row and the selected row are remembered
    // by index and restored when the output count still covers them.
    const int topIdx = ListView1->indexOfTopLevelItem(ListView1->itemAt(0, 0));
    QTreeWidgetItem *cur = ListView1->currentItem();
    const int sel = cur && cur->isSelected() ? ListView1->indexOfTopLevelItem(cur) : -1;
    ListView1->clear();
    const int n = FSettings ? FSettings->BOutputs->Count() : 0;
    for (int i = 0; i < n; ++i) {
        auto *item = new QTreeWidgetItem(ListView1);
        // Column 6 holds only a bullet, which the delegate draws large in the row's series colour.
        item->setText(6, QStringLiteral("•"));
    }
    // topIdx 0 needs no scrolling, and -1 means the list was empty.
    if (n > 0 && topIdx > 0 && topIdx < n)
        ListView1->scrollToItem(ListView1->topLevelItem(topIdx), QAbstractItemView::PositionAtTop);
    if (sel >= 0 && sel < n)
        ListView1->setCurrentItem(ListView1->topLevelItem(sel));
}

void TStatsFr::UpdateTable()
{
    // Called every second and by Init. The outputs are refreshed and read under the broadcast
    // lock; the labels and the peak are set after the lock is released.
    int total = 0;
    ListView1->setUpdatesEnabled(false);
    {
        orvanta::BroadcastLocker lock;
        if (FSettings)
            FSettings->UpdateEncoderStatus();
        RebuildTableRows();
        const int n = FSettings ? FSettings->BOutputs->Count() : 0;
        for (int i = 0; i < n; ++i) {
            const TBroadcastOutput *o = FSettings->BOutputs->Items(i);
            QTreeWidgetItem *row = ListView1->topLevelItem(i);
            if (!o->sDisplayName.trimmed().isEmpty()) {
                // A display name wins. Otherwise the row reads number, format, bitrate and server,
                // as in "2. <format> 128k (<server>)".
                row->setText(1, QStringLiteral("%1. %2").arg(i + 1).arg(o->sDisplayName));
            } else {
                QStringList custom;
                for (int c = 0; c < FSettings->CustomEncoders->Count(); ++c)
                    custom << FSettings->CustomEncoders->Items(c)->Name;
                const QString format = o->IsWMA() ? QStringLiteral("WMA") : orvanta::encoderFormatName(o->iFormat, custom);
                // Format 4 gets no bitrate text.
                const QString rate = o->iFormat == 4 ? QString() : QStringLiteral("%1k").arg(o->iBitrate);
                row->setText(1, QStringLiteral("%1. %2 %3 (%4)").arg(i + 1).arg(format, rate, o->sServer));
            }
            // The idle state is shown as "connecting", which the delegate paints red.
            row->setText(2, o->Status == QLatin1String("idle") ? QStringLiteral("connecting") : o->Status);
            // Bytes appear only for an active non-WMA output with an encoder handle. Otherwise
            // column 5 stays empty, since the rows were just recreated.
            if (o->Status == QLatin1String("active") && !o->IsWMA() && o->hEncoder) {
                QString data = QLocale().toString(qulonglong(sl::encodeBytesOut(o->hEncoder)));
                // A server text starting with "[I" shows the first counter alone.
                if (!o->sServer.startsWith(QLatin1String("[I")))
                    data += QStringLiteral(" / ") + QLocale().toString(qulonglong(sl::encodeBytesCast(o->hEncoder)));
                row->setText(5, data);
            }
            // A statistics error replaces the count in the Listeners column, but the output's
            // count is still added to the total.
            row->setText(3, o->StatsError.isEmpty() ? QString::number(o->Listeners()) : o->StatsError);
            row->setText(4, QString::number(o->PeakListeners()));
            total += o->Listeners();
        }
    }
    ListView1->setUpdatesEnabled(true);
    Label2->setText(Label10->text() + QStringLiteral("  ") + QString::number(total));
    // The kept peak only grows: a total above it becomes the new peak.
    if (GetPeakListeners() < total)
        SetPeakListeners(total);
    SetTotalListeners(total);
    lbtotalpeak->setText(Label3->text() + QStringLiteral("  ") + QString::number(GetPeakListeners()));
}

void TStatsFr::Showindividualencoders1Click()
{
    // The per-output lines exist only in the one-hour view, so only there is the chart rebuilt.
    // The choice is saved to the profile either way.
    if (FHourStats) {
        BuildHourStats();
        C->SetValueCount(FStats.empty() ? 0 : int(FStats[0].size()));
        AutoScaleY();
    }
    if (FProfile)
        FProfile->EncoderStatsIndividualEncodersChart = Showindividualencoders1->isChecked();
}

void TStatsFr::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The list takes half of the panel, at least 80 pixels, and the chart's stretch takes the
    // rest.
    if (QWidget *panel1 = ListView1->parentWidget())
        ListView1->setFixedHeight(std::max(80, panel1->height() / 2));
}

void TStatsFr::CreateFakeData()
{
    // Shows 40 minutes of made-up counts from 50 to 57, oldest first, with the peak and the latest
    // value in the labels and the first row. The table timer is stopped so live values do not
    // overwrite them, and FFakeData keeps tmrUpdateChartTimer from querying the database.
    tmrUpdateTable->stop();
    const TDateTime now = Now();
    FStats.assign(1, TStatsData(40));
    int peak = 0;
    for (int j = 0; j < 40; ++j) {
        TStatsDataItem &item = FStats[0][std::size_t(39 - j)];
        item.L = 50 + int(QRandomGenerator::global()->bounded(8));
        item.Date = QLocale().toString(DateTimeToQt(now - j / 1440.0).time(), QLocale::LongFormat);
        peak = std::max(peak, item.L);
    }
    SetPeakListeners(peak);
    lbtotalpeak->setText(Label3->text() + QStringLiteral("  ") + QString::number(GetPeakListeners()));
    Label2->setText(Label10->text() + QStringLiteral("  ") + QString::number(FStats[0][39].L));
    if (QTreeWidgetItem *row = ListView1->topLevelItem(0)) {
        row->setText(2, QString::number(FStats[0][39].L));
        row->setText(3, QString::number(peak));
    }
    C->SetValueCount(40);
    FFakeData = true;
    tmrUpdateChartTimer();
}
