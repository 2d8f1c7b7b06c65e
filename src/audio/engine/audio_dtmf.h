#pragma once

// Telephone touch tones: one 160 ms slot per character (20 ms rise, 80 ms hold, 20 ms fall, 40 ms gap),
// then one silent slot, then the stream ends. 44.1 kHz, mono, 16-bit.

#include <QString>

#include <cstdint>

struct TDtmfFrequencies
{
    int Row = 0;
    int Col = 0;
};

// Standard frequency pair of a character; 0/0 for anything that is no key.
TDtmfFrequencies DtmfToneFrequencies(char AChar);

// A generator stream for the sequence of a "DTMF=" item; AFlags: the caller's stream flags (decode).
std::uint32_t CreateDtmfStream(const QString &AItem, std::uint32_t AFlags);
