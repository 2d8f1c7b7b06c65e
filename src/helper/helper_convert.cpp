#include "helper/helper_convert.h"

#include "broadcast/archive/sa_commandline.h"
#include "platform/soundlib/soundlib.h"
#include "platform/wndmsg/wnd_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace orvanta::helper {

using namespace orvanta::convert;

namespace {

constexpr int SendTimeoutMs = 5000;
constexpr int ProgressMax = 100;
constexpr std::uint32_t ChunkFrames = 16384;
constexpr qint64 MaxPendingBytes = 1 << 20;

class TWindowLink
{
public:
    explicit TWindowLink(const QString &APath) : FPath(APath) {}
    // False when the window has gone.
    bool Post(qint64 AWParam, qint64 ALParam, qint64 *AResult = nullptr, const QString &AText = QString())
    {
        const TWndSendResult r = SendWndRecordTo(FPath, {WM_ENCPROGRESS, AWParam, ALParam, AText.toUtf8()}, SendTimeoutMs);
        if (AResult)
            *AResult = r.Result;
        return r.Ok;
    }

private:
    QString FPath;
};

void fail(const QString &AText)
{
    std::fprintf(stderr, "orvanta_helper: %s\n", AText.toLocal8Bit().constData());
}

// Interleaved 16-bit frames of any channel count as stereo: mono doubled, further channels dropped.
void toStereo(const std::int16_t *AIn, std::uint32_t AFrames, std::uint32_t AChannels, std::vector<std::int16_t> &AOut)
{
    AOut.resize(std::size_t(AFrames) * 2);
    for (std::uint32_t f = 0; f < AFrames; ++f) {
        const std::int16_t *s = AIn + std::size_t(f) * AChannels;
        AOut[2 * f] = s[0];
        AOut[2 * f + 1] = AChannels > 1 ? s[1] : s[0];
    }
}

struct TStream
{
    sl::Handle H = 0;
    ~TStream()
    {
        if (H)
            sl::channelFree(H);
    }
};

// Decodes into the running encoder; false with AError when decoding or the encoder failed or the window
// asked to stop.
bool feed(sl::Handle AStream, QProcess &AEncoder, TWindowLink &AWindow, QString &AError, bool &AStopped)
{
    sl::ChannelInfo info;
    sl::channelInfo(AStream, info);
    const std::uint32_t channels = std::max<std::uint32_t>(info.channels, 1);
    const std::int64_t length = sl::channelLength(AStream);
    std::vector<std::int16_t> in(std::size_t(ChunkFrames) * channels), out;
    std::int64_t done = 0;
    int shown = -1;
    for (;;) {
        const std::int64_t got = sl::channelGetData(AStream, in.data(), std::uint32_t(in.size() * 2));
        if (got <= 0) {
            if (sl::lastError() != sl::Error::Ended && sl::lastError() != sl::Error::Ok) {
                AError = QStringLiteral("decoding failed (%1)").arg(QString::fromLatin1(sl::errorName(sl::lastError())));
                return false;
            }
            return true;
        }
        done += got;
        const std::uint32_t frames = std::uint32_t(got / (2 * channels));
        toStereo(in.data(), frames, channels, out);
        AEncoder.write(reinterpret_cast<const char *>(out.data()), qint64(out.size() * 2));
        while (AEncoder.bytesToWrite() > MaxPendingBytes) {
            if (AEncoder.state() != QProcess::Running || !AEncoder.waitForBytesWritten(30000)) {
                AError = QStringLiteral("the encoder stopped taking data");
                return false;
            }
        }
        const int pos = length > 0 ? int(std::min<std::int64_t>(done * ProgressMax / length, ProgressMax)) : 0;
        if (pos != shown) {
            shown = pos;
            qint64 answer = 0;
            if (!AWindow.Post(1, pos, &answer)) {
                AStopped = true;
                AError = QStringLiteral("the converting window has gone");
                return false;
            }
            if (answer == 1) {
                AStopped = true;
                AError = QStringLiteral("stopped by the operator");
                return false;
            }
        }
    }
}

} // namespace

QString ConvertOutputFile(const TConvertJob &AJob)
{
    const QFileInfo src(AJob.File);
    const QString ext = AJob.Ext.isEmpty() ? src.suffix() : AJob.Ext;
    return QDir(AJob.OutDir).absoluteFilePath(src.completeBaseName() + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext));
}

