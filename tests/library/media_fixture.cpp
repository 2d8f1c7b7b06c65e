/*
 * Helpers for media tests that call outside programs. RunTool runs one and returns its output, and
 * MakeAudioFile has ffmpeg render one second of a 441 Hz sine into a file whose format follows the
 * name's extension. There are also whole-file read and write, reading an extended attribute
 * through getfattr, and finding python3.
 */
#include "media_fixture.h"
#include "child_process.h"

#include <QFile>
#include <QProcess>

QByteArray RunTool(const QString &AProgram, const QStringList &AArgs, bool *AOk)
{
    const orvanta::test::ChildResult r = orvanta::test::runChild(AProgram, AArgs);
    // AOk may be null when the caller does not care about success.
    if (AOk)
        *AOk = r.ok();
    return r.Out;
}

QString MakeAudioFile(const QString &ADir, const QString &AName, const QString &ATitle, const QString &AArtist)
{
    const QString out = ADir + QLatin1Char('/') + AName;
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=441:sample_rate=44100:duration=1")};
    // Opus encoding does not take 44100 Hz, so those files are resampled to 48000.
    if (AName.endsWith(QLatin1String(".opus")))
        args << QStringLiteral("-ar") << QStringLiteral("48000");
    if (ATitle.isEmpty() && AArtist.isEmpty() && AName.endsWith(QLatin1String(".mp3")))
        // No ID3v2 and no encoder header: outside readers then show an ID3v1 tag at the end.
        args << QStringLiteral("-write_id3v2") << QStringLiteral("0") << QStringLiteral("-write_xing") << QStringLiteral("0")
             << QStringLiteral("-fflags") << QStringLiteral("+bitexact") << QStringLiteral("-flags:a") << QStringLiteral("+bitexact");
    else
        args << QStringLiteral("-metadata") << QStringLiteral("title=") + ATitle << QStringLiteral("-metadata")
             << QStringLiteral("artist=") + AArtist;
    args << out;
    bool ok = false;
    RunTool(QStringLiteral("ffmpeg"), args, &ok);
    // An empty path tells the caller that ffmpeg failed.
    return ok ? out : QString();
}

QByteArray ReadAll(const QString &AFile)
{
    QFile f(AFile);
    // A missing or unreadable file gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &AFile, const QByteArray &AData)
{
    QFile f(AFile);
    // Truncates any old content; open or write failures are silent.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(AData);
}

QByteArray AttributeByGetfattr(const QString &AFile, const char *AName)
{
    bool ok = false;
    // --only-values prints the raw value without name or header; a missing attribute or a missing
    // tool gives an empty result.
    const QByteArray out = RunTool(QStringLiteral("getfattr"), {QStringLiteral("--only-values"), QStringLiteral("-n"),
                                                                QString::fromLatin1(AName), AFile},
                                   &ok);
    return ok ? out : QByteArray();
}

QString SystemPython()
{
    // Falls back to whatever python3 is on PATH when the system one is absent.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}
