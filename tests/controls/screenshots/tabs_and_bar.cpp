// The smart tab bar in each of its states and a now-playing bar with a real waveform, for a look at them.
#include "controls/now_playing_bar.h"
#include "controls/qv_smart_tabs.h"
#include "controls/thrd_waveform.h"

#include "shots.h"
#include "widget_input.h"

#include <QDir>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace orvanta::test;

namespace {

// One labelled picture in the stacked sheet. The caption goes in a fixed 180-pixel column on the
// left, and the picture starts at x = 190.
struct Row
{
    QString caption;
    QImage picture;
};

// The rows under their captions, at the pictures' own device-pixel ratio, enlarged `scale` times.
QImage stack(const QList<Row> &rows, int scale)
{
    int w = 0, h = 0;
    qreal dpr = 1;
    for (const Row &r : rows) {
        const QSize s = r.picture.deviceIndependentSize().toSize();
        // The width is the 190-pixel caption column plus the widest picture.
        w = std::max(w, 190 + s.width());
        // Each row takes at least 20 logical pixels so a caption always fits, plus an 8-pixel gap
        // below it. The first gap is the top margin that `h + 8` later adds back.
        h += std::max(s.height(), 20) + 8;
        // Rows grabbed at different ratios all end up on a sheet at the highest one.
        dpr = std::max(dpr, r.picture.devicePixelRatio());
    }
    // The output is sized in device pixels, so each row's picture is copied one to one. RGB32 has
    // no alpha, so the white fill is the background of every transparent area.
    QImage out(QSize(w, h + 8) * dpr, QImage::Format_RGB32);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::white);
    QPainter p(&out);
    int y = 8;
    for (const Row &r : rows) {
        const QSize s = r.picture.deviceIndependentSize().toSize();
        p.setPen(Qt::black);
        p.drawText(QRect(6, y, 180, s.height()), Qt::AlignVCenter, r.caption);
        p.drawImage(190, y, r.picture);
        y += std::max(s.height(), 20) + 8;
    }
    p.end();
    // FastTransformation enlarges by repeating pixels without smoothing, so single pixels stay
    // sharp in the enlarged picture. For example, two 420×28 rows at ratio 1 give w = 610 and h =
    // 72, so the image is 610×80, or 1220×160 at scale 2.
    return out.scaled(out.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A parent with a pattern of its own, to show the transparent bar.
class Patterned : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient runs left to right across the whole width, so any part of the bar that
        // paints nothing shows the colour shift.
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0xFF, 0xE0, 0xA0));
        g.setColorAt(1, QColor(0xA0, 0xD0, 0xFF));
        p.fillRect(rect(), g);
    }
};

} // namespace

