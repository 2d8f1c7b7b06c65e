/*
 * writeTone builds the sample block first and then a 44-byte RIFF/WAVE header whose two size
 * fields depend on that block, writing header and samples together in one call.
 */
#pragma once

// A generated WAV file for the program tests: a 440 Hz sine, 16-bit stereo at 44.1 kHz.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

inline void writeTone(const QString &AFile, double ASeconds)
{
    const int rate = 44100;
    const int frames = int(rate * ASeconds);
    QByteArray data(frames * 4, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        // Each frame is 4 bytes, the same sample in the left and the right channel; the 8000
        // amplitude keeps the tone well inside the qint16 range.
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        qToLittleEndian<qint16>(v, data.data() + i * 4);
        qToLittleEndian<qint16>(v, data.data() + i * 4 + 2);
    }
    QByteArray h("RIFF");
    auto u32 = [&h](quint32 V) { char b[4]; qToLittleEndian(V, b); h.append(b, 4); };
    auto u16 = [&h](quint16 V) { char b[2]; qToLittleEndian(V, b); h.append(b, 2); };
    u32(quint32(36 + data.size()));
    h += "WAVEfmt ";
    // Format chunk: size 16, PCM 1, two channels, the rate, byte rate 44100 * 4 = 176400, block
    // align 4 and 16 bits per sample.
    u32(16); u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
    h += "data";
    u32(quint32(data.size()));
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h + data);
}
