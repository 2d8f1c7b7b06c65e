#pragma once

// A key box of the hot-key window: a framed, centred caption (the key's name) that takes the focus. It
// handles no key itself; its window does.

#include <QColor>
#include <QWidget>

class TMzHotKey : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TMzHotKey(QWidget *AParent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &AValue);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor &AValue);
    QColor Color() const { return FColor; }
    void SetColor(const QColor &AValue);
    QSize sizeHint() const override;

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;

private:
    QString FCaption = QStringLiteral("A");
    QColor FBorderColor = Qt::lightGray;
    QColor FColor = Qt::white;
};
