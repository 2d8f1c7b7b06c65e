#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvanta {

// A small INI file held in memory: sections and keys are matched ignoring case, their order and the
// spelling of the first occurrence are kept, lines starting with ';' are comments. Comments and other
// lines that hold no key are written back where they stood, since people annotate these files. Written
// with CR LF line ends and a blank line after each section, since other programs of a station read the
// same files.
class IniFile
{
public:
    // A missing file reads as empty and succeeds; a file that exists but cannot be read fails with a
    // message in *error and leaves the object empty.
    bool load(const QString &fileName, QString *error = nullptr);
    void loadFromText(const QString &text);

    bool hasSection(const QString &section) const;
    // Section names in file order.
    QStringList sections() const;
    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // Decimal or "$"-prefixed hexadecimal; anything else gives def.
    qint64 readInt64(const QString &section, const QString &key, qint64 def) const;
    // The section's entries as "name=value" lines, in file order.
    QStringList sectionPairs(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt64(const QString &section, const QString &key, qint64 value);

    QByteArray toBytes() const;

private:
    // A line kept as written (comment, blank, no key) has raw set and its text in key.
    struct Entry { QString key; QString value; bool raw = false; };
    struct Section { QString name; QList<Entry> entries; };

    const Section *findSection(const QString &name) const;
    const Entry *findEntry(const QString &section, const QString &key) const;

    QStringList m_preamble; // lines before the first section
    QList<Section> m_sections;
};

// Decodes file bytes: a UTF-8 or UTF-16 byte-order mark decides; else UTF-8 when valid, else Latin-1.
QString decodeTextFile(const QByteArray &bytes);

// Writes a temporary file beside fileName, flushes it to disk and renames it over fileName, so a crash
// leaves either the old or the new file, never a half-written one.
bool saveFileAtomically(const QString &fileName, const QByteArray &data, QString *error = nullptr);

// Saves atomically, then refreshes fileName + ".bak" from the data just saved. The copy is only made
// after a save that succeeded, so it always holds the last complete file.
bool saveFileWithBackup(const QString &fileName, const QByteArray &data, QString *error = nullptr);

// When fileName is missing, empty or unreadable and fileName + ".bak" exists, copies the backup over it.
// Returns false with a message only when a needed restore failed; a file with content is never touched.
bool restoreFromBackup(const QString &fileName, QString *error = nullptr);

} // namespace orvanta
