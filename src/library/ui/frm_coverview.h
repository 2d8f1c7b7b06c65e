#pragma once

// The cover at full size in a small borderless window over the main window; a click or the loss of the
// focus closes it. One at a time.

#include <QImage>
#include <QWidget>

class QPaintEvent;

namespace orvanta::library {

class TCoverViewFrm : public QWidget
{
    Q_OBJECT
public:
    TCoverViewFrm(const QImage &APicture, QWidget *AMainWindow);
    ~TCoverViewFrm() override;
    const QImage &Picture() const { return B; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    bool event(QEvent *AEvent) override;

private:
    QImage B;
};

// Opens the window for APicture centred on AMainWindow (replacing an open one); does nothing within 300 ms
// of the last closing, so the click that closed it does not open it again.
void ShowCoverView(const QImage &APicture, QWidget *AMainWindow);
// The open window, or null.
TCoverViewFrm *CoverView();
// The size the window takes for a picture of APicture on a work area AWorkAreaHeight tall.
QSize CoverViewSize(QSize APicture, int AWorkAreaHeight);

} // namespace orvanta::library
