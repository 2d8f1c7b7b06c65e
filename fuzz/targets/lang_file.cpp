// Language files ("lang.ini" below the program folder's "Lang/").

#include "fuzz_targets.h"

#include "core/settings/com_lang.h"

namespace orvanta::fuzz {

void runLangFile(const std::uint8_t *Data, std::size_t Size)
{
    const QString file = scratchFile(QStringLiteral("lang.ini"));
    writeScratch(file, Data, Size);
    loadLangStringsFrom(file);
    TMzMemIniFile ini;
    if (ini.load(file)) {
        for (const QString &pair : ini.sectionPairs(QStringLiteral("Main.Captions")))
            dequoteCaption(pair.section(u'=', 1));
        ini.ReadString(QStringLiteral("Strings"), QStringLiteral("s0"), QString());
    }
    // This runs after every input, so strings loaded by one input don't carry into the next.
    resetLangStrings();
}

QList<QByteArray> seedsLangFile()
{
    // The second seed is given its length because it holds zero bytes; without the count, the
    // array would end at the first one.
    return {QByteArray("\xEF\xBB\xBF[Strings]\r\ns0='Play'\r\ns1=Stop\tnow\r\n[Main.Captions]\r\nbtnPlay='It''s on'\r\n"),
            QByteArray("\xFF\xFE[\0S\0t\0r\0i\0n\0g\0s\0]\0\r\0\n\0s\0\x30\0=\0x\0", 32),
            QByteArray("; comment\n[Strings]\ns71=last\ns72=beyond\n[Strings]\ns0=again\n")};
}

} // namespace orvanta::fuzz