namespace {

// Everything of one conversion but the end report: the output is in place when the answer is empty, and the
// private folder is gone either way before the window hears of the end.
QString convertInto(const TConvertJob &AJob, TWindowLink &AWindow, bool &AStopped)
{
    const QString out = ConvertOutputFile(AJob);
    const QFileInfo src(AJob.File);
    if (QFileInfo(out).absoluteFilePath() == src.absoluteFilePath()
        || (QFileInfo::exists(out) && QFileInfo(out).canonicalFilePath() == src.canonicalFilePath()))
        return QStringLiteral("the output would replace the source file %1").arg(AJob.File);
    if (!QDir().mkpath(AJob.OutDir))
        return QStringLiteral("cannot create the output folder %1").arg(AJob.OutDir);

    TStream stream;
    stream.H = sl::streamCreateFile(AJob.File.toStdString(), 0, 0, sl::StreamFlag::Decode);
    if (!stream.H)
        return QStringLiteral("cannot decode %1 (%2)").arg(AJob.File, QString::fromLatin1(sl::errorName(sl::lastError())));
    sl::ChannelInfo info;
    sl::channelInfo(stream.H, info);

    // The encoder writes into a private folder beside the output; the rename into place cannot cross devices.
    QTemporaryDir work(QDir(AJob.OutDir).absoluteFilePath(QStringLiteral(".orvanta-convert-XXXXXX")));
    if (!work.isValid())
        return QStringLiteral("cannot write in %1: %2").arg(AJob.OutDir, work.errorString());
    const QString partial = work.filePath(QFileInfo(out).fileName());
    QStringList args = ArchiveEncoderArguments(AJob.Command, partial, int(info.rate),
                                               QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    if (args.isEmpty())
        return QStringLiteral("the encoder command line is empty");
    if (!AJob.Command.contains(QLatin1String("::s")))
        args << partial; // the output file as the last argument, as most encoders take it

    QProcess encoder;
    // Its standard input grown as the player's encoders' are, so that it keeps working while the next block is
    // decoded; set in the child (async-signal-safe calls only). A lower system limit leaves it smaller.
    encoder.setChildProcessModifier([] {
        for (int size = 1 << 20; size > 65536; size /= 2)
            if (::fcntl(STDIN_FILENO, F_SETPIPE_SZ, size) >= 0)
                break;
    });
    // Read through a 64 KiB stdio buffer like the player's encoders: through the default 4 KiB one lame reads
    // the pipe twice per frame and wakes this feed each time. Its output goes to its file, buffered as usual.
    QProcessEnvironment env;
    for (const std::string &entry : sl::encoderEnvironment(false)) {
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos && eq > 0)
            env.insert(QString::fromLocal8Bit(entry.data(), qsizetype(eq)), QString::fromLocal8Bit(entry.data() + eq + 1));
    }
    encoder.setProcessEnvironment(env);
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.setStandardErrorFile(work.filePath(QStringLiteral("encoder.log")));
    encoder.start(args.takeFirst(), args);
    if (!encoder.waitForStarted(10000))
        return QStringLiteral("cannot start the encoder: %1").arg(encoder.errorString());

    QString error;
    if (!feed(stream.H, encoder, AWindow, error, AStopped)) {
        encoder.kill();
        encoder.waitForFinished(5000);
        return error;
    }
    while (encoder.bytesToWrite() > 0 && encoder.waitForBytesWritten(30000)) {
    }
    encoder.closeWriteChannel();
    if (!encoder.waitForFinished(10 * 60 * 1000) || encoder.exitStatus() != QProcess::NormalExit || encoder.exitCode() != 0) {
        encoder.kill();
        encoder.waitForFinished(5000);
        QFile log(work.filePath(QStringLiteral("encoder.log")));
        const QByteArray tail = log.open(QIODevice::ReadOnly) ? log.readAll().right(1000) : QByteArray();
        return QStringLiteral("the encoder failed (exit code %1): %2").arg(encoder.exitCode()).arg(QString::fromLocal8Bit(tail));
    }
    if (!QFileInfo(partial).isFile())
        return QStringLiteral("the encoder wrote no file %1").arg(partial);
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(out).constData()) != 0)
        return QStringLiteral("cannot move the output to %1: %2").arg(out, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

} // namespace

int ConvertFile(const TConvertJob &AJob)
{
    TWindowLink window(AJob.Window);
    bool stopped = false;
    const QString error = window.Post(0, ProgressMax) ? convertInto(AJob, window, stopped)
                                                      : QStringLiteral("the converting window does not answer");
    if (!error.isEmpty())
        fail(error);
    window.Post(2, error.isEmpty() ? ceDone : stopped ? ceStopped : ceFailed, nullptr, stopped ? QString() : error);
    return error.isEmpty() ? 0 : 1;
}

} // namespace orvanta::helper
