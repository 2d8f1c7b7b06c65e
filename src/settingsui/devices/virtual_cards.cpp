/*
 * Manages the program's PulseAudio null sinks through pactl. Add and Remove first list the loaded
 * modules, then parse each tab-separated line for a null sink whose sink_name is the prefix
 * followed by a number. Add loads a sink with the lowest free number, and Remove unloads the last
 * one listed. Run waits for pactl synchronously, so each call blocks its caller for up to the
 * timeout.
 */
#include "settingsui/devices/virtual_cards.h"

#include <QProcess>
#include <QRegularExpression>

namespace orvanta::settingsui {

namespace {

// Listing modules gets the short limit; loading and unloading a module get the long one.
constexpr int kQueryTimeoutMs = 5000;
constexpr int kChangeTimeoutMs = 30000;

// One null-sink line of ours: the module id and the sink's number.
struct TCardLine
{
    QString Module;
    int Number = 0;
};

QList<TCardLine> cardLines(const QString &AModuleList)
{
    // Built once. The name must be bounded by whitespace or the field's ends, so
    // "sink_name=orvanta_virtual_3 sink_properties=..." yields 3, while "orvanta_virtual_3x" does
    // not match.
    static const QRegularExpression kSinkName(QStringLiteral("(?:^|\\s)sink_name=%1(\\d+)(?:\\s|$)")
                                                  .arg(QLatin1String(kVirtualCardPrefix)));
    QList<TCardLine> out;
    const QStringList lines = AModuleList.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A line needs at least the id, module name and argument fields; shorter lines and other
        // modules are skipped.
        if (f.size() < 3 || f.at(1).trimmed() != QLatin1String("module-null-sink"))
            continue;
        const QRegularExpressionMatch m = kSinkName.match(f.at(2));
        if (m.hasMatch())
            out.append({f.at(0).trimmed(), m.captured(1).toInt()});
    }
    return out;
}

} // namespace

QStringList VirtualCardModules(const QString &AModuleList)
{
    QStringList ids;
    for (const TCardLine &l : cardLines(AModuleList))
        ids << l.Module;
    return ids;
}

QString NextVirtualCardName(const QString &AModuleList)
{
    QList<int> used;
    for (const TCardLine &l : cardLines(AModuleList))
        used << l.Number;
    int n = 1;
    // Gaps are reused: used numbers {1, 3} give 2, and no cards give 1.
    while (used.contains(n))
        ++n;
    return QLatin1String(kVirtualCardPrefix) + QString::number(n);
}

bool TVirtualCards::Run(const QStringList &AArgs, int ATimeoutMs, QString *AOutput, QString *AError) const
{
    QProcess p;
    p.setProgram(QStringLiteral("pactl"));
    p.setArguments(AArgs);
    p.start();
    // Fails when pactl cannot be found or executed within the timeout.
    if (!p.waitForStarted(ATimeoutMs)) {
        if (AError)
            *AError = QStringLiteral("pactl could not be started: %1").arg(p.errorString());
        return false;
    }
    if (!p.waitForFinished(ATimeoutMs)) {
        // After a time-out the process is killed and given a second to exit before the QProcess
        // object goes away.
        p.kill();
        p.waitForFinished(1000);
        if (AError)
            *AError = QStringLiteral("pactl did not answer within %1 ms").arg(ATimeoutMs);
        return false;
    }
    // A crash or a non-zero exit reports pactl's stderr as the error; AOutput is left untouched on
    // every failure.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (AError)
            *AError = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    if (AOutput)
        *AOutput = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

bool TVirtualCards::ListModules(QString *AOutput, QString *AError) const
{
    return Run({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, kQueryTimeoutMs,
               AOutput, AError);
}

int TVirtualCards::Count(QString *AError) const
{
    QString out;
    if (!ListModules(&out, AError))
        return 0;
    return int(VirtualCardModules(out).size());
}

bool TVirtualCards::Add(QString *AError) const
{
    QString out;
    if (!ListModules(&out, AError))
        return false;
    const QString name = NextVirtualCardName(out);
    // The new name serves as both the sink name and its description.
    return Run({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
                QStringLiteral("sink_properties=device.description=") + name},
               kChangeTimeoutMs, nullptr, AError);
}

bool TVirtualCards::Remove(QString *AError) const
{
    QString out;
    if (!ListModules(&out, AError))
        return false;
    const QStringList ids = VirtualCardModules(out);
    if (ids.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("No virtual sound card to remove.");
        return false;
    }
    // Module ids come in listing order, so the last one listed is unloaded.
    return Run({QStringLiteral("unload-module"), ids.last()}, kChangeTimeoutMs, nullptr, AError);
}

} // namespace orvanta::settingsui