namespace orvanta::shots {

QString smartTabStates(const QString &dir)
{
    QList<Row> rows;
    // Each row gets a fresh form and bar, so hover, press or drag state from one row never leaks
    // into the next. The bar is parented to the form and dies with it at the end of the lambda.
    // `setup` runs after the common captions and colour, so it can override them.
    auto shoot = [&](const QString &caption, const std::function<void(TqvSmartTabs &)> &setup) {
        QWidget form;
        form.resize(440, 40);
        auto *tabs = new TqvSmartTabs(&form);
        tabs->setGeometry(0, 0, 420, 28);
        tabs->SetColorBackground(orvanta::rgbToColorRef(0xD8, 0xDE, 0xE8));
        tabs->SetCaptions({QStringLiteral("Main playlist"), QStringLiteral("Jingles"), QStringLiteral("Evening show")});
        form.show();
        setup(*tabs);
        rows.append({caption, tabs->grab().toImage()});
    };
    shoot(QStringLiteral("normal, first active"), [](TqvSmartTabs &t) { t.SetActiveTab(0); });
    shoot(QStringLiteral("middle active, last hot"), [](TqvSmartTabs &t) {
        t.SetActiveTab(1);
        // With NoButton this is a plain hover. The point lies in the third tab's area of the
        // 420-pixel bar.
        moveHeld(&t, {330, 15}, Qt::NoButton);
    });
    shoot(QStringLiteral("close button hot"), [](TqvSmartTabs &t) {
        // The probe point is 23 pixels left of `Step() + TabWidth()`, at y 14, which is where the
        // hover and press rows look for the close button.
        const int right = t.Step() + t.TabWidth();
        moveHeld(&t, {right - 23, 14}, Qt::NoButton);
    });
    shoot(QStringLiteral("close button pressed"), [](TqvSmartTabs &t) {
        const int right = t.Step() + t.TabWidth();
        // The press followed by a move with the default button leaves the close button held, not
        // released.
        press(&t, {right - 23, 14});
        moveHeld(&t, {right - 23, 14});
    });
    shoot(QStringLiteral("add button hot"), [](TqvSmartTabs &t) {
        moveHeld(&t, t.AddButtonPolygon().boundingRect().center(), Qt::NoButton);
    });
    shoot(QStringLiteral("add button pressed"), [](TqvSmartTabs &t) {
        // Only a press with no release, so the add button is grabbed in its pressed look.
        press(&t, t.AddButtonPolygon().boundingRect().center());
    });
    shoot(QStringLiteral("second tab colour, host colour"), [](TqvSmartTabs &t) {
        t.SetColorActiveTab2(orvanta::rgbToColorRef(0xFF, 0xC0, 0x40));
        t.SetActiveTab2(2);
        // The host callback overrides the colour of tab 1 only. Other indices keep whatever colour
        // the bar passed in through `c`.
        t.OnGetTabBgColor = [](TqvSmartTabs *, int i, orvanta::ColorRef &c) {
            if (i == 1)
                c = orvanta::rgbToColorRef(0x90, 0xE0, 0x90);
        };
        t.SetActiveTab(0);
    });
    shoot(QStringLiteral("dragging the first tab"), [](TqvSmartTabs &t) {
        t.SetAllowTabDrag(true);
        // The press on the first tab is followed by a small move and then a longer one. The
        // picture is grabbed while the button is still down, mid-drag.
        press(&t, {60, 15});
        moveHeld(&t, {67, 15});
        moveHeld(&t, {150, 15});
    });
    shoot(QStringLiteral("no tabs"), [](TqvSmartTabs &t) { t.SetCaptions({}); });
    shoot(QStringLiteral("narrow, close auto-hidden"), [](TqvSmartTabs &t) {
        QStringList many;
        for (int i = 1; i <= 12; ++i)
            many << QStringLiteral("Page %1").arg(i);
        // Twelve captions in 420 pixels force narrow tabs, which is the case auto-hiding of the
        // close button is meant for.
        t.SetCaptions(many);
        t.SetAutoHideClose(true);
        t.SetActiveTab(4);
    });
    shoot(QStringLiteral("focused, images"), [](TqvSmartTabs &t) {
        QPixmap dot(16, 16);
        dot.fill(Qt::transparent);
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x30, 0x80, 0xD0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 12, 12);
        p.end();
        t.SetImages({QIcon(dot)});
        t.SetShowImages(true);
        // Every tab asks for image 0, the single dot in the list.
        t.OnGetImageIndex = [](TqvSmartTabs *, int, int &index) { index = 0; };
        t.setFocusPolicy(Qt::StrongFocus);
        // The FocusIn event is also sent by hand, so the bar receives it whether or not the
        // offscreen platform delivers focus itself.
        QApplication::setActiveWindow(t.window());
        t.setFocus();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&t, &in);
    });
    {
        // This row is built outside `shoot` because it needs the patterned parent. The parent, not
        // the bar, is grabbed, so the gradient shows through the transparent bar.
        Patterned parent;
        parent.resize(420, 28);
        auto *tabs = new TqvSmartTabs(&parent);
        tabs->setGeometry(0, 0, 420, 28);
        tabs->SetCaptions({QStringLiteral("Main playlist"), QStringLiteral("Jingles")});
        tabs->SetTransparent(true);
        parent.show();
        rows.append({QStringLiteral("transparent"), parent.grab().toImage()});
    }
    const QString path = QDir(dir).filePath(QStringLiteral("smart_tabs_states.png"));
    // A failed save returns an empty string, which main counts as a failure.
    return stack(rows, 2).save(path) ? path : QString();
}

