#pragma once

// The settings dialog's File Types page: the profile's file types as a list with add, delete and the
// default types, and an editor for the selected one. Every edit reaches the file type at once (Cancel of
// the dialog does not undo it; the profile keeps it until it is saved).

#include "settingsui/filetypes/file_type_editor.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TPlFileType;

class TFileTypesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TFileTypesPage(QWidget *AParent = nullptr);

    // Fills the list from the profile; ASelectFirst selects its first row.
    void LoadList(bool ASelectFirst);
    // Selects the row of file type AIndex (2 or more).
    void SelectFileType(int AIndex);
    // The file type of the selected row, or -1.
    int SelectedFileType() const;

private:
    void LoadEditor();
    void StoreEditor();
    void UpdateEditorEnabling();
    void ShowSample();
    void PickSampleColor(bool AFont);
    void AddClick();
    void DeleteClick();
    void AddDefaultClick();
    void MoveRow(int AFrom, int ATo);
    TPlaylistColors PlaylistColors() const;
    TPlFileType *Selected() const;

    QListWidget *ListView1 = nullptr;
    QGroupBox *gbFileTypes = nullptr;
    QLineEdit *ed_Name = nullptr;
    QLineEdit *ed_ID = nullptr;
    QLabel *Panel1 = nullptr;
    QSpinBox *tb_adamp = nullptr;
    QComboBox *cbFTTitle = nullptr;
    QLineEdit *edFTTitleFormat = nullptr;
    QCheckBox *chFileTypeReport = nullptr;
    QCheckBox *chFTVoiceTrack = nullptr;
    QCheckBox *chUseFTBed = nullptr;
    QCheckBox *chFTSkipAfterEvent = nullptr;
    QCheckBox *chSkipAfterFT = nullptr;
    QPushButton *btSelectFT = nullptr;
    QCheckBox *chSkipBeforeFT = nullptr;
    QPushButton *btSelectFT2 = nullptr;
    QCheckBox *chFTDoNotUpdatePlaycount = nullptr;
    QComboBox *cbIdentSearch = nullptr;
    QLineEdit *edFileTypeFolder = nullptr;
    TColor FSampleFont = clNone;
    TColor FSampleBackground = clNone;
    bool FLoading = false;
};
