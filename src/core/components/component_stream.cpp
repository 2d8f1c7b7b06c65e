/*
 * Implements the public stream calls by combining objectToTree and treeToObject with the text and
 * binary parsers and writers, whole-file reads and atomic writes. Every load goes through apply(),
 * so the trial read in treeToObject guards text, binary and settings loads alike. Failed results
 * come only from failed(), which starts with no warnings. The settings pair keeps a ".bak" beside
 * each file: a save refreshes it after writing the file, and a load calls RestoreFromBackup first,
 * falls back on the ".bak" when the text will not parse or apply, and keeps the bad file as
 * ".damaged".
 */
#include "core/components/component_stream.h"

#include "core/components/atomic_file.h"
#include "core/components/component_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

using orvanta::TStreamResult;
namespace st = orvanta::stream;

namespace {

// A Failed result with the given text; its Warnings start empty, so warnings gathered before a
// failure are not carried over.
TStreamResult failed(const QString &error)
{
    TStreamResult r;
    r.Status = TStreamResult::Failed;
    r.Error = error;
    return r;
}

TStreamResult noComponent()
{
    return failed(QStringLiteral("No object given"));
}

QString unableToLoad(const QString &FileName, const QString &why)
{
    return QStringLiteral("Unable to load file %1 (%2). Failed to restore file from backup. Loading default "
                          "settings.")
        .arg(FileName, why);
}

QString bakName(const QString &FileName)
{
    return FileName + QLatin1String(".bak");
}

// Keeps a file that failed to load as FileName + ".damaged": its bytes when they could be read, else the file
// itself, moved there. Returns the error text, empty on success.
QString keepDamaged(const QString &FileName, const QByteArray &Text)
{
    const QString damaged = FileName + QLatin1String(".damaged");
    // Non-empty bytes go to the .damaged copy with the file's own permission bits; empty Text
    // means the read failed or found nothing, so the file itself is moved instead.
    if (!Text.isEmpty())
        return orvanta::writeFileAtomicMode(damaged, Text, orvanta::existingFileMode(FileName));
    // A missing or empty file has nothing worth keeping and is no error.
    if (!QFileInfo(FileName).isFile() || QFileInfo(FileName).size() == 0)
        return {};
    // QFile::rename does not replace an existing target, so an older .damaged copy is removed
    // first.
    QFile::remove(damaged);
    if (!QFile::rename(FileName, damaged))
        return QStringLiteral("Cannot keep \"%1\" as \"%2\"").arg(FileName, damaged);
    return {};
}

// Warnings from the read are kept on success; on failure only the error text is returned.
TStreamResult apply(const st::Object &tree, QObject *Component)
{
    TStreamResult r;
    const QString err = st::treeToObject(tree, Component, r.Warnings);
    return err.isEmpty() ? r : failed(err);
}

// source, the file name for file loads, prefixes parse and apply errors alike; it is empty for
// in-memory text.
TStreamResult textToComponent(const QByteArray &Text, QObject *Component, const QString &source)
{
    st::Object tree;
    const QString err = st::parseText(Text, tree);
    if (!err.isEmpty())
        return failed(source.isEmpty() ? err : QStringLiteral("%1: %2").arg(source, err));
    TStreamResult r = apply(tree, Component);
    if (!r && !source.isEmpty())
        r.Error = QStringLiteral("%1: %2").arg(source, r.Error);
    return r;
}

} // namespace

// The tree is written only when every key could be stored, so an unstorable key fails the whole
// call.
TStreamResult ComponentToText(const QObject *Component, QByteArray &Text)
{
    if (!Component)
        return noComponent();
    st::Object tree;
    QString err = st::objectToTree(Component, tree);
    if (err.isEmpty())
        err = st::writeText(tree, Text);
    return err.isEmpty() ? TStreamResult() : failed(err);
}

TStreamResult TextToComponent(const QByteArray &Text, QObject *Component)
{
    if (!Component)
        return noComponent();
    return textToComponent(Text, Component, QString());
}

