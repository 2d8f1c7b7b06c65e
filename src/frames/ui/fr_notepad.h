#pragma once

// The notepad tab: free notes in a small rich-text editor (bold, italic, underline, bullets, alignment,
// font, size), find and replace, ".rtf" and ".txt" files. The notes live in the tab's NotepadContents as
// RTF, written by SaveSettings and read by LoadSettings.

#include "frames/tabs/text_find.h"

#include <QDialog>
#include <QFrame>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QMenu;
class QTextEdit;
class QToolButton;
class TPlaylistTab;

// The find-and-replace box of the notepad (the system's dialog elsewhere); it stays open beside the editor.
class TNotesFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TNotesFindDialog(QWidget *AParent);
    TFindOptions Options() const;
    QLineEdit *edFind = nullptr;
    QLineEdit *edReplace = nullptr;
    QCheckBox *chMatchCase = nullptr;
    QCheckBox *chWholeWord = nullptr;
    QPushButton *btFind = nullptr;
    QPushButton *btReplace = nullptr;
    QPushButton *btReplaceAll = nullptr;
};

class TNotepadFr : public QFrame
{
    Q_OBJECT
public:
    explicit TNotepadFr(QWidget *AParent = nullptr);

    void Init();
    // T's notes into the editor.
    void LoadSettings();
    // The editor's document into T's notes as RTF.
    void SaveSettings();
    // The file F's text when F names a file (empty when it cannot be read), else F itself.
    void LoadTextOrFile(const QString &F);
    // What the toolbar's open and save do after their dialogs: false (after the error box) on failure.
    bool OpenFile(const QString &AName);
    // AFilterIndex 0 writes RTF, 1 plain text; the name gets the filter's extension when it has none.
    bool SaveFile(const QString &AName, int AFilterIndex);

    // Find next, replace and replace-all of the find box.
    void FindNext(const QString &AWhat, const TFindOptions &AOptions);
    void ReplaceNext(const QString &AWhat, const QString &AWith, const TFindOptions &AOptions);
    void ReplaceAll(const QString &AWhat, const QString &AWith, const TFindOptions &AOptions);
    void ShowFindDialog();

    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ToggleBullets();
    void SetAlignment(Qt::Alignment AAlign);
    void cbFontChange();
    void cbFontSizeChange();

    TPlaylistTab *T = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QWidget *Panel1 = nullptr;
    QToolButton *SpeedButton1 = nullptr; // italic
    QToolButton *SpeedButton2 = nullptr; // bold
    QToolButton *SpeedButton3 = nullptr; // underline
    QToolButton *SpeedButton4 = nullptr; // save
    QToolButton *SpeedButton5 = nullptr; // open
    QToolButton *SpeedButton6 = nullptr; // bullets
    QToolButton *SpeedButton7 = nullptr; // right
    QToolButton *SpeedButton8 = nullptr; // left
    QToolButton *SpeedButton9 = nullptr; // centre
    QFontComboBox *cbFont = nullptr;
    QComboBox *cbFontSize = nullptr;
    QMenu *PopupMenu1 = nullptr;
    TNotesFindDialog *ReplaceDialog1 = nullptr;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void PutText(const QString &AText);
    bool SearchFrom(const QString &AWhat, const TFindOptions &AOptions);
    void SaveClick();
    void OpenClick();
    void PopupMenu1Popup(const QPoint &APos);
};

// The zone handler's seam: the frame of a notepad tab, bound to ATab and showing its notes.
TNotepadFr *CreateNotepadTabFrame(QWidget *APage, TPlaylistTab *ATab);
// The page's notepad bound to ATab again, its notes saved into or loaded from the tab.
void SaveNotepadTabState(QWidget *APage, TPlaylistTab &ATab);
void LoadNotepadTabState(QWidget *APage, TPlaylistTab &ATab);
