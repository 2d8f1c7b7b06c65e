#include "frames/tabs/notes_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

bool WriteNotesFile(const QString &AName, const QString &AText, QString &AError)
{
    QSaveFile f(AName);
    const QByteArray data = AText.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        AError = f.errorString();
        return false;
    }
    return true;
}

bool ReadNotesFile(const QString &AName, QString &AText, QString &AError)
{
    QFile f(AName);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        AError = f.errorString();
        return false;
    }
    const auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
    AText = decode(data);
    return true;
}
