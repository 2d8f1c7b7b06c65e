// Component text: settings files, profiles, styles.

#include "fuzz_targets.h"

#include "core/components/component_stream.h"
#include "core/items/ov_playliststate.h"
#include "core/settings/com_playerini.h"

namespace orvanta::fuzz {

void runComponentText(const std::uint8_t *Data, std::size_t Size)
{
    // The fuzzer's buffer is wrapped without copying and loaded into two unlike classes; the text
    // is then converted to binary and, on success, back to text.
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TPlayerIni ini;
    TextToComponent(text, &ini);
    TPlaylistState state;
    TextToComponent(text, &state);
    QByteArray binary, back;
    if (ObjectTextToBinary(text, binary))
        ObjectBinaryToText(binary, back);
}

// These seeds are the default settings written as text, a state of three varied items, and a
// hand-written text in the less common value forms.
QList<QByteArray> seedsComponentText()
{
    QList<QByteArray> out;
    TPlayerIni ini;
    QByteArray text;
    if (ComponentToText(&ini, text))
        out << text;
    TPlaylistState state;
    // Played alternates 0, 1, 0; CueIn steps 0, 1000, 2000; Level goes 0, -1.5, -3.
    for (int i = 0; i < 3; ++i) {
        TPlaylistStateItem *item = state.C()->Add();
        item->Played = i % 2;
        item->CueIn = i * 1000;
        item->Level = -1.5 * i;
    }
    if (ComponentToText(&state, text))
        out << text;
    out << QByteArray("object TPlayerIni\r\n  AskOnExit = False\r\n  Items.Strings = (\r\n    'a'\r\n    #233'b')\r\n"
                      "  Data = {\r\n    00FF}\r\n  Flags = [a, b]\r\n  Coll = <\r\n    item\r\n      X = -$10\r\n"
                      "    end>\r\n  F = 1.5e10\r\n  C = 12.5c\r\nend\r\n");
    return out;
}

} // namespace orvanta::fuzz
