/*
 * Holds an INI file in memory, together with text decoding and atomic saving of settings files.
 * loadFromText splits text into a preamble and sections, whose entries are key/value pairs or raw
 * lines kept verbatim. Lookups and writes match section and key names ignoring case. toBytes
 * writes everything back in order as UTF-8 with CR LF. writeString flattens names and values
 * through oneLine, so a round trip cannot add lines. saveFileWithBackup and restoreFromBackup pair
 * a file with its ".bak" copy, both going through saveFileAtomically.
 */
#include "core/util/ini_file.h"

#include "core/components/component_stream.h"
#include "core/util/control_chars.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace orvanta {

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A line break or other control character in a value would start a new line, key or section when the file
// is read again, so each becomes a blank; a tab stays, since multi-line values are stored with tabs.
QString oneLine(QString text, bool name)
{
    // For section and key names, '=', '[' and ']' also become '_', so a name cannot end its key or
    // read as a header: key "a=b" is stored as "a_b".
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7F || u == 0x2028 || u == 0x2029 || u == 0x85)
            c = u' ';
        else if (name && (u == u'=' || u == u'[' || u == u']'))
            c = u'_';
    }
    return text;
}
} // namespace

bool HasControlCharacter(const QString &AText, bool AAllowLineBreaks)
{
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (AAllowLineBreaks && (u == u'\r' || u == u'\n' || u == u'\t'))
            continue;
        // Unlike oneLine, this check counts the whole C1 range 0x80..0x9F, and it counts tab
        // unless line breaks are allowed.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

// Without a byte-order mark, the bytes are tried as UTF-8. On any invalid sequence they are read
// as Latin-1, which accepts every byte: "caf\xE9" is invalid UTF-8 and reads as "café".
QString decodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringConverter::Utf16LE);
        return dec(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringConverter::Utf16BE);
        return dec(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool IniFile::load(const QString &fileName, QString *error)
{
    m_sections.clear();
    QFile f(fileName);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(fileName, f.errorString()));
        return false;
    }
    loadFromText(decodeTextFile(f.readAll()));
    return true;
}

void IniFile::loadFromText(const QString &text)
{
    m_sections.clear();
    m_preamble.clear();
    Section *current = nullptr;
    // Splitting on LF and then chopping one trailing CR reads both LF and CR LF files.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString raw : lines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString line = raw.trimmed();
        // A header repeated later in the text reopens the section already seen, so its keys merge
        // into that section and it is written back once.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            for (Section &s : m_sections)
                if (sameName(s.name, name))
                    current = &s;
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A key needs at least one character before '='. A line such as "=x", or one with no '=',
        // has an empty key and is kept as a raw line, untrimmed, so its indentation survives.
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        // Lines before the first section go to the preamble. This includes key lines, which are
        // therefore never readable as entries.
        if (line.startsWith(QLatin1Char(';')) || key.isEmpty() || !current) {
            if (current)
                current->entries.append(Entry{raw, {}, true});
            else
                m_preamble.append(raw);
            continue;
        }
        // A key repeated within one section is stored twice. findEntry returns the first copy and
        // writeString updates the first copy.
        current->entries.append(Entry{key, line.mid(eq + 1).trimmed()});
    }
    // The writer puts one blank line after each section; the file's own would pile up with every save.
    auto blankRaw = [](const Entry &e) { return e.raw && e.key.trimmed().isEmpty(); };
    for (Section &s : m_sections)
        while (!s.entries.isEmpty() && blankRaw(s.entries.last()))
            s.entries.removeLast();
    if (m_sections.isEmpty())
        while (!m_preamble.isEmpty() && m_preamble.last().trimmed().isEmpty())
            m_preamble.removeLast();
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry &e : s->entries)
        if (!e.raw && sameName(e.key, key))
            return &e;
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = findEntry(section, key);
    return e ? e->value : def;
}

qint64 IniFile::readInt64(const QString &section, const QString &key, qint64 def) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return def;
    bool ok = false;
    qint64 v = 0;
    // "$1F" reads as 31. "0x1F", an empty value and any trailing text all fail to parse and give
    // def.
    if (e->value.startsWith(QLatin1Char('$')))
        v = e->value.mid(1).toLongLong(&ok, 16);
    else
        v = e->value.toLongLong(&ok, 10);
    return ok ? v : def;
}

QStringList IniFile::sectionPairs(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (!e.raw)
                out.append(e.key + QLatin1Char('=') + e.value);
    return out;
}

// Names are flattened before matching, so they are compared in the form they are stored in. A new
// section goes at the end of the file; a new key goes at the end of its section, after any comment
// lines there.
void IniFile::writeString(const QString &rawSection, const QString &rawKey, const QString &rawValue)
{
    const QString section = oneLine(rawSection, true);
    const QString key = oneLine(rawKey, true);
    const QString value = oneLine(rawValue, false);
    Section *sec = nullptr;
    for (Section &s : m_sections)
        if (sameName(s.name, section))
            sec = &s;
    if (!sec) {
        m_sections.append(Section{section, {}});
        sec = &m_sections.last();
    }
    for (Entry &e : sec->entries) {
        if (!e.raw && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    sec->entries.append(Entry{key, value});
}

void IniFile::writeInt64(const QString &section, const QString &key, qint64 value)
{
    // Always written as decimal, so a value read as "$FF" is saved back as "255".
    writeString(section, key, QString::number(value));
}

// Every section, even an empty one, is followed by one blank line, and raw lines come back at
// their positions. The output is always UTF-8 without a byte-order mark, whatever encoding was
// read.
QByteArray IniFile::toBytes() const
{
    QString text;
    for (const QString &line : m_preamble)
        text += line + QLatin1String("\r\n");
    for (const Section &s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries)
            text += (e.raw ? e.key : e.key + QLatin1Char('=') + e.value) + QLatin1String("\r\n");
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

bool saveFileAtomically(const QString &fileName, const QByteArray &data, QString *error)
{
    // One atomic writer for every settings file: it keeps permissions and links and syncs the folder.
    const QString failure = WriteFileAtomic(fileName, data);
    // WriteFileAtomic reports failure as a non-empty message.
    if (failure.isEmpty())
        return true;
    setError(error, QStringLiteral("Cannot write %1: %2").arg(fileName, failure));
    return false;
}

bool saveFileWithBackup(const QString &fileName, const QByteArray &data, QString *error)
{
    if (!saveFileAtomically(fileName, data, error))
        return false;
    // The backup is written only after the main file succeeded. If the backup write fails, the
    // main file already holds the new data and false is returned with the backup's message.
    return saveFileAtomically(fileName + QStringLiteral(".bak"), data, error);
}

bool restoreFromBackup(const QString &fileName, QString *error)
{
    {
        // A file that opens and has content is left alone. A missing, empty or unopenable file
        // falls through to the backup.
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly) && f.size() > 0)
            return true;
    }
    const QString bak = fileName + QStringLiteral(".bak");
    QFile b(bak);
    // Without a backup there is nothing to restore, which is not an error.
    if (!b.exists())
        return true;
    if (!b.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(bak, b.errorString()));
        return false;
    }
    // The copy goes through the atomic writer, so a crash during the restore leaves the backup
    // itself intact.
    return saveFileAtomically(fileName, b.readAll(), error);
}

} // namespace orvanta
