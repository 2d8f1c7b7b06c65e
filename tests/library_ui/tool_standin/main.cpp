// Stands in for the track-editing tool: writes its program path and the arguments it got, one a line, to the file named by
// ORVANTA_TOOL_ARGS_FILE and ends with exit code 1 ("the file was changed").
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile out(qEnvironmentVariable("ORVANTA_TOOL_ARGS_FILE"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(app.arguments().join(QLatin1Char('\n')).toUtf8());
    return 1;
}
