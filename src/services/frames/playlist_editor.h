#pragma once

// What a playlist view asks of the editing side: its edit commands, row moves, drags out and drops in. The
// view owns one editor per frame and forwards keys, menu commands and drag events to it. Main thread only.

#include <QVector>

#include <memory>

class IPlaylistFrame;
class QMimeData;
class QObject;

class IPlaylistEditor
{
public:
    enum class TCommand { Cut, Copy, Paste, Delete, DeleteAll, Crop, Undo, MoveUp, MoveDown };

    virtual ~IPlaylistEditor();

    // False when refused (right, nothing selected, an empty clipboard) or nothing changed.
    virtual bool Run(TCommand ACommand) = 0;
    // Whether a drag of the selected rows may start (right asked silently, a selection).
    virtual bool CanDragRows() const = 0;
    // The mouse moved a dragged block from row ASource onto row ATarget; false when the block cannot move.
    virtual bool DragRows(int ASource, int ATarget) = 0;
    // What a drag out of the view carries; owned by the caller.
    virtual std::unique_ptr<QMimeData> DragData() const = 0;
    // Whether the view accepts AData dragged from ASource (null: another program).
    virtual bool CanDrop(const QMimeData &AData, const QObject *ASource) const = 0;
    // Inserts what AData names at ARow (-1: the end); true when anything was inserted.
    virtual bool Drop(const QMimeData &AData, const QObject *ASource, int ARow) = 0;
};

namespace orvanta {

// The editor of a frame; null where none is built in.
std::unique_ptr<IPlaylistEditor> CreatePlaylistEditor(IPlaylistFrame &AFrame);

} // namespace orvanta
