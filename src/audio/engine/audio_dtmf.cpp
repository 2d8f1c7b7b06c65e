/*
 * Generates telephone touch tones as a 16-bit mono stream. CreateDtmfStream copies an item's
 * character sequence into a TDtmfState that the stream callback captures, and the library pulls
 * samples through produce. produce steps each character through an envelope stage machine and sums
 * two sine oscillators whose frequencies come from DtmfToneFrequencies. Slot timing comes from the
 * byte size of 80 ms, which can only be measured once the stream exists.
 */
#include "audio/engine/audio_dtmf.h"

#include "core/items/ov_specialitems.h"
#include "platform/soundlib/soundlib.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

constexpr int kRate = 44100;
// Longer sequences are cut to this length; Digits has one extra byte so a zero always follows the
// last character.
constexpr int kMaxDigits = 128;

struct TDtmfState
{
    int RowFreq = 0;
    int ColFreq = 0;
    double RowPhase = 0;
    double ColPhase = 0;
    int Pos = 0;
    std::int64_t Counter = 0;
    int Stage = 0; // 0 attack, 1 release, 2 hold, 3 gap
    char Digits[kMaxDigits + 1] = {};
    int Size = 0;
    // The byte size of 80 ms, which is 7056 at 44.1 kHz mono 16-bit. Attack and release last a
    // quarter of it (1764 bytes, 20 ms), hold lasts all of it, and the gap lasts half.
    std::uint32_t SlotBytes = 0;

    std::uint32_t produce(std::int16_t *out, std::uint32_t bytes);
};

std::uint32_t TDtmfState::produce(std::int16_t *out, std::uint32_t bytes)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    const std::uint32_t n = bytes / 2;
    const double quarter = double(SlotBytes / 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The slot's own tones from its first sample on; a silent key holds no phase, so no DC offset.
        if (Stage == 0 && Pos <= Size) {
            const TDtmfFrequencies f = DtmfToneFrequencies(Digits[Pos]);
            RowFreq = f.Row;
            ColFreq = f.Col;
            if (!RowFreq)
                RowPhase = 0;
            if (!ColFreq)
                ColPhase = 0;
        }
        // fmod keeps each phase within one turn so it does not grow and lose precision over a long
        // sequence.
        RowPhase = std::fmod(RowPhase + twoPi * RowFreq / kRate, twoPi);
        ColPhase = std::fmod(ColPhase + twoPi * ColFreq / kRate, twoPi);
        // Each tone peaks at 12000, so their sum stays within ±24000 and fits in int16.
        const int v = int(std::trunc(std::sin(RowPhase) * 12000)) + int(std::trunc(std::sin(ColPhase) * 12000));
        // Counter advances in bytes, 2 per sample, because SlotBytes is measured in bytes.
        Counter += 2;
        double g = 0;
        // The stages run in the order attack 0, hold 2, release 1, gap 3, then back to attack for
        // the next character.
        switch (Stage) {
        case 0: {
            // Reached only at an attack stage after the silent slot's gap. It returns the bytes
            // written so far together with the end flag.
            if (Pos > Size)
                return (2 * i) | sl::StreamProcEnd;
            // A linear rise from 0 to full level over the quarter slot.
            g = Counter / quarter;
            if (Counter > SlotBytes / 4) {
                Counter = 0;
                Stage = 2;
            }
            break;
        }
        case 2:
            g = 1;
            if (Counter > SlotBytes) {
                Counter = 0;
                Stage = 1;
            }
            break;
        case 1:
            g = 1 - Counter / quarter;
            if (Counter > SlotBytes / 4) {
                Counter = 0;
                Stage = 3;
                ++Pos;
                // Pos moves on after the release, and both phases restart at zero so the next tone
                // begins at a zero crossing.
                RowPhase = ColPhase = 0;
            }
            break;
        default:
            g = 0;
            if (Counter > SlotBytes / 2) {
                Counter = 0;
                Stage = 0;
            }
            break;
        }
        out[i] = std::int16_t(std::trunc(v * g));
    }
    // Reports the whole even byte count; a trailing odd byte is left out.
    return bytes & ~1u;
}

} // namespace

// Finds the character's place in the 4x4 keypad string: row i/4, column i%4. For example, '5' is
// at index 5, which gives 770 Hz and 1336 Hz.
TDtmfFrequencies DtmfToneFrequencies(char AChar)
{
    static constexpr char keys[] = "123A456B789C*0#D";
    static constexpr int rows[] = {697, 770, 852, 941};
    static constexpr int cols[] = {1209, 1336, 1477, 1633};
    // strchr would find the string's own terminator for a zero character, at index 16, which is
    // past the end of the row table.
    if (AChar == 0)
        return {};
    const char *p = std::strchr(keys, AChar);
    if (!p)
        return {};
    const int i = int(p - keys);
    return {rows[i / 4], cols[i % 4]};
}

// Returns 0 when the stream cannot be created; in that case SlotBytes is never set.
std::uint32_t CreateDtmfStream(const QString &AItem, std::uint32_t AFlags)
{
    auto state = std::make_shared<TDtmfState>();
    const QByteArray seq = GetDTMFSequence(AItem).toLatin1().left(kMaxDigits);
    std::memcpy(state->Digits, seq.constData(), size_t(seq.size()));
    state->Size = int(seq.size());
    // The state lives as long as the stream's procedure.
    const sl::Handle h = sl::streamCreate(kRate, 1, AFlags & ~sl::StreamFlag::Float,
                                          [state](void *buf, std::uint32_t bytes) {
                                              return state->produce(static_cast<std::int16_t *>(buf), bytes);
                                          });
    if (h)
        state->SlotBytes = std::uint32_t(sl::channelSecondsToBytes(h, 0.08));
    return h;
}
