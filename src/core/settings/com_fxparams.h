#pragma once

#include <QString>

#include <cstdint>

// Automatic-gain parameters as one packed 68-byte record, the layout other stored data relies on.
#pragma pack(push, 1)
struct FX_AUTOAMPPRESET
{
    float target_lev;
    float quiet_lev;
    float rate;
    float delay;
};

// A short string of at most 50 single-byte characters behind a length byte.
struct String50
{
    std::uint8_t Len;
    char Chars[50];

    QString ToString() const;
    void Assign(const QString &s);
};

struct TFXParams
{
    bool AutoAmpOn;
    FX_AUTOAMPPRESET AutoAmpPreset;
    String50 AutoAmpPrs;

    // Sets the preset values to their defaults; AutoAmpOn and the preset name stay as they are.
    void Reset();
};
#pragma pack(pop)

static_assert(sizeof(TFXParams) == 68, "TFXParams must keep its stored layout");
