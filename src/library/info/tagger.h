#pragma once

// The tag-library operations as a table (in this process, or through the helper program), the lock that
// lets one call run at a time, and the reader classes the track-information layer creates per file.

#include "platform/taglib/taglib_bridge.h"

#include <QByteArray>
#include <QMutex>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvanta::library {

using taglib::TAudioProperties;
using taglib::TTagLibTags;

// Tag reads asked of the helper and not taken yet.
struct TTagRequests
{
    QStringList Files;
    quint32 First = 0; // the first request's id; 0: nothing went out (taking reads file by file)
};

class TTagLibLoaderBase
{
public:
    virtual ~TTagLibLoaderBase() = default;
    std::function<int(const QString &, bool, TTagLibTags &)> ReadTag;
    // The tags of many files without pictures, each answered as ReadTag would; unset: ReadTag file by file.
    std::function<void(const QStringList &, QList<int> &, QList<TTagLibTags> &)> ReadTags;
    // ReadTags in two halves, set where the reads run elsewhere (the helper), so the caller's own work runs
    // meanwhile: SendTags asks for the files, TakeTags answers as ReadTags would. Unset in this process.
    std::function<TTagRequests(const QStringList &)> SendTags;
    std::function<void(TTagRequests &, QList<int> &, QList<TTagLibTags> &)> TakeTags;
    std::function<int(const QString &AFileName, const QString &AArtist, const QString &AAlbum, const QString &ATitle,
                      const QString &AGenre, const QString &AComment, int AYear)>
        WriteTag;
    std::function<int(const QString &, TAudioProperties &)> ReadAudioProperties;
    std::function<void(unsigned)> SetCodePage;
};

// TagLib in this process.
class TTagLibLoader : public TTagLibLoaderBase
{
public:
    TTagLibLoader();
};

void SetUseTagReadHelper(bool AValue);
bool UseTagReadHelper();
// The tag helper's program file (default: orvanta_taghelper beside the running program, which starts much
// sooner than orvanta_helper: it loads TagLib only).
void SetTagHelperProgram(const QString &AProgram);
QString TagHelperProgram();
// The program that scales covers (--picresize): orvanta_helper beside the running program.
QString PictureHelperProgram();

// Replaces the loader: the helper loader when UseTagReadHelper, else the in-process one.
void InitTagLibLoader();
// Throws std::runtime_error "Tag loader not initialized." when there is none.
TTagLibLoaderBase &GetTagLibLoader();
QMutex &TagLibLock();

// Artist and title from the file's name, nothing else; always 0.
int ReadTagFromFileName(const QString &AFileName, bool ANeedPicture, TTagLibTags &ATags);
// The loader's ReadTags (or ReadTag file by file) while holding the call lock once.
void ReadTagsLocked(const QStringList &AFiles, QList<int> &AResults, QList<TTagLibTags> &ATags);
// The loader's SendTags and TakeTags, each holding the call lock; false from SendTagsLocked when the loader
// reads in this process (then ReadTagsLocked).
bool SendTagsLocked(const QStringList &AFiles, TTagRequests &ARequests);
void TakeTagsLocked(TTagRequests &ARequests, QList<int> &AResults, QList<TTagLibTags> &ATags);
// -5 without the operation.
int ReadAudioPropertiesLocked(const QString &AFileName, TAudioProperties &AProps);
QString GetChannelsText(int AChannels);
QString GetAudioPropertiesText(const QString &AFileName);

class TTagger
{
public:
    virtual ~TTagger() = default;
    virtual bool ReadFromFile(const QString &AFileName) = 0;
    virtual bool SaveToFile(const QString &AFileName) = 0;

    QString Base64Picture;
    std::unique_ptr<QByteArray> Picture; // null until a picture was read
    bool NeedPicture = false;
    QString ReplayGain_T, ReplayGain_A, Year, Genre, Comment;
    bool Exists = false;
    QString Title, Artist, Album;
};

class TTagLibTagger : public TTagger
{
public:
    bool ReadFromFile(const QString &AFileName) override;
    // What ReadFromFile keeps of a tag-library answer (AResult 0: read).
    bool Take(int AResult, const TTagLibTags &ATags);
    bool SaveToFile(const QString &AFileName) override;
};

class TOggVorbis : public TTagLibTagger
{
public:
    bool ReadFromFile(const QString &AFileName) override;
};

// The picture bytes of a FLAC picture block (METADATA_BLOCK_PICTURE); empty when the block is too short.
QByteArray PictureFromFlacBlock(const QByteArray &ABlock);

} // namespace orvanta::library
