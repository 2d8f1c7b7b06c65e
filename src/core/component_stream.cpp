/*
 * Every component-streaming entry point here has one fixed outcome. The text, binary, file, backup
 * and settings calls each return a TStreamResult with Status Failed and the same Error text from
 * notYet. None of them reads or writes its arguments, so output buffers and target objects keep
 * what they held. orvanta::WriteFileAtomic uses the string convention instead, where an empty
 * result means success, and always returns a non-empty text.
 */
#include "core/component_stream.h"

// First version of the interface: the writers and readers follow.
namespace {
// Builds a fresh result on each call, so a caller may change the one it gets without affecting
// later calls.
orvanta::TStreamResult notYet()
{
    orvanta::TStreamResult r;
    r.Status = orvanta::TStreamResult::Failed;
    r.Error = QStringLiteral("component streaming is not available yet");
    return r;
}
} // namespace

orvanta::TStreamResult ComponentToText(const QObject *, QByteArray &) { return notYet(); }
orvanta::TStreamResult TextToComponent(const QByteArray &, QObject *) { return notYet(); }
orvanta::TStreamResult ComponentToBinary(const QObject *, QByteArray &) { return notYet(); }
orvanta::TStreamResult BinaryToComponent(const QByteArray &, QObject *) { return notYet(); }
orvanta::TStreamResult ObjectTextToBinary(const QByteArray &, QByteArray &) { return notYet(); }
orvanta::TStreamResult ObjectBinaryToText(const QByteArray &, QByteArray &) { return notYet(); }
orvanta::TStreamResult SaveComponentToTextFile(const QObject *, const QString &, orvanta::FileAccess) { return notYet(); }
orvanta::TStreamResult LoadComponentFromTextFile(QObject *, const QString &) { return notYet(); }
orvanta::TStreamResult SaveComponentToBinaryFile(const QObject *, const QString &, orvanta::FileAccess) { return notYet(); }
orvanta::TStreamResult LoadComponentFromBinaryFile(QObject *, const QString &) { return notYet(); }
orvanta::TStreamResult MakeBackupCopy(const QString &) { return notYet(); }
orvanta::TStreamResult RestoreFromBackup(const QString &) { return notYet(); }
orvanta::TStreamResult SaveSettingsFile(const QObject *, const QString &, orvanta::FileAccess) { return notYet(); }
orvanta::TStreamResult LoadSettingsFile(QObject *, const QString &) { return notYet(); }
QString orvanta::WriteFileAtomic(const QString &, const QByteArray &, FileAccess) { return QStringLiteral("not available yet"); }
