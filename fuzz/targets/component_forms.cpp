// Component text and binary forms: settings files, profiles, styles, playlist state files and files written
// by other programs.

#include "fuzz_targets.h"

#include "core/components/component_stream.h"
#include "core/items/ov_playliststate.h"
#include "core/settings/com_playerini.h"

namespace orvanta::fuzz {

namespace {

using Loader = TStreamResult (*)(const QByteArray &, QObject *);
using Converter = TStreamResult (*)(const QByteArray &, QByteArray &);

// Reads the input into two classes of different shape, then converts it to the other form and back.
void readForm(const std::uint8_t *Data, std::size_t Size, Loader load, Converter there, Converter back)
{
    // The same bytes are loaded into both classes, and fromRawData wraps the fuzzer's buffer
    // without copying it.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TPlayerIni ini;
    load(data, &ini);
    TPlaylistState state;
    load(data, &state);
    QByteArray other, again;
    if (there(data, other))
        back(other, again);
}

} // namespace

void runComponentText(const std::uint8_t *Data, std::size_t Size)
{
    // Text comes in: it is loaded as text, converted from text to binary, and on success that
    // binary goes back to text.
    readForm(Data, Size, TextToComponent, ObjectTextToBinary, ObjectBinaryToText);
}

void runComponentBinary(const std::uint8_t *Data, std::size_t Size)
{
    // This is the mirror order: the input is loaded as binary, converted from binary to text, and
    // then back to binary.
    readForm(Data, Size, BinaryToComponent, ObjectBinaryToText, ObjectTextToBinary);
}

// There are three seeds: the default settings written out, a playlist state written out, and a
// hand-written text.
QList<QByteArray> seedsComponentText()
{
    QList<QByteArray> out;
    TPlayerIni ini;
    QByteArray text;
    if (ComponentToText(&ini, text))
        out << text;
    TPlaylistState state;
    // The items differ by index: i = 0 gives Played 0, CueIn 0 and Level 0; i = 1 gives 1, 1000
    // and -1.5; i = 2 gives 0, 2000 and -3.
    for (int i = 0; i < 3; ++i) {
        TPlaylistStateItem *item = state.C()->Add();
        item->Played = i % 2;
        item->CueIn = i * 1000;
        item->Level = -1.5 * i;
    }
    if (ComponentToText(&state, text))
        out << text;
    // The hand-written text holds a string list with a character code, braced hex data, a
    // bracketed set, an angle-bracket collection, a negative $-hex number, an exponent and a
    // number with a trailing letter.
    out << QByteArray("object TPlayerIni\r\n  AskOnExit = False\r\n  Items.Strings = (\r\n    'a'\r\n    #233'b')\r\n"
                      "  Data = {\r\n    00FF}\r\n  Flags = [a, b]\r\n  Coll = <\r\n    item\r\n      X = -$10\r\n"
                      "    end>\r\n  F = 1.5e10\r\n  C = 12.5c\r\nend\r\n");
    return out;
}

QList<QByteArray> seedsComponentBinary()
{
    QList<QByteArray> out;
    for (const QByteArray &text : seedsComponentText()) {
        QByteArray binary;
        if (ObjectTextToBinary(text, binary))
            out << binary;
    }
    return out;
}

} // namespace orvanta::fuzz
