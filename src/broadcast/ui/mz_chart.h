#pragma once

// A small multi-line chart of integer series. It owns no data: values, labels and series colours come from
// its owner's callbacks at paint time. A value of -1 is a gap that breaks a line.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class TMzChart : public QWidget
{
    Q_OBJECT
public:
    using TOnGetDataEvent = std::function<void(int LineIdx, int ValIdx, int &Value)>;
    using TOnGetLabel = std::function<void(int ValIdx, QString &Text)>;
    using TOnGetSeriesColor = std::function<void(int LineIdx, QColor &Color)>;

    explicit TMzChart(QWidget *AParent = nullptr);

    int LineCount() const { return FLineCount; }
    void SetLineCount(int AValue) { Set(FLineCount, AValue); }
    QColor BackColor() const { return FBackColor; }
    void SetBackColor(const QColor &AValue) { Set(FBackColor, AValue); }
    QColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(const QColor &AValue) { Set(FFrameColor, AValue); }
    QColor LineColor() const { return FLineColor; }
    void SetLineColor(const QColor &AValue) { Set(FLineColor, AValue); }
    // The background around the plot area and the labels' colour.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &AValue) { Set(FColor, AValue); }
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &AValue) { Set(FFontColor, AValue); }
    int MaxY() const { return FMaxY; }
    void SetMaxY(int AValue) { Set(FMaxY, AValue); }
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int AValue) { Set(FLineWidth, AValue); }
    int FirstLineWidth() const { return FFirstLineWidth; }
    void SetFirstLineWidth(int AValue) { Set(FFirstLineWidth, AValue); }
    int LastLineWidth() const { return FLastLineWidth; }
    void SetLastLineWidth(int AValue) { Set(FLastLineWidth, AValue); }
    // A plain write: the owner repaints.
    int ValueCount() const { return FValueCount; }
    void SetValueCount(int AValue) { FValueCount = AValue; }

    TOnGetDataEvent OnGetData;
    TOnGetLabel OnGetLabel;
    TOnGetSeriesColor OnGetSeriesColor;

    // What the last paint drew, for tests: the x of every index, and each series' segments (first and last
    // index of every poly-line) and marker indexes.
    struct TDrawn {
        std::vector<std::vector<std::pair<int, int>>> Segments;
        std::vector<std::vector<int>> Markers;
        std::vector<int> LabelIndexes;
        bool Painted = false;
    };
    const std::vector<int> &TicksX() const { return FTicksX; }
    const TDrawn &Drawn() const { return FDrawn; }
    bool HintVisible() const { return FHint.Visible; }
    QString HintText() const { return FHint.Text; }

    // The x of value index AI of ACount between the left margin ALeft and AWidth (a single value sits in the
    // middle of the plot area).
    static double IndexX(int AI, int ACount, int ALeft, int AWidth);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;

private:
    template <typename T>
    void Set(T &AField, const T &AValue)
    {
        if (AField == AValue)
            return;
        AField = AValue;
        update();
    }
    void DrawValueAxis(QPainter &APainter);
    void DrawIndexAxis(QPainter &APainter);
    void DrawLines(QPainter &APainter);
    void DrawHint(QPainter &APainter);
    double ValueY(int AValue) const;

    struct THint {
        int X = 0, Y = 0;
        QString Text;
        bool Visible = false;
    } FHint;
    QColor FColor = Qt::white;
    QColor FFontColor = Qt::black;
    QColor FBackColor, FFrameColor, FLineColor;
    int FMaxY = 0;
    int FLineCount = 0;
    int FLineWidth = 0;
    int FFirstLineWidth = 0;
    int FLastLineWidth = 0;
    int FValueCount = 0;
    std::vector<int> FTicksX;
    TDrawn FDrawn;
};
