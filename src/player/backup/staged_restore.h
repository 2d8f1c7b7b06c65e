#pragma once

// A restore that changes the data folder only when it succeeded whole: the archive's entries are checked and
// extracted into a staging folder below the data folder's Temp folder (the same file system), then moved
// into place one by one; when a move fails, every file already moved is put back.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace orvanta {

class TStagedRestore
{
public:
    explicit TStagedRestore(const QString &ADataFolder);
    ~TStagedRestore();
    TStagedRestore(const TStagedRestore &) = delete;
    TStagedRestore &operator=(const TStagedRestore &) = delete;

    // Why the staging folder could not be made; empty when it was.
    QString Error() const { return FError; }
    // Where an extractor puts the new files.
    QString Folder() const;

    // Empty when the entry name stays inside the data folder, else why it is refused.
    static QString Check(const QString &AEntryName);
    // The running program's lock file is never replaced.
    static bool Skipped(const QString &AEntryName);

    QString AddFolder(const QString &AEntryName);
    // Writes the entry's data, read by ARead (bytes read into the buffer, 0 at the end, negative on error).
    QString AddFile(const QString &AEntryName, const std::function<qint64(char *ABuffer, qint64 ASize)> &ARead);
    // Takes what an extractor wrote into Folder(); links and special files are refused.
    QString AdoptExtracted();

    // Moves the staged files into the data folder; the errors, empty when every file is in place.
    QString Commit();
    // Removes the staging folder now (the program may end without running destructors).
    void Discard();

private:
    QString FData;
    QString FError;
    std::unique_ptr<QTemporaryDir> FDir;
    QStringList FFiles;
};

// Lists a 7-Zip archive and checks every entry name; the errors, empty when all may be extracted.
QString Check7zEntries(const QString &AArchive, const TStagedRestore &AStage);

} // namespace orvanta
