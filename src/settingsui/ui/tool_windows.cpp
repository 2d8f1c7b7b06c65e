/*
 * Owns the update checker and the notes window behind the settings-windows seam. The shown and
 * silent update checks share one checker, and the result is read from it. The notes window is made
 * on the first call that needs it and then reused. Each access through Notes reapplies the
 * profile's simple mode, memo font and position file, so toggling the window or setting its track
 * works with the current settings.
 */
#include "settingsui/ui/tool_windows.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_font.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "core/settings/profile_files.h"
#include "settingsui/notes/track_notes.h"
#include "settingsui/ui/frm_checkupdates.h"
#include "settingsui/ui/frm_notes.h"
#include "settingsui/updates/update_check.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QPlainTextEdit>

TToolWindows::TToolWindows() : FUpdates(std::make_unique<orvanta::TUpdateChecker>()) {}

TToolWindows::~TToolWindows()
{
    // Text typed since the last automatic save is kept: closing saves it.
    if (FNotes && FNotes->isVisible())
        FNotes->close();
}

void TToolWindows::ShowCheckForUpdates(QWidget *AParent)
{
    ::ShowCheckForUpdates(*FUpdates, AParent);
}

void TToolWindows::StartAutoUpdateCheck(std::function<void()> ADone)
{
    // The application object is passed as context. The text handed to the completion callback is
    // ignored, and ADone runs only if it was set.
    FUpdates->Start(orvanta::UpdateCheckAddress(), QCoreApplication::instance(), [ADone = std::move(ADone)](const QString &) {
        if (ADone)
            ADone();
    });
}

TUpdateCheckResult TToolWindows::UpdateCheckResult() const
{
    return FUpdates->Result();
}

TNotesFrm *TToolWindows::Notes()
{
    if (!FNotes) {
        // The clock starts when the window is made, and the window reads elapsed milliseconds
        // through the lambda. The shared pointer keeps the clock alive as long as the lambda.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        FNotes = std::make_unique<TNotesFrm>(DataFolder, [clock] { return clock->elapsed(); });
        // The profile keeps the memo's font and whether the window follows the tracks.
        QObject::connect(FNotes->N3, &QAction::toggled, FNotes.get(), [](bool AOn) {
            if (Profile)
                Profile->NotesReadTag = AOn;
        });
        QObject::connect(FNotes.get(), &TNotesFrm::MemoFontChosen, FNotes.get(), [](const QFont &AFont) {
            if (!Profile)
                return;
            TFont &f = *Profile->NotesFont;
            f.Name = AFont.family();
            // Height is stored as negative pixels; a point-sized font gets its pixel size from
            // QFontInfo, e.g. 16 pixels becomes -16.
            f.Height = -(AFont.pixelSize() > 0 ? AFont.pixelSize() : QFontInfo(AFont).pixelSize());
            TFont::TFontStyles style;
            style.setFlag(TFont::fsBold, AFont.bold());
            style.setFlag(TFont::fsItalic, AFont.italic());
            style.setFlag(TFont::fsUnderline, AFont.underline());
            style.setFlag(TFont::fsStrikeOut, AFont.strikeOut());
            f.Style = style;
        });
    }
    if (Profile) {
        FNotes->SetSimpleMode(Profile->NotesReadTag);
        const QFont font = orvanta::toQFont(*Profile->NotesFont);
        // The fonts are compared first, so an access with an unchanged profile font leaves the
        // memo alone.
        if (FNotes->Memo1->font() != font)
            FNotes->Memo1->setFont(font);
    }
    // The position follows the current profile.
    if (!ProfileFileName.isEmpty())
        FNotes->SetPosFile(orvanta::ProfilePositionsFile(ProfileFileName));
    return FNotes.get();
}

void TToolWindows::ToggleNotesWindow()
{
    // Toggling goes through Notes, so the window gets the current profile settings before it is
    // shown.
    TNotesFrm *w = Notes();
    if (w->isVisible())
        w->close();
    else
        w->show();
}

void TToolWindows::SetNotesTrack(const QString &ATrackFile)
{
    // The note file follows the current data folder, while the window itself keeps the data folder
    // from its first use.
    Notes()->SetTxFile(orvanta::NoteFileName(DataFolder, ATrackFile));
}
