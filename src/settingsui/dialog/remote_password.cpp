/*
 * Builds a ten-character password, drawing each character uniformly from the 62-character alphabet
 * through the system random generator.
 */
#include "settingsui/dialog/remote_password.h"

#include <QRandomGenerator>

QString GenerateRemotePassword()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr quint32 kCount = sizeof(kChars) - 1;
    QString r;
    for (int i = 0; i < 10; ++i)
        r += QLatin1Char(kChars[QRandomGenerator::system()->bounded(kCount)]);
    return r;
}
