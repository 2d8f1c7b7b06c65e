#pragma once

// The application object of the program and the standard exception box.

#include <QApplication>

namespace orvanta {

// The application object: an exception escaping an event handler reaches HandleApplicationException
// instead of ending the program.
class TOrvantaApplication : public QApplication
{
    Q_OBJECT
public:
    TOrvantaApplication(int &argc, char **argv);
    bool notify(QObject *AReceiver, QEvent *AEvent) override;
};

// The standard exception box: the message, the application's title, an error icon.
void ShowExceptionBox(const QString &AText);

} // namespace orvanta
