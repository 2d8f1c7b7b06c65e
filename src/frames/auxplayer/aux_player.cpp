#include "frames/auxplayer/aux_player.h"

#include "audio/device/audio_device.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/cart/playlist_attenuation.h"

#include <QFileInfo>

#include <algorithm>

namespace orvanta {

QStringList AuxOutputNames()
{
    return {QStringLiteral("None"), QStringLiteral("Main soundcard"), QStringLiteral("AUX1"), QStringLiteral("AUX2")};
}

int AuxOutputSlot(int AOutput)
{
    switch (AOutput) {
    case aoAux1:
        return osAux1;
    case aoAux2:
        return osAux2;
    default:
        return -1;
    }
}

int ClampAuxVolume(int APosition)
{
    return std::clamp(APosition, 0, 999);
}

int AuxVolumePercent(int APosition)
{
    return (ClampAuxVolume(APosition) + 1) / 10;
}

void RecordAuxHistory(QStringList &AHistory, const QString &AFile)
{
    if (!AHistory.contains(AFile))
        AHistory.prepend(AFile);
    while (AHistory.size() > kAuxHistoryMax)
        AHistory.removeLast();
}

namespace {

QVector<M3UWriteItem> writeItems(const TPlaylist &AList)
{
    QVector<M3UWriteItem> items;
    for (int i = 0; i < AList.Count(); ++i) {
        const TPlaylistItem *it = AList.GetPlaylistItem(i);
        items.append({it->FN, it->T.Title.isEmpty() ? it->TrackTitle : it->T.Title, it->T.Duration});
    }
    return items;
}

} // namespace

TAuxPlaylistFrame::TAuxPlaylistFrame() : FPlaylist(std::make_unique<TPlaylist>())
{
    FPlaylist->OnPlaylistChange = [this] { ViewChanged(); };
}

TAuxPlaylistFrame::~TAuxPlaylistFrame()
{
    FPlaylist->OnPlaylistChange = nullptr;
}

void TAuxPlaylistFrame::ViewChanged()
{
    if (OnViewChange)
        OnViewChange();
}

int TAuxPlaylistFrame::FocusedRow() const
{
    return FFocused < FPlaylist->Count() ? FFocused : -1;
}

QVector<int> TAuxPlaylistFrame::SelectedRows() const
{
    QVector<int> rows;
    for (int r : FSelected)
        if (r >= 0 && r < FPlaylist->Count())
            rows.append(r);
    return rows;
}

void TAuxPlaylistFrame::SetSelection(const QVector<int> &ARows, int AFocused)
{
    if (ARows == FSelected && AFocused == FFocused)
        return;
    FSelected = ARows;
    FFocused = AFocused;
    ViewChanged();
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TAuxPlaylistFrame::SelectOnly(int ARow)
{
    SetSelection(ARow >= 0 ? QVector<int>{ARow} : QVector<int>{}, ARow);
}

void TAuxPlaylistFrame::AddToSelection(int ARow)
{
    if (ARow < 0)
        return;
    QVector<int> rows = FSelected;
    if (!rows.contains(ARow))
        rows.append(ARow);
    SetSelection(rows, ARow);
}

void TAuxPlaylistFrame::SelectRows(const QVector<int> &ARows, int AFocused)
{
    SetSelection(ARows, AFocused >= 0 ? AFocused : ARows.isEmpty() ? -1 : ARows.last());
}

void TAuxPlaylistFrame::ScrollIntoView(int ARow)
{
    if (OnScrollRequest)
        OnScrollRequest(ARow);
}

void TAuxPlaylistFrame::SetCurrentTrack()
{
    const int row = FocusedRow();
    if (row >= 0)
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(row));
    ViewChanged();
}

void TAuxPlaylistFrame::RepaintTree()
{
    ViewChanged();
}

bool TAuxPlaylistFrame::SavePlaylist(const QString &AFileName)
{
    QString error;
    return saveM3UFile(AFileName, writeItems(*FPlaylist), true,
                       QFileInfo(AFileName).suffix().compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0,
                       error);
}

namespace {

int fill(TPlaylist &AList, const TPlaylistEntryArr &AEntries)
{
    AList.BeginUpdate();
    AList.ClearPlaylist(cfAll);
    for (const TPlaylistEntry &e : AEntries) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = e.Filename;
        it->T = e;
        it->TrackTitle = GetTrackDisplayTitle(e, QString(), false);
        AList.AddItem(std::move(it));
    }
    AList.EndUpdate(false);
    return AList.Count();
}

} // namespace

int TAuxPlaylistFrame::LoadFromPlaylist(const QString &AFileName, bool)
{
    TPlaylistEntryArr entries;
    if (LoadM3UPlaylist(AFileName, entries) != M3U_OK)
        return -1;
    const int n = fill(*FPlaylist, entries);
    FPlaylist->SetLoadedFileName(AFileName);
    SelectOnly(-1);
    return n;
}

QString TAuxPlaylistFrame::SaveText() const
{
    return buildM3UText(writeItems(*FPlaylist), QString(), false);
}

int TAuxPlaylistFrame::LoadText(const QString &AText)
{
    TPlaylistEntryArr entries;
    if (!AText.isEmpty() && ParseM3UPlaylist(AText, entries, true) != M3U_OK)
        return -1;
    const int n = fill(*FPlaylist, entries);
    SelectOnly(-1);
    return n;
}

TAuxAttenuation::~TAuxAttenuation()
{
    Release();
}

void TAuxAttenuation::Follow(bool AEnabled, bool APlaying)
{
    if (AEnabled && APlaying) {
        if (!FEntry)
            HoldPlaylistVolume(FEntry, Profile ? Profile->CPPlaylistVol : 100);
    } else {
        Release();
    }
}

void TAuxAttenuation::Release()
{
    ReleasePlaylistVolume(FEntry);
}

} // namespace orvanta

namespace orvanta {

QString AuxNewPlaylistQuestion()
{
    static const QString builtIn = QString::fromUtf8("Сохранить текущий плейлист?");
    const QString text = LangStrings[1];
    return text.isEmpty() || text == builtIn ? QStringLiteral("Save the current playlist?") : text;
}

} // namespace orvanta
