// Plain INI files (uid.ini, line inputs, weather, tool settings).

#include "fuzz_targets.h"

#include "core/util/ini_file.h"

namespace orvanta::fuzz {

void runIniFile(const std::uint8_t *Data, std::size_t Size)
{
    // The input is copied and decoded as a text file, then read, given a new key and written out.
    // That output is loaded again, so the writer's bytes go back through the reader.
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    IniFile ini;
    ini.loadFromText(decodeTextFile(bytes));
    ini.readString(QStringLiteral("Settings"), QStringLiteral("UID"));
    ini.readInt64(QStringLiteral("Settings"), QStringLiteral("Port"), 0);
    ini.sectionPairs(QStringLiteral("Settings"));
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("New"), QStringLiteral("x"));
    IniFile again;
    again.loadFromText(decodeTextFile(ini.toBytes()));
}

QList<QByteArray> seedsIniFile()
{
    IniFile ini;
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("UID"), QStringLiteral("abc"));
    ini.writeInt64(QStringLiteral("Settings"), QStringLiteral("Port"), -9000);
    ini.writeString(QStringLiteral("Other"), QStringLiteral("Name"), QStringLiteral("\u00e9t\u00e9"));
    // The first seed comes from the writer, with a negative number and non-ASCII text. The second
    // holds the int64 limits in $-hex, a comment, a repeated section and a key in another case.
    return {ini.toBytes(), QByteArray("[Settings]\nPort=$7FFFFFFFFFFFFFFF\n;x\n[Settings]\nport=-$8000000000000000\n")};
}

} // namespace orvanta::fuzz
