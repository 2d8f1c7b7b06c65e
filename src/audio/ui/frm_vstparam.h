#pragma once

// A plain window with one track bar per plug-in parameter (0..1000 for 0.0..1.0) and its value text, in
// place of a plug-in's own editor.

#include <QVector>
#include <QWidget>

class QLabel;
class QSlider;

struct TVSTUI {
    QLabel *Val = nullptr;
    QSlider *Track = nullptr; // property "Tag": the parameter index
};

class TFrmVSTParam : public QWidget
{
    Q_OBJECT
public:
    // AH: the running plug-in's DSP handle.
    explicit TFrmVSTParam(quint32 AH, QWidget *AParent = nullptr);

    quint32 H() const { return FH; }
    const QVector<TVSTUI> &UI() const { return FUI; }

    void OnTextUITrackChange(QSlider *Sender);

private:
    quint32 FH;
    QVector<TVSTUI> FUI;
};
