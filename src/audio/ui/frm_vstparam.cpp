/*
 * Builds a generic parameter window for a running plug-in handle. The constructor reads each
 * parameter's name, value and display text through the lv2 calls and lays out one row per
 * parameter: a name label, a slider and a value label. It keeps the value label and the slider in
 * FUI by index. Moving a slider runs OnTextUITrackChange, which finds the row through the slider's
 * "Tag" property, writes the value back scaled to 0.0..1.0 and refreshes the value text.
 */
#include "audio/ui/frm_vstparam.h"

#include "audio/dsp/lv2_host.h"
#include "audio/dsp/ov_plugins.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

TFrmVSTParam::TFrmVSTParam(quint32 AH, QWidget *AParent) : QWidget(AParent, Qt::Window), FH(AH)
{
    setObjectName(QStringLiteral("FrmVSTParam"));
    setWindowTitle(QStringLiteral("VST"));
    auto *grid = new QGridLayout(this);
    // Rows for the first 100 parameters at most: more would not fit any screen.
    const int n = qBound(0, lv2::GetParamCount(FH), 100);
    FUI.resize(n);
    for (int i = 0; i < n; ++i) {
        lv2::ParamInfo info;
        lv2::GetParamInfo(FH, i, info);
        auto *name = new QLabel(info.Name, this);
        auto *track = new QSlider(Qt::Horizontal, this);
        track->setObjectName(QStringLiteral("Track%1").arg(i));
        track->setRange(0, 1000);
        track->setMinimumWidth(200);
        // The stored 0.0..1.0 value maps to 0..1000 rounded, so 0.4567 gives 457.
        track->setValue(int(std::lround(lv2::GetParam(FH, i) * 1000.0f)));
        track->setProperty("Tag", i);
        auto *val = new QLabel(info.Display, this);
        val->setObjectName(QStringLiteral("Val%1").arg(i));
        val->setMinimumWidth(val->fontMetrics().horizontalAdvance(QStringLiteral("-00000.00 dB")));
        grid->addWidget(name, i, 0);
        grid->addWidget(track, i, 1);
        grid->addWidget(val, i, 2);
        FUI[i] = TVSTUI{val, track};
        connect(track, &QSlider::valueChanged, this, [this, track] { OnTextUITrackChange(track); });
    }
    // The translation and font hooks run last, once every label exists.
    if (const TPluginFrameProc &t = PluginTranslateProc())
        t(this);
    if (const TPluginFrameProc &f = PluginFontProc())
        f(this);
}

void TFrmVSTParam::OnTextUITrackChange(QSlider *Sender)
{
    const int index = Sender->property("Tag").toInt();
    // A Tag outside the rows that were built is ignored.
    if (index < 0 || index >= FUI.size())
        return;
    // A slider at 457 sends 0.457. The display text is read back afterwards because the plug-in
    // formats it.
    lv2::SetParam(FH, index, float(Sender->value()) / 1000.0f);
    lv2::ParamInfo info;
    if (lv2::GetParamInfo(FH, index, info))
        FUI[index].Val->setText(info.Display);
}