TStreamResult ComponentToBinary(const QObject *Component, QByteArray &Data)
{
    if (!Component)
        return noComponent();
    st::Object tree;
    QString err = st::objectToTree(Component, tree);
    if (err.isEmpty())
        err = st::writeBinary(tree, Data);
    return err.isEmpty() ? TStreamResult() : failed(err);
}

TStreamResult BinaryToComponent(const QByteArray &Data, QObject *Component)
{
    if (!Component)
        return noComponent();
    st::Object tree;
    const QString err = st::parseBinary(Data, tree);
    if (!err.isEmpty())
        return failed(err);
    return apply(tree, Component);
}

TStreamResult ObjectTextToBinary(const QByteArray &Text, QByteArray &Data)
{
    st::Object tree;
    QString err = st::parseText(Text, tree);
    if (err.isEmpty())
        err = st::writeBinary(tree, Data);
    return err.isEmpty() ? TStreamResult() : failed(err);
}

TStreamResult ObjectBinaryToText(const QByteArray &Data, QByteArray &Text)
{
    st::Object tree;
    QString err = st::parseBinary(Data, tree);
    if (err.isEmpty())
        err = st::writeText(tree, Text);
    return err.isEmpty() ? TStreamResult() : failed(err);
}

TStreamResult SaveComponentToTextFile(const QObject *Component, const QString &FileName,
                                      orvanta::FileAccess Access)
{
    QByteArray text;
    TStreamResult r = ComponentToText(Component, text);
    if (!r)
        return r;
    const QString err = orvanta::WriteFileAtomic(FileName, text, Access);
    return err.isEmpty() ? r : failed(err);
}

TStreamResult LoadComponentFromTextFile(QObject *Component, const QString &FileName)
{
    if (!Component)
        return noComponent();
    QByteArray text;
    const QString err = orvanta::readWholeFile(FileName, text);
    if (!err.isEmpty())
        return failed(err);
    return textToComponent(text, Component, FileName);
}

TStreamResult SaveComponentToBinaryFile(const QObject *Component, const QString &FileName,
                                        orvanta::FileAccess Access)
{
    QByteArray data;
    TStreamResult r = ComponentToBinary(Component, data);
    if (!r)
        return r;
    const QString err = orvanta::WriteFileAtomic(FileName, data, Access);
    return err.isEmpty() ? r : failed(err);
}

TStreamResult LoadComponentFromBinaryFile(QObject *Component, const QString &FileName)
{
    if (!Component)
        return noComponent();
    QByteArray data;
    const QString err = orvanta::readWholeFile(FileName, data);
    if (!err.isEmpty())
        return failed(err);
    TStreamResult r = BinaryToComponent(data, Component);
    // Here the file name is prefixed to parse and apply errors alike.
    if (!r)
        r.Error = QStringLiteral("%1: %2").arg(FileName, r.Error);
    return r;
}

// Reads the whole file and writes it atomically to the .bak with the file's permission bits; a
// missing or unreadable file fails the copy.
TStreamResult MakeBackupCopy(const QString &FileName)
{
    QByteArray data;
    QString err = orvanta::readWholeFile(FileName, data);
    if (err.isEmpty())
        err = orvanta::writeFileAtomicMode(bakName(FileName), data, orvanta::existingFileMode(FileName));
    if (!err.isEmpty())
        return failed(QStringLiteral("Copy failed: %1 (%2)").arg(bakName(FileName), err));
    return {};
}

TStreamResult RestoreFromBackup(const QString &FileName)
{
    QFile f(FileName);
    // Usable means it opens for reading and is not empty; why is worked out before close from the
    // file's state: missing, opened but empty, or the open error.
    const bool usable = f.open(QIODevice::ReadOnly) && f.size() > 0;
    const QString why = !f.exists()            ? QStringLiteral("the file is missing")
                        : f.isOpen()           ? QStringLiteral("the file is empty")
                                               : f.errorString();
    f.close();
    TStreamResult r;
    if (usable)
        return r;
    const QString bak = bakName(FileName);
    // With no non-empty backup nothing is restored: a missing file gives Missing, while an empty
    // or unreadable one stays Ok and is left to the caller's own read.
    if (!QFileInfo(bak).isFile() || QFileInfo(bak).size() == 0) {
        if (!QFileInfo::exists(FileName))
            r.Status = TStreamResult::Missing;
        return r;
    }
    QByteArray data;
    QString err = orvanta::readWholeFile(bak, data);
    // The backup is copied back with the backup's permission bits.
    if (err.isEmpty())
        err = orvanta::writeFileAtomicMode(FileName, data, orvanta::existingFileMode(bak));
    if (!err.isEmpty())
        return failed(unableToLoad(FileName, err));
    r.Status = TStreamResult::RestoredFromBackup;
    r.Error = QStringLiteral("%1 could not be used (%2) and was restored from its backup.").arg(FileName, why);
    return r;
}

