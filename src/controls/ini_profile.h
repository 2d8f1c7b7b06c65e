#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace orvanta {

// Reads and writes single values of a Windows-style INI file (sections and keys compared without case),
// keeping every other line as it stands. Other Windows programs of the station read these files, so lines
// end in CR LF.
class IniProfile
{
public:
    explicit IniProfile(QString path);

    // Loads the file; a missing file is an empty profile. False with error() set when it cannot be read.
    bool load();
    // The value of key in section, or nullopt when either is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Replaces or appends the key in its section (the section is appended when missing).
    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the whole file through a temporary file renamed over the old one.
    bool save();

    QString error() const { return FError; }

private:
    int findSection(const QString &section) const;

    QString FPath;
    QList<QByteArray> FLines;
    QString FError;
};

} // namespace orvanta
