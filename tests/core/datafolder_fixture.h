#pragma once

#include <QString>

namespace orvanta::test {

// A program folder with the files a station installation ships (uid.ini naming uid, presets, styles,
// templates, line inputs, the text-conversion example), and an empty $XDG_DATA_HOME for it.
struct Installation {
    QString programFolder; // with trailing "/"
    QString dataHome;      // the fresh $XDG_DATA_HOME
};
Installation makeInstallation(const QString &name, const QString &uid, const QString &allUsers = QString());

void writeTestFile(const QString &path, const QByteArray &bytes);
QByteArray readTestFile(const QString &path);

} // namespace orvanta::test
