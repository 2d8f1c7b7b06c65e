#pragma once

// The hand-off to the segue editor, a separate program: its argument list built from the playlist, and the
// record it sends back, checked and applied to every place in the playlist where its files occur in order.
// Window-free; the view starts the program and receives the record on its own socket.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TPlaylist;

namespace orvanta::playlistview {

// The record's message: a copy-data message with this identifier and exactly this many bytes.
constexpr int SegueCopyDataMsg = 0x004A;
constexpr int SegueRecordId = 32903;
constexpr int SegueRecordSize = 1884;
constexpr int SegueNameChars = 301;
// Relayed unchanged to the main window: the editor's pre-listening began or ended.
constexpr int SeguePrelistenMsg = 0x8000 + 0xE7;

// The editor's program file, without the folder.
QString SegueEditorProgram();

struct TSegueRecord
{
    int Count = 0; // 2 or 3
    int CueIn[3] = {};
    int FadeIn[3] = {};
    int FadeOut[3] = {};
    int CueOut[3] = {};
    int Mix[3] = {};
    float Level[3] = {};
    QString Names[3];
};

// The program and its arguments for the rows from ARow on: two files, or three with AThree; the view's
// socket where the editor is to answer. Empty when ARow has no successor. AProgramFolder ends with "/".
QStringList SegueEditorCommand(const TPlaylist &APlaylist, int ARow, bool AThree, const QString &AProgramFolder,
                               const QString &ASocketName);

// The record from its bytes: nullopt with AError for any size but 1884 or a count other than 2 or 3.
std::optional<TSegueRecord> ParseSegueRecord(const QByteArray &AData, QString *AError = nullptr);
// Its bytes, as the editor writes them (names cut at 300 characters).
QByteArray EncodeSegueRecord(const TSegueRecord &ARecord);

// Applies the record to every non-overlapping run of its files in the playlist (names trimmed, case
// ignored); a negative time becomes -1 (no override). The rows that changed, ascending.
QVector<int> ApplySegueRecord(TPlaylist &APlaylist, const TSegueRecord &ARecord);

} // namespace orvanta::playlistview