// The .bak gets the same bytes that were written, not a re-read of the file, and only after the
// file write succeeded, so a failed save leaves both untouched.
TStreamResult SaveSettingsFile(const QObject *Component, const QString &FileName, orvanta::FileAccess Access)
{
    QByteArray text;
    TStreamResult r = ComponentToText(Component, text);
    if (!r)
        return r;
    QString err = orvanta::WriteFileAtomic(FileName, text, Access);
    if (!err.isEmpty())
        return failed(err);
    // The copy is taken from the bytes just written, with the same permissions.
    err = orvanta::writeFileAtomicMode(bakName(FileName), text, orvanta::existingFileMode(FileName));
    if (!err.isEmpty())
        return failed(QStringLiteral("Copy failed: %1 (%2)").arg(bakName(FileName), err));
    return r;
}

TStreamResult LoadSettingsFile(QObject *Component, const QString &FileName)
{
    if (!Component)
        return noComponent();
    // Failed and Missing end the load here with Component untouched; a restored file is then read
    // like any other.
    const TStreamResult restored = RestoreFromBackup(FileName);
    if (restored.Status == TStreamResult::Failed || restored.Status == TStreamResult::Missing)
        return restored;

    QByteArray text;
    // A read, parse or apply failure all lead to the backup below, with err holding the first
    // fault.
    QString err = orvanta::readWholeFile(FileName, text);
    st::Object tree;
    if (err.isEmpty())
        err = st::parseText(text, tree);
    if (err.isEmpty()) {
        TStreamResult r = apply(tree, Component);
        if (r && restored.Status == TStreamResult::RestoredFromBackup) {
            r.Status = restored.Status;
            r.Error = restored.Error;
        }
        if (r)
            return r;
        err = r.Error; // keys that do not fit their class: as damaged as a syntax error
    }

    // The file exists but cannot be read or parsed: fall back on the last good save.
    const QString bak = bakName(FileName);
    QByteArray bakText;
    st::Object bakTree;
    // A missing backup counts as one more failure with the text "no backup".
    QString bakErr = QFileInfo(bak).isFile() ? orvanta::readWholeFile(bak, bakText)
                                             : QStringLiteral("no backup");
    if (bakErr.isEmpty())
        bakErr = st::parseText(bakText, bakTree);
    TStreamResult r;
    if (bakErr.isEmpty())
        r = apply(bakTree, Component);
    if (!bakErr.isEmpty() || !r) {
        // Defaults apply and the next save replaces the file: keep the only copy of the station's settings.
        TStreamResult f = failed(unableToLoad(FileName, err));
        // text is empty when the file could not be read, in which case keepDamaged moves the file
        // itself.
        const QString keep = keepDamaged(FileName, text);
        if (!keep.isEmpty())
            f.Warnings << keep;
        return f;
    }
    r.Status = TStreamResult::RestoredFromBackup;
    r.Error = QStringLiteral("%1 is damaged (%2) and was restored from its backup.").arg(FileName, err);
    // Keep the damaged bytes for inspection, then put the good copy in place.
    const QString keep = keepDamaged(FileName, text);
    if (!keep.isEmpty())
        r.Warnings << keep;
    // The backup's bytes replace the file with the backup's permissions; a failure here is only a
    // warning, as Component already holds the backup's keys.
    const QString put = orvanta::writeFileAtomicMode(FileName, bakText, orvanta::existingFileMode(bak));
    if (!put.isEmpty())
        r.Warnings << put;
    return r;
}
