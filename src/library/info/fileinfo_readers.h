#pragma once

// Background work of the track-information panel: short-lived readers of a track's tags, technical line and
// cover ("GetTagInfoThrd"), and the cover scaled by the helper program in its picture role. Results come
// back on the main thread with the request number they were started for; the panel drops those that are no
// longer its newest. Neither ever waits on the main thread.

#include "core/items/basetype.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace orvanta::library {

struct TFileInfoMailbox;

class TFileInfoReaders : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxReaders = 5;
    static constexpr qint64 CountResetMs = 2000;

    explicit TFileInfoReaders(QObject *AParent = nullptr);
    ~TFileInfoReaders() override;

    // Starts a reader of AFileName for request ATagId; false when five readers are counted and the last
    // one started less than 2000 ms ago.
    bool Start(int ATagId, const QString &AFileName);
    // Readers counted by the throttle (reset after 2000 ms without a start, so it may fall below zero).
    static int Counted();
    // Reader threads alive now.
    static int Running();

Q_SIGNALS:
    // AFileInfo "+" when the track could not be read.
    void Ready(int ATagId, const TPlaylistEntry &T, const QString &AFileInfo, const QByteArray &APicture);

private:
    std::shared_ptr<TFileInfoMailbox> FMailbox;
};

struct TPictureMailbox;

class TPictureResizer : public QObject
{
    Q_OBJECT
public:
    // AHelperProgram: the helper program, started with "--picresize" on the first request.
    explicit TPictureResizer(const QString &AHelperProgram, QObject *AParent = nullptr);
    ~TPictureResizer() override;

    // Asks for APicture scaled into AWidth x AHeight; a request not yet taken up is replaced.
    void Request(int AImageId, int AWidth, int AHeight, const QByteArray &APicture);

Q_SIGNALS:
    // APng empty when the helper could not scale it.
    void Resized(int AImageId, const QByteArray &APng);

private:
    std::shared_ptr<TPictureMailbox> FMailbox;
};

} // namespace orvanta::library
