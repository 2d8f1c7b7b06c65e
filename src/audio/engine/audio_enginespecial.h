#pragma once

// Engines of the special items: speech, line and microphone input, time announcement. Each only makes
// its source differently; playing, marks, fades and events are those of TPlaybackEngineBass.

#include "audio/engine/audio_enginebass.h"

#include <QStringList>

// Speaks the item's text into a wave file and plays that, normalised to full scale.
class TPlaybackEngineTTS : public TPlaybackEngineBass
{
public:
    using TPlaybackEngineBass::TPlaybackEngineBass;
    ~TPlaybackEngineTTS() override;

protected:
    void DoCreate() override;
    void FreeStreams() override;

private:
    // The wave file this engine made; only this one is ever deleted.
    QString FWaveFile;
};

// Plays line input 1..3 or the first microphone of the player's input manager, for the item's duration
// suffix or, without one, until stopped.
class TPlaybackEngineLineIn : public TPlaybackEngineBassCustomSeek
{
public:
    using TPlaybackEngineBassCustomSeek::TPlaybackEngineBassCustomSeek;
    TPlayerKind GetKind() const override { return pkLineInput; }

protected:
    void DoCreate() override;
    // The sound library's error, or -1 when there was no input to open.
    int GetLastError() const override;

private:
    bool FHasInput = false;
};

// Says the time from an hour file and a minute file of the item's folder, rendered into memory first.
class TPlaybackEngineTimeAnn : public TPlaybackEngineBass
{
public:
    using TPlaybackEngineBass::TPlaybackEngineBass;

    enum : int { errNoHourFile = 3002, errNoMinuteFile = 3003 };

    // A push stream (44.1 kHz stereo float, decode) holding the hour file followed by the minute file for
    // the player's clock; 0 with AErr set: 3002, 3003, or the sound library's error.
    std::uint32_t BuildTimeAnnouncement(const QString &AItem, int &AErr) const;

protected:
    void DoCreate() override;
    int GetLastError() const override { return FErrCode; }

private:
    int FErrCode = 0;
};

// The first file directly inside AFolder (in listing order) whose lower-cased title contains every pattern;
// empty when none does.
QString FindSoundFile(const QString &AFolder, const QStringList &APatterns);

// The engine for a special item (teaser, speech, line or microphone input, time announcement); empty for
// others.
TPlaybackEngineFactory GetSpecialEngineClass(const QString &AFN);