QString nowPlayingBars(const QString &dir)
{
    // The temporary folder and the generated file are removed when this function returns, after
    // every bar has been drawn.
    QTemporaryDir work;
    const QString file = QDir(work.path()).filePath(QStringLiteral("music.flac"));
    // Ten seconds of a swelling, pulsing tone: enough shape to read the waveform.
    const int rc = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc='(0.15+0.8*t/10)*(0.6+0.4*sin(2*PI*1.3*t))*sin(2*PI*220*t)':s=44100:d=10"),
         QStringLiteral("-c:a"), QStringLiteral("flac"), file});
    // QProcess::execute also returns a negative value when ffmpeg cannot be started, so a missing
    // ffmpeg ends up here too.
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg could not make the music file\n");
        return {};
    }

    QList<Row> rows;
    // Each bar gets its own form and font size. Its length is set to the file's ten seconds, in
    // the same milliseconds the setters below use.
    auto bar = [&](const QString &caption, const std::function<void(TNowPlayingBar &)> &setup, bool wave) {
        QWidget form;
        form.resize(620, 60);
        auto *b = new TNowPlayingBar(&form);
        b->setGeometry(0, 0, 600, 44);
        QFont f = b->font();
        f.setPointSize(10);
        b->setFont(f);
        form.show();
        b->SetLen(10000);
        setup(*b);
        if (wave) {
            b->SetVisMode(visWave);
            StartTrackWaveform(file, b);
            // This blocks for at most 30 seconds, and its result is not checked. If it runs out,
            // the row is still grabbed.
            orvanta::waitForWaveformThreads(30000);
        }
        rows.append({caption, b->grab().toImage()});
    };
    bar(QStringLiteral("waveform, marks, position"), [](TNowPlayingBar &b) {
        b.SetTitle(QStringLiteral("Artist - A song with a waveform"));
        b.SetIntro(1500);
        b.SetOutro(1200);
        b.SetFadeOut(600);
        b.SetMixPoint(900);
        b.SetVOPos(4000);
        b.SetVOLen(1500);
        b.SetPos(3300);
    }, true);
    bar(QStringLiteral("waveform, average"), [](TNowPlayingBar &b) {
        b.SetTitle(QStringLiteral("Average reduction"));
        b.SetWaveformKind(wkAvg);
        b.SetVOPos(-1);
        b.SetPos(7000);
    }, true);
    bar(QStringLiteral("zones only"), [](TNowPlayingBar &b) {
        b.SetTitle(QStringLiteral("Intro and outro zones"));
        b.SetIntro(2000);
        b.SetOutro(1500);
        b.SetVOPos(-1);
        b.SetPos(5000);
    }, false);
    bar(QStringLiteral("spectrum"), [](TNowPlayingBar &b) {
        b.SetTitle(QStringLiteral("Live spectrum"));
        b.SetVOPos(-1);
        const int n = 110;
        // This builds 110 bins that decay exponentially with a sine ripple. For example, bin 0 is
        // 0.04 × 1 × (1 + 0) = 0.04.
        for (int i = 0; i < n; ++i)
            b.FFT.append(float(0.04 * std::exp(-i / 30.0) * (1.0 + 0.5 * std::sin(i * 0.7))));
        // The peak, fall-off and peak-stay vectors get one zeroed entry per bin to match the
        // length of FFT.
        b.FFTPeaks = QVector<int>(n, 0);
        b.FFTFallOff = QVector<int>(n, 0);
        b.FFTPeakStay = QVector<int>(n, 0);
        b.SetVisMode(visSpectrum);
        b.SetPos(2000);
    }, false);
    bar(QStringLiteral("label mode"), [](TNowPlayingBar &b) {
        b.SetLabelMode(true);
        b.SetBackColor(orvanta::rgbToColorRef(0xFF, 0xE8, 0xB0));
        b.SetTitle(QStringLiteral("Next: Evening news"));
    }, false);
    // This stops any waveform work left over from the last wave row before the sheet is saved,
    // unenlarged.
    StopTrackWaveform();
    const QString path = QDir(dir).filePath(QStringLiteral("now_playing_bar.png"));
    return stack(rows, 1).save(path) ? path : QString();
}

} // namespace orvanta::shots
