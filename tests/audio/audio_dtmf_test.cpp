#include "audio/engine/audio_dtmf.h"
#include "audio/engine/audio_enginebass.h"
#include "engine_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace enginetest;

constexpr int kSlot = 7056; // 160 ms at 44.1 kHz

TEST(Dtmf, FrequencyTable)
{
    EXPECT_EQ(DtmfToneFrequencies('1').Row, 697);
    EXPECT_EQ(DtmfToneFrequencies('1').Col, 1209);
    EXPECT_EQ(DtmfToneFrequencies('#').Row, 941);
    EXPECT_EQ(DtmfToneFrequencies('#').Col, 1477);
    EXPECT_EQ(DtmfToneFrequencies('D').Col, 1633);
    EXPECT_EQ(DtmfToneFrequencies('a').Row, 0);
    EXPECT_EQ(DtmfToneFrequencies(' ').Col, 0);
}

// A DTMF item played by its engine into the player mixer: each character's slot holds its two
// frequencies at full level in the hold part and nothing else; an unknown character is silent; one
// silent slot follows, then the engine ends.
TEST(Dtmf, EngineSlotsHoldBothFrequenciesOfEachDigit)
{
    const sl::Handle mixer = playerMixer();
    TPlaybackEngineDTMF e(QStringLiteral("DTMF=5 #"), mixer);
    e.InitPlayback();
    ASSERT_EQ(e.ErrorCode(), 0u);
    EXPECT_EQ(e.GetPlaybackLen(), 3 * 160 + 200);
    e.SetTimeMark(tmLen, e.GetPlaybackLen());
    e.SetTimeMark(tmCueOut, e.GetPlaybackLen());
    bool ended = false;
    int endedAt = -1;
    e.OnEndEvent = [&](TPlaybackEngine *) { ended = true; };
    e.Play();
    const auto out = pump(mixer, 5 * kSlot, 441, [&](int done) {
        if (ended && endedAt < 0)
            endedAt = done;
    });

    const int all[] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
    auto expectPair = [&](int slot, int row, int col) {
        // The hold part: 20 ms after the slot's start, for 80 ms.
        const int from = slot * kSlot + 882, n = 3528;
        for (int hz : all) {
            const double lvl = toneLevel(out, from, n, hz);
            if (hz == row || hz == col)
                EXPECT_NEAR(lvl, 12000.0 / 32768, 0.03) << "slot " << slot << " " << hz;
            else
                EXPECT_LT(lvl, 0.02) << "slot " << slot << " " << hz;
        }
    };
    expectPair(0, 770, 1336);
    expectPair(2, 941, 1477);
    for (int slot : {1, 3}) // the blank and the closing slot are silent
        for (int i = slot * kSlot; i < (slot + 1) * kSlot; ++i)
            ASSERT_EQ(out[size_t(2 * i)], 0.0f) << slot;
    // Rise 20 ms, hold, fall 20 ms, then the 40 ms gap of the slot.
    EXPECT_EQ(out[size_t(2 * (kSlot - 1764 + 10))], 0.0f);
    EXPECT_NE(out[size_t(2 * (kSlot - 1764 - 200))], 0.0f);
    EXPECT_TRUE(ended);
    EXPECT_LE(endedAt, 4 * kSlot + 2 * 441);
    sl::channelFree(mixer);
}

} // namespace
