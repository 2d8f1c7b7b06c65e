/*
 * Turns text into a spoken WAV file and measures peak levels. textToSpeak may replace an absolute
 * file path with that file's text, but only inside the TTS text folder. synthesise runs espeak-ng
 * synchronously under one process-wide lock, and collectSamples gathers its 16-bit samples into
 * the caller's vector. writeWave stores them as mono PCM under a UUID name in a shared temporary
 * folder. PeakLevelDb decodes any file to find its loudest sample.
 */
#include "audio/engine/audio_tts.h"

#include "core/settings/com_datafolder.h"
#include "core/util/mz_files.h"
#include "platform/soundlib/soundlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <QtEndian>

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The synthesiser is one process-wide state: every use holds this lock.
std::mutex g_speechLock;
// 0 means not yet tried, so a failed start is never retried.
int g_speechRate = 0; // samples per second once initialised, -1 after a failed start

std::mutex g_folderLock;
// The folder is shared by all calls and made again if it disappears.
std::unique_ptr<QTemporaryDir> g_folder;

// user_data is the vector handed to espeak_Synth. Returning 0 lets synthesis go on, and a call
// without samples is ignored.
int collectSamples(short *wav, int count, espeak_EVENT *events)
{
    if (wav && count > 0 && events && events->user_data) {
        auto *out = static_cast<std::vector<qint16> *>(events->user_data);
        out->insert(out->end(), wav, wav + count);
    }
    return 0;
}

bool startSynthesiser(QString &AError)
{
    if (g_speechRate == 0) {
        // DONT_EXIT keeps a failed start from ending the process; it only yields a rate of 0 or
        // less.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        g_speechRate = rate > 0 ? rate : -1;
        if (rate > 0)
            espeak_SetSynthCallback(collectSamples);
    }
    if (g_speechRate < 0)
        AError = QStringLiteral("The speech synthesiser could not be started");
    return g_speechRate > 0;
}

// Rate -10..10 is a factor of 1/3..3 on the normal pace.
int wordsPerMinute(int ARate)
{
    // For example, ARate 5 gives 3^0.5 ≈ 1.73 times the normal pace. The result is kept within the
    // library's limits.
    const double wpm = espeakRATE_NORMAL * std::pow(3.0, std::clamp(ARate, -10, 10) / 10.0);
    return std::clamp(int(std::lround(wpm)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

bool synthesise(const QString &AText, int ARate, std::vector<qint16> &ASamples, int &ASampleRate, QString &AError)
{
    std::lock_guard g(g_speechLock);
    if (!startSynthesiser(AError))
        return false;
    ASampleRate = g_speechRate;
    // Rate and volume are set on every call because the synthesiser state is global and shared.
    espeak_SetParameter(espeakRATE, wordsPerMinute(ARate), 0);
    espeak_SetParameter(espeakVOLUME, 100, 0);
    const QByteArray utf8 = AText.toUtf8();
    // The size includes the terminating NUL. In synchronous mode the call returns only after every
    // sample has reached ASamples.
    const espeak_ERROR e = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8, nullptr, &ASamples);
    if (e != EE_OK) {
        AError = QStringLiteral("Speech synthesis failed (code %1)").arg(int(e));
        return false;
    }
    return true;
}

void putLE16(QByteArray &b, int v)
{
    const quint16 le = qToLittleEndian(quint16(v));
    b.append(reinterpret_cast<const char *>(&le), 2);
}

void putLE32(QByteArray &b, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&le), 4);
}

// Written under a temporary name and renamed, so a reader never sees half a file.
bool writeWave(const QString &APath, const std::vector<qint16> &ASamples, int ARate, QString &AError)
{
    // The header is 44 bytes, and the RIFF size leaves out the first 8. Mono 16-bit gives a byte
    // rate of ARate·2 and a block align of 2.
    const quint32 dataBytes = quint32(ASamples.size() * 2);
    QByteArray h;
    h.append("RIFF");
    putLE32(h, 36 + dataBytes);
    h.append("WAVEfmt ");
    putLE32(h, 16);
    putLE16(h, 1); // PCM
    putLE16(h, 1); // mono
    putLE32(h, quint32(ARate));
    putLE32(h, quint32(ARate) * 2);
    putLE16(h, 2);
    putLE16(h, 16);
    h.append("data");
    putLE32(h, dataBytes);
    // Samples are byte-swapped to little-endian so the file is also valid on big-endian hosts.
    std::vector<qint16> le(ASamples.size());
    std::transform(ASamples.begin(), ASamples.end(), le.begin(), [](qint16 s) { return qToLittleEndian(s); });

    QSaveFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || f.write(h) != h.size()
        || f.write(reinterpret_cast<const char *>(le.data()), qint64(dataBytes)) != qint64(dataBytes) || !f.commit()) {
        AError = QStringLiteral("Cannot write \"%1\": %2").arg(APath, f.errorString());
        return false;
    }
    return true;
}

