#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QTextStream(stderr) << "Orvanta cannot start yet: its start routine is not built.\n";
    return 0;
}
