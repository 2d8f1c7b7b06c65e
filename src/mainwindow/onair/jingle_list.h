#pragma once

// The ten jingle slots as the jingle-list window edits them (numbered 1 to 9 and 0), and the list file
// that loads and saves a whole set: UTF-16LE with its byte-order mark, ten lines each ended by CR LF.

#include <QString>
#include <QStringList>

namespace orvanta {

class TJingleList
{
public:
    static constexpr int kSlots = 10;

    // AFiles padded with empty slots, or cut, to ten.
    explicit TJingleList(const QStringList &AFiles = {});

    // "1" ... "9", "0".
    static QString SlotNumber(int ASlot);
    QString File(int ASlot) const { return FFiles.value(ASlot); }
    // The file's name without its folder.
    QString ShownName(int ASlot) const;
    void SetFile(int ASlot, const QString &AFile);
    const QStringList &Files() const { return FFiles; }

    // A byte-order mark (UTF-16 or UTF-8) decides the encoding, else the ANSI code page; missing lines are
    // empty slots, lines after the tenth are ignored. On an error the list is empty and AError says why.
    bool Load(const QString &AFileName, QString &AError);
    // Written whole or not at all.
    bool Save(const QString &AFileName, QString &AError) const;

private:
    QStringList FFiles;
};

} // namespace orvanta
