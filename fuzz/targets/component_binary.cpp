// Component binary form ("TPF0"): playlist state files and files written by other programs.

#include "fuzz_targets.h"

#include "core/components/component_stream.h"
#include "core/items/ov_playliststate.h"
#include "core/settings/com_playerini.h"

namespace orvanta::fuzz {

void runComponentBinary(const std::uint8_t *Data, std::size_t Size)
{
    // fromRawData wraps the fuzzer's buffer without copying it, which is enough because that
    // buffer lives through this call.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TPlayerIni ini;
    BinaryToComponent(data, &ini);
    TPlaylistState state;
    BinaryToComponent(data, &state);
    QByteArray text, back;
    // The way back runs only on text that the first conversion produced.
    if (ObjectBinaryToText(data, text))
        ObjectTextToBinary(text, back);
}

QList<QByteArray> seedsComponentBinary()
{
    QList<QByteArray> out;
    // Each text seed is turned into its binary form, and one that fails to convert is left out.
    for (const QByteArray &text : seedsComponentText()) {
        QByteArray binary;
        if (ObjectTextToBinary(text, binary))
            out << binary;
    }
    return out;
}

} // namespace orvanta::fuzz
