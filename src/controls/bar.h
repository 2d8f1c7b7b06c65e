#pragma once

#include <QLabel>
#include <QPointer>
#include <QSlider>

class QLabel;

// A track bar that reports the mouse to its owner (the main window's gain slider listens to it).
class TTBar : public QSlider
{
    Q_OBJECT
public:
    explicit TTBar(QWidget *parent = nullptr);

Q_SIGNALS:
    void OnMouseDown(int x, int y);
    void OnMouseUp(int x, int y);
    void OnMouseRight();
    void OnMouseMove(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
};

// A labelled slider for a floating-point value: the caption sits left of the bar, the value with its unit
// right of it. The bar's integer positions are the value × 10^Prec.
class TLBar : public TTBar
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE setLabelSpacing)
    Q_PROPERTY(float Value READ Value WRITE setValueF)
    Q_PROPERTY(float MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(float MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Prec READ Prec WRITE setPrec)
    Q_PROPERTY(QString _unit READ unit WRITE setUnit)
    Q_PROPERTY(bool ShowSign READ ShowSign WRITE setShowSign)
public:
    explicit TLBar(QWidget *parent = nullptr);
    ~TLBar() override;

    QString Caption() const;
    void setCaption(const QString &text);
    int LabelSpacing() const { return FLabelSpacing; }
    void setLabelSpacing(int spacing);
    float Value() const { return FValue; }
    void setValueF(float value);
    float MinValue() const { return FMinValue; }
    void setMinValue(float value);
    float MaxValue() const { return FMaxValue; }
    void setMaxValue(float value);
    int Prec() const { return FPrec; }
    void setPrec(int prec);
    QString unit() const { return f_unit; }
    void setUnit(const QString &unit);
    bool ShowSign() const { return FShowSign; }
    void setShowSign(bool show);

    int mult() const { return _mult; }
    QLabel *Label1() const { return FLabel1; }
    QLabel *Label2() const { return FLabel2; }

    // After a form has set all properties: fills the value label from the bar.
    void Loaded();

    // 10^prec rounded, 0 for a negative precision (no decimals can be kept then).
    static int multiplierFor(int prec);
    // value × mult rounded and kept inside the bar's integer range.
    static int toPosition(double value, int mult);
    static QString formatValue(float value, int prec, const QString &unit, bool showSign);

Q_SIGNALS:
    void OnValueChange();
    void OnChange();

protected:
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void UpdateValue();
    void PlaceLabels();
    void applyBounds();

    QPointer<QLabel> FLabel1;
    QPointer<QLabel> FLabel2;
    int FLabelSpacing = 0;
    float FValue = 0;
    int _mult = 0;
    QString f_unit;
    int FPrec = 0;
    float FMaxValue = 0;
    float FMinValue = 0;
    bool FShowSign = false;
};
