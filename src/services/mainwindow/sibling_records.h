#pragma once

// The records that the sibling programs send to the main window with WM_COPYDATA, and the answer the
// window sends to the track editor. Little-endian; texts in UTF-16 code units ended by the first zero.

#include "core/items/basetype.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace orvanta {

constexpr int WM_COPYDATA = 0x004A;                  // the sibling programs' records; the editor's answer
constexpr int WM_ADD_TOOL_PLAYLIST = 0x8000 + 0x69;  // sent by the playlist generator and the library tool
constexpr int WM_NEIGHBOUR_TRACK = 0x8000 + 0xD4;    // sent by the track editor
constexpr int WM_SAVE_FOR_GENERATOR = 0x8000 + 0xDE; // sent by the playlist generator
constexpr int WM_NO_NEIGHBOUR_TRACK = 0x8000 + 0xE4; // read by the track editor

constexpr qint64 CopyDataAdsEvents = 0x8089;
constexpr qint64 CopyDataLibraryUpdate = 0x80D0;
constexpr qint64 CopyDataNewEventText = 0x80DF;
constexpr qint64 CopyDataNeighbourAnswer = 1;

constexpr qsizetype FileNameRecordSize = 2052;
constexpr qsizetype LibraryUpdateRecordSize = 4120;
constexpr qsizetype NeighbourAnswerSize = 2050;

struct TFileNameRecord
{
    QString Text;
    bool Flag = false;
};

struct TLibraryUpdateRecord
{
    std::array<char, 7> Days{'1', '1', '1', '1', '1', '1', '1'};
    TDateTime Time = 0;
    QString Command;
};

// Empty when the block is not exactly the record's size.
std::optional<TFileNameRecord> DecodeFileNameRecord(const QByteArray &AData);
std::optional<TLibraryUpdateRecord> DecodeLibraryUpdateRecord(const QByteArray &AData);

// Texts longer than the field are cut so that a zero unit always ends them.
QByteArray EncodeFileNameRecord(const TFileNameRecord &ARecord);
QByteArray EncodeLibraryUpdateRecord(const TLibraryUpdateRecord &ARecord);
QByteArray EncodeNeighbourAnswer(const QString &AFileName);
// The file name of an answer record; empty when the block has another size.
QString DecodeNeighbourAnswer(const QByteArray &AData);

} // namespace orvanta
