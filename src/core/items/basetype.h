#pragma once

// Value records, enumerations and abstract bases shared by every subsystem. The abstract bases let low
// units reach objects built much later (audio device, silence detector, microphone, track-list source)
// without depending on them.

#include <QFlags>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <stdexcept>

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

struct TPlaylistEntry
{
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Comment;
    QString Genre;
    QString Filename;
    qint64 Duration = 0;
    qint64 FileSize = 0;
    int Bitrate = 0;
    QString BPM;
    int Rating = 0;
    int Gender = 0;
    QString DateAdded;
    QString DateLastPlayed;
    QString LastPlayedHistory;
    int PlayCount = 0;
    // Marks in ms; -1 = not set. FadeOut, MixPoint and Outro count back from the end of the file.
    int Intro = -1;
    int Outro = -1;
    int CueIn = -1;
    int CueOut = -1;
    int FadeIn = -1;
    int FadeOut = -1;
    int MixPoint = -1;
    int HookIn = -1;
    int HookOut = -1;
    int VoiceIns = -1;
    QString VoiceInsParams;
    double Level = 0.0;
    bool DisableSong = false;
    QString Language;
    QString StartDate;
    QString EndDate;
    QString Identifier;
    QString ReplayGain_T;
    QString ReplayGain_A;
    std::array<QString, 5> OVField;
    QString TagsList;
    bool SkipReport = false;
    int Priority = 0;
    qint64 TrackId = -1;

    void Reset() { *this = TPlaylistEntry(); }
};

using PPlaylistEntry = TPlaylistEntry *;
using TPlaylistEntryArr = QVector<TPlaylistEntry>;

struct TScheduleCmdRes
{
    int Code = 0; // 0 = the text is no command
    QString StrRes;
    QString ErrMsg; // empty = success
};

// The command executor is installed under this type.
using TExecCmdHandler = std::function<TScheduleCmdRes(const QString &Cmd, int Idx)>;

// Sender, AError: how the track database reports its errors.
using TErrorNotificationEvent = std::function<void(QObject *Sender, const QString &AError)>;

struct TVIParams
{
    QString Path;
    int Position = 0;
    int Probability = 100;

    void Init()
    {
        Path.clear();
        Position = 0;
        Probability = 100;
    }
};

struct TAJParams
{
    bool Enabled = false;
    QString FN;
    qint64 Pos = 0;
    bool StartAt = false;
    TPlaylistEntry T;

    // Keeps Enabled and T: the caller decides those separately.
    void Init()
    {
        FN.clear();
        Pos = 0;
        StartAt = false;
    }
    void SetPos(qint64 AValue) { Pos = AValue; }
};

struct TFillerData
{
    TPlaylistEntryArr D;
    TDateTime TS = 0.0;
    bool FillerInserted = false;
};

struct TTeaser
{
    QString S;
    QString T;
    QString E;
    QString TrackSrcType;
    int TrackAhead = 0;
    QString TrackSrc;
    int Cnt = 0;
    bool Shuffle = false;
    bool ShuffleTransition = false;
    int AutoHook = 0; // ms
    QString Upcoming;
};

struct TBOListeners
{
    int L = 0;
    TDateTime TS = 0.0;
};

struct TLibraryListItem
{
    int Id = 0;
    QString Name;
};

struct TLibraryTrack
{
    qint64 TrackId = 0;
    QString FN;
};

using TIntArr = QVector<int>;
using TScheduleTimeArray = QVector<TDateTime>;

// Settings files store these by name, so they are registered with the meta-object system here and
// brought into the global namespace below.
namespace BaseType {
Q_NAMESPACE

enum TCrossfadeCurveShape { csLine, csParabolaDown, csParabolaUp };
Q_ENUM_NS(TCrossfadeCurveShape)

enum TEmailServiceType { esTBY, esSMTP };
Q_ENUM_NS(TEmailServiceType)

enum TOverlayStreamType { stJingle, stSchedule };
Q_ENUM_NS(TOverlayStreamType)

enum TNPVisMode { visNone, visWave, visSpectrum };
Q_ENUM_NS(TNPVisMode)

enum TNPVisSource { vsAudioMix, vsInput1, vsInput2, vsInput3 };
Q_ENUM_NS(TNPVisSource)

enum TAddInfoStorageType { aiNotSet, aiAPE, aiSQLite, aiMySQL };
Q_ENUM_NS(TAddInfoStorageType)

enum TWaveformKind { wkMax, wkAvg };
Q_ENUM_NS(TWaveformKind)

// Bit values: a set of these is stored as flags.
enum TScheduleSaveOption { soSelectedOnly = 0x1, soDoNotChangeCurrentFile = 0x2 };
Q_DECLARE_FLAGS(TScheduleSaveOptions, TScheduleSaveOption)
Q_FLAG_NS(TScheduleSaveOptions)
} // namespace BaseType

