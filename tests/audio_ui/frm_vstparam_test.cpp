// The generic plug-in parameter window on a running LV2 amplifier: a track bar per parameter moves the
// parameter and shows its value; the sound follows.

#include "audio/dsp/lv2_host.h"
#include "audio/ui/frm_vstparam.h"
#include "platform/soundlib/soundlib.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const QString kAmpBundle = QStringLiteral("/usr/lib/lv2/amp-swh.lv2");
const QString kAmpUri = QStringLiteral("http://plugin.org.uk/swh-plugins/amp");

// Runs a block of 0.1 through the channel's effects and returns the first sample.
float through(sl::Handle chan)
{
    // 882 floats of 0.1 are passed to channelGetData as 3528 bytes; the channel's effects rewrite
    // them in place, so buf[0] after the call is the processed first sample.
    std::vector<float> buf(441 * 2, 0.1f);
    sl::channelGetData(chan, buf.data(), std::uint32_t(buf.size() * sizeof(float)));
    return buf[0];
}

// Renders w into a pixmap of its size times dpr, marked with that ratio so the widget paints at
// its logical size; the white fill shows wherever the widget paints nothing. Files go to the
// screenshots folder two levels above the executable's folder.
void saveGrab(QWidget &w, const QString &name, qreal dpr)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
    QDir().mkpath(dir);
    QPixmap pm(w.size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::white);
    w.render(&pm);
    EXPECT_TRUE(pm.save(dir + QLatin1Char('/') + name, "PNG"));
}

} // namespace

TEST(FrmVSTParam, TrackBarSetsTheParameterAndShowsItsValue)
{
    ORVANTA_REQUIRE_SERVICE(QFile::exists(kAmpBundle + QStringLiteral("/manifest.ttl")), "swh-lv2 is not installed");
    const sl::Handle chan = sl::streamCreateDummy(48000, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    ASSERT_NE(chan, 0u);
    QString why;
    const quint32 h = lv2::ChannelSetDSP(chan, lv2::MakePluginPath(kAmpBundle, kAmpUri), 49, &why);
    ASSERT_NE(h, 0u) << qPrintable(why);
    {
        // The form lives in this block so it is destroyed before ChannelRemoveDSP releases h.
        TFrmVSTParam frm(h);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("VST"));
        // The amplifier has a single parameter, so there is one row, and its Tag holds parameter
        // index 0.
        ASSERT_EQ(frm.UI().size(), 1);
        const TVSTUI &row = frm.UI().at(0);
        EXPECT_EQ(row.Track->value(), 500); // 0 dB is the middle of -70..70
        EXPECT_EQ(row.Track->property("Tag").toInt(), 0);

        struct Case {
            int pos;
            float param;
            const char *text;
            float out;
        };
        // Position p sets the parameter to p/1000, and the shown gain is -70 + 140·p/1000 dB. For
        // example, 543 gives 0.543 and 6.02 dB, so the output is 0.1 × 10^(6.02/20), about 0.2.
        const Case cases[] = {{500, 0.5f, "0", 0.1f}, {1000, 1.0f, "70", 0.1f * std::pow(10.0f, 3.5f)},
                              {0, 0.0f, "-70", 0.1f * std::pow(10.0f, -3.5f)},
                              {543, 0.543f, "6.02", 0.1f * std::pow(10.0f, 6.02f / 20)}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.pos);
            row.Track->setValue(c.pos);
            EXPECT_FLOAT_EQ(lv2::GetParam(h, 0), c.param);
            EXPECT_EQ(row.Val->text(), QString::fromLatin1(c.text));
            // The output level may be off by 1% of the expected value.
            EXPECT_NEAR(through(chan), c.out, c.out * 0.01f);
        }
        frm.show();
        saveGrab(frm, QStringLiteral("frm_vstparam.png"), 1.0);
        saveGrab(frm, QStringLiteral("frm_vstparam@2x.png"), 2.0);
    }
    EXPECT_TRUE(lv2::ChannelRemoveDSP(chan, h));
    sl::channelFree(chan);
}