// A text that names an existing file (an absolute path) is spoken from that file, but a file is read only
// from the TTS text folder: an item text must not open arbitrary files of the station. False: AError set.
bool textToSpeak(const QString &AText, QString &ASpoken, QString &AError, QString *ANotice)
{
    ASpoken = AText;
    // Only an absolute path to an existing regular file is read, and any other text is spoken as
    // it stands.
    if (!AText.startsWith(QLatin1Char('/')) || !QFileInfo(AText).isFile())
        return true;
    const QString folder = GetTTSTextFolder();
    // An empty folder setting means no file is ever read.
    if (folder.isEmpty() || !IsPathInside(AText, folder)) {
        if (ANotice)
            *ANotice = QStringLiteral("TTS: \"%1\" was not read, it lies outside the TTS text folder \"%2\"; "
                                      "the text itself is spoken")
                           .arg(AText, folder);
        return true;
    }
    QFile f(AText);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Cannot read \"%1\": %2").arg(AText, f.errorString());
        return false;
    }
    QTextStream in(&f);
    // The encoding is taken from a byte-order mark when the file has one.
    in.setAutoDetectUnicode(true);
    ASpoken = in.readAll();
    return true;
}

} // namespace

QString orvanta::ttsTempFolder()
{
    std::lock_guard g(g_folderLock);
    // The folder is made again when it is missing, invalid or deleted from outside. QTemporaryDir
    // fills the XXXXXX with random characters.
    if (!g_folder || !g_folder->isValid() || !QFileInfo(g_folder->path()).isDir())
        g_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvanta-tts-XXXXXX"));
    return g_folder->isValid() ? g_folder->path() : QString();
}

QString SpeakToWav(const QString &AText, int ARate, QString &AError, QString *ANotice)
{
    // On failure the result is empty and AError says why. ANotice is only written for a file
    // outside the folder.
    AError.clear();
    QString spoken;
    if (!textToSpeak(AText, spoken, AError, ANotice))
        return {};
    const QString folder = orvanta::ttsTempFolder();
    if (folder.isEmpty()) {
        AError = QStringLiteral("Cannot create a temporary folder in \"%1\"").arg(QDir::tempPath());
        return {};
    }
    std::vector<qint16> samples;
    int sampleRate = 0;
    if (!synthesise(spoken, ARate, samples, sampleRate, AError))
        return {};
    // A 32-hex-digit UUID keeps concurrent calls from writing the same file.
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".wav");
    if (!writeWave(path, samples, sampleRate, AError))
        return {};
    return path;
}

float PeakLevelDb(const QString &AFN)
{
    const sl::Handle s = sl::streamCreateFile(AFN.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    // A file that cannot be opened yields 0 dB.
    if (!s)
        return 0;
    // The whole text: a long one often grows louder after its first seconds, and gain made from its start
    // alone would clip the rest.
    constexpr std::size_t kValues = 128000;
    std::vector<float> buf(kValues);
    float peak = 0;
    for (;;) {
        const std::int64_t n = sl::channelGetData(s, buf.data(), std::uint32_t(kValues * sizeof(float)));
        if (n <= 0)
            break;
        for (std::size_t i = 0, got = std::size_t(n) / sizeof(float); i < got; ++i)
            peak = std::max(peak, std::abs(buf[i]));
    }
    sl::channelFree(s);
    // A peak of 0.5 gives about -6.02 dB, and pure silence gives minus infinity.
    return peak > 0 ? 20.0f * std::log10(peak) : -std::numeric_limits<float>::infinity();
}