Q_DECLARE_OPERATORS_FOR_FLAGS(BaseType::TScheduleSaveOptions)

using BaseType::TCrossfadeCurveShape;
using enum BaseType::TCrossfadeCurveShape;
using BaseType::TEmailServiceType;
using enum BaseType::TEmailServiceType;
using BaseType::TOverlayStreamType;
using enum BaseType::TOverlayStreamType;
using BaseType::TNPVisMode;
using enum BaseType::TNPVisMode;
using BaseType::TNPVisSource;
using enum BaseType::TNPVisSource;
using BaseType::TAddInfoStorageType;
using enum BaseType::TAddInfoStorageType;
using BaseType::TWaveformKind;
using enum BaseType::TWaveformKind;
using BaseType::TScheduleSaveOption;
using BaseType::TScheduleSaveOptions;
using enum BaseType::TScheduleSaveOption;

struct TCommandLine;

// The main window's services for lower units. Only the main window implements it.
class IPlayerForm
{
public:
    virtual ~IPlayerForm() = default;
    virtual bool GetMicButtonState() = 0;
    virtual void SetMicButtonState(bool AState) = 0;
    // The command the executor has just run (or refused); may set AErrMsg.
    virtual void AfterExecCmd(const TCommandLine &ACmd, QString &AErrMsg) = 0;
    virtual void SchedulerStateChanged() = 0;
    virtual void DoSaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions,
                               bool ASkipMenuUpdate) = 0;
    virtual void UpdateRelayTitle(const QString &ANewTitle) = 0;
    virtual double GetGain() = 0;
    virtual void SetGain(double AValue) = 0;
};

// How the pre-listen window walks the list it was opened from (playlist and search views).
class IPrelistenTrackEnum
{
public:
    virtual ~IPrelistenTrackEnum() = default;
    // File of the entry at ACurIndex, which becomes the selected and focused one; empty when none.
    virtual QString PrelistenGetNextTrack(int ACurIndex) = 0;
    // Index of the first selected entry; -1 when nothing is selected.
    virtual int PrelistenGetInitialIndex() = 0;
};

class TMzInput; // an input of the audio engine

// Implemented by the audio device object. Inputs stay owned by it; nullptr when there is no such input.
class TInputManager
{
public:
    virtual ~TInputManager() = default;
    virtual TMzInput *GetLineInput(int AInputIdx) = 0;
    virtual TMzInput *GetMicInput(int AInputIdx) = 0;
};

// Implemented by the silence detector.
class TSilenceDetectorBase
{
public:
    virtual ~TSilenceDetectorBase() = default;
    virtual void Reset() = 0;
};

// Implemented by the microphone: the music bed under the voice follows the music state.
class TMicrophoneBase
{
public:
    virtual ~TMicrophoneBase() = default;
    virtual void UpdateBedState(bool AMusicPlaying) = 0;
};

// The track-list source: one object serves every player, the scheduler and the views.
// A selection started by GetNextTrackThrd has ended; the choice is read with TrackSelected and GetNextTrack.
struct TTrackListSelected
{
};

class TTrackListBase
{
public:
    virtual ~TTrackListBase() = default;
    // Del takes the file out of the source; NoMsg suppresses error messages.
    virtual QString GetNextTrack(const QString &FN, bool Del, bool NoMsg) = 0;
    virtual QString PeekNextTrack(const QString &FN) = 0;
    virtual bool TrackSelected(const QString &FN) = 0;
    // TrackSelected answers False until a track is picked again.
    virtual void InvalidateTL(const QString &FN) = 0;
    virtual QString GetAnyTrack(const QString &FN) = 0;
    // Chooses on a worker and returns at once; the end of the selection is posted to AReceiver (a main-thread
    // object) as a TTrackListSelected notice while the receiver still exists.
    virtual void GetNextTrackThrd(QObject *AReceiver, const QString &AFN, bool ARemoveFromList,
                                  bool ANoErrMsg) = 0;
};

class EAudioException : public std::runtime_error
{
public:
    // Message "AudioException Code <code>".
    explicit EAudioException(int AErrCode);
    // AMessage is a format whose only argument (%d) is the code.
    EAudioException(int AErrCode, const QString &AMessage);

    int ErrCode() const { return FErrCode; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    int FErrCode;
};
