/*
 * Gives a notes tab a rich-text editor with a formatting toolbar, a context menu and a modeless
 * find-and-replace dialog. Text comes in through PutText, which parses stored rich notes into the
 * document and recolours it to the theme. Text goes out as WriteRichNotes of the document. The tab
 * record T holds the stored notes and must be set before LoadSettings or SaveSettings. Files pass
 * through the notes-file helpers, with a filter index choosing rich or plain text. Searches run on
 * the document's plain text, and the hit offsets are used directly as cursor positions.
 */
#include "frames/ui/fr_notepad.h"

#include "core/settings/com_playlisttab.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/tabs/notes_file.h"
#include "frames/tabs/rich_notes.h"
#include "frames/ui/rich_notes_doc.h"
#include "frames/ui/tab_page_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanta;

TNotesFindDialog::TNotesFindDialog(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("ReplaceDialog1"));
    setWindowTitle(QStringLiteral("Replace"));
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edReplace = new QLineEdit(this);
    edReplace->setObjectName(QStringLiteral("edReplace"));
    chMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    chMatchCase->setObjectName(QStringLiteral("chMatchCase"));
    chWholeWord = new QCheckBox(QStringLiteral("Match whole word only"), this);
    chWholeWord->setObjectName(QStringLiteral("chWholeWord"));
    btFind = new QPushButton(QStringLiteral("Find Next"), this);
    btFind->setObjectName(QStringLiteral("btFind"));
    btReplace = new QPushButton(QStringLiteral("Replace"), this);
    btReplace->setObjectName(QStringLiteral("btReplace"));
    btReplaceAll = new QPushButton(QStringLiteral("Replace All"), this);
    btReplaceAll->setObjectName(QStringLiteral("btReplaceAll"));
    auto *close = new QPushButton(QStringLiteral("Cancel"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    grid->addWidget(edFind, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:"), this), 1, 0);
    grid->addWidget(edReplace, 1, 1);
    grid->addWidget(chWholeWord, 2, 0, 1, 2);
    grid->addWidget(chMatchCase, 3, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btFind);
    buttons->addWidget(btReplace);
    buttons->addWidget(btReplaceAll);
    buttons->addWidget(close);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 4, 1);
    // Replace all is offered only with something to search for.
    btReplaceAll->setEnabled(false);
    connect(edFind, &QLineEdit::textChanged, this,
            [this](const QString &AText) { btReplaceAll->setEnabled(!AText.isEmpty()); });
    // Cancel only hides the dialog, so the search texts and options are still there the next time
    // ShowFindDialog shows it.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

TFindOptions TNotesFindDialog::Options() const
{
    // The fields are filled in TFindOptions' member order: match case first, whole word second.
    return {chMatchCase->isChecked(), chWholeWord->isChecked()};
}

TNotepadFr::TNotepadFr(QWidget *AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("NotepadFr"));
    setProperty("orvantaFrame", true);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    // Each button is a fixed 28 by 23 auto-raise tool button added to the bar when it is created,
    // so creation order is the on-screen order.
    const auto button = [&](const char *AName, const QString &AText, const QString &AHint, bool ACheckable) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QLatin1String(AName));
        b->setText(AText);
        b->setToolTip(AHint);
        b->setAutoRaise(true);
        b->setFixedSize(28, 23);
        b->setCheckable(ACheckable);
        bar->addWidget(b);
        return b;
    };
    SpeedButton4 = button("SpeedButton4", QString(), QStringLiteral("Save"), false);
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton5 = button("SpeedButton5", QString(), QStringLiteral("Open"), false);
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // The letter buttons show their style through their own font. None of them is checkable, so
    // they never reflect the format at the cursor.
    SpeedButton2 = button("SpeedButton2", QStringLiteral("B"), QStringLiteral("Bold"), false);
    QFont f = SpeedButton2->font();
    f.setBold(true);
    SpeedButton2->setFont(f);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("I"), QStringLiteral("Italic"), false);
    f = SpeedButton1->font();
    f.setItalic(true);
    SpeedButton1->setFont(f);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("U"), QStringLiteral("Underline"), false);
    f = SpeedButton3->font();
    f.setUnderline(true);
    SpeedButton3->setFont(f);
    SpeedButton6 = button("SpeedButton6", QStringLiteral("\u2022"), QStringLiteral("Bullets"), false);
    cbFont = new QFontComboBox(Panel1);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->setMaxVisibleItems(16);
    bar->addWidget(cbFont);
    cbFontSize = new QComboBox(Panel1);
    cbFontSize->setObjectName(QStringLiteral("cbFontSize"));
    cbFontSize->setEditable(true);
    // Typed sizes are not added to the list; they take effect when Enter is pressed in the line
    // edit.
    cbFontSize->setInsertPolicy(QComboBox::NoInsert);
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26})
        cbFontSize->addItem(QString::number(size));
    bar->addWidget(cbFontSize);
    SpeedButton8 = button("SpeedButton8", QString(), QStringLiteral("Align left"), false);
    SpeedButton9 = button("SpeedButton9", QString(), QStringLiteral("Center"), false);
    SpeedButton7 = button("SpeedButton7", QString(), QStringLiteral("Align right"), false);
    SpeedButton8->setText(QStringLiteral("\u2630"));
    SpeedButton9->setText(QStringLiteral("\u2261"));
    SpeedButton7->setText(QStringLiteral("\u2637"));
    bar->addStretch(1);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAcceptRichText(true);
    // Tab inserts a tab character instead of moving focus out of the editor.
    RichEdit1->setTabChangesFocus(false);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The default is 16-pixel Tahoma; Init converts this to points for the size box, 16 * 72 / 96
    // = 12.
    QFont editFont(QStringLiteral("Tahoma"));
    editFont.setPixelSize(16);
    RichEdit1->document()->setDefaultFont(editFont);
    // A custom menu lets PopupMenu1Popup enable or disable each item before it is shown.
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees Ctrl+F and Ctrl+H before any window shortcut can take them.
    RichEdit1->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each of these actions is connected straight to a QTextEdit slot on RichEdit1.
    const auto item = [this](const char *AName, const QString &ACaption, auto ASlot) {
        QAction *a = PopupMenu1->addAction(ACaption);
        a->setObjectName(QLatin1String(AName));
        connect(a, &QAction::triggered, RichEdit1, ASlot);
        return a;
    };
    item("Undo1", QStringLiteral("Undo"), &QTextEdit::undo);
    PopupMenu1->addSeparator();
    item("Cut1", QStringLiteral("Cut"), &QTextEdit::cut);
    item("Copy1", QStringLiteral("Copy"), &QTextEdit::copy);
    item("Paste1", QStringLiteral("Paste"), &QTextEdit::paste);
    QAction *del = PopupMenu1->addAction(QStringLiteral("Delete"));
    del->setObjectName(QStringLiteral("Delete1"));
    // textCursor returns a copy that still edits the same document, so removing its selection
    // deletes the selected text.
    connect(del, &QAction::triggered, this, [this] { RichEdit1->textCursor().removeSelectedText(); });
    PopupMenu1->addSeparator();
    item("SelectAll1", QStringLiteral("Select All"), &QTextEdit::selectAll);

    ReplaceDialog1 = new TNotesFindDialog(this);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(Panel1);
    lay->addWidget(RichEdit1, 1);

    connect(SpeedButton4, &QToolButton::clicked, this, &TNotepadFr::SaveClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TNotepadFr::OpenClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TNotepadFr::ToggleBold);
    connect(SpeedButton1, &QToolButton::clicked, this, &TNotepadFr::ToggleItalic);
    connect(SpeedButton3, &QToolButton::clicked, this, &TNotepadFr::ToggleUnderline);
    connect(SpeedButton6, &QToolButton::clicked, this, &TNotepadFr::ToggleBullets);
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { SetAlignment(Qt::AlignLeft); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { SetAlignment(Qt::AlignHCenter); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SetAlignment(Qt::AlignRight); });
    connect(cbFont, &QFontComboBox::currentFontChanged, this, &TNotepadFr::cbFontChange);
    // Both picking a size from the list and pressing Enter in the typed field apply the size.
    connect(cbFontSize, &QComboBox::activated, this, &TNotepadFr::cbFontSizeChange);
    connect(cbFontSize->lineEdit(), &QLineEdit::returnPressed, this, &TNotepadFr::cbFontSizeChange);
    connect(RichEdit1, &QTextEdit::customContextMenuRequested, this, &TNotepadFr::PopupMenu1Popup);
    // The dialog's buttons only read its fields; the search and replace run here against
    // RichEdit1.
    connect(ReplaceDialog1->btFind, &QPushButton::clicked, this,
            [this] { FindNext(ReplaceDialog1->edFind->text(), ReplaceDialog1->Options()); });
    connect(ReplaceDialog1->btReplace, &QPushButton::clicked, this, [this] {
        ReplaceNext(ReplaceDialog1->edFind->text(), ReplaceDialog1->edReplace->text(), ReplaceDialog1->Options());
    });
    connect(ReplaceDialog1->btReplaceAll, &QPushButton::clicked, this, [this] {
        ReplaceAll(ReplaceDialog1->edFind->text(), ReplaceDialog1->edReplace->text(), ReplaceDialog1->Options());
    });
}

void TNotepadFr::Init()
{
    TranslateCaptions(this, QStringLiteral("Notepad.Captions"), false);
    // Signals are blocked so that setting the boxes to match the default font does not apply
    // formatting to the text.
    const QSignalBlocker b1(cbFont);
    const QSignalBlocker b2(cbFontSize);
    const QFont font = RichEdit1->document()->defaultFont();
    const int fontIdx = cbFont->findText(font.family());
    if (fontIdx >= 0)
        cbFont->setCurrentIndex(fontIdx);
    // A pixel-sized font reports a pointSize of -1, so points are worked out from pixels at 96
    // dpi: 16 px gives qRound(12.0) = 12.
    const int points = font.pointSize() > 0 ? font.pointSize() : qRound(font.pixelSize() * 72.0 / 96.0);
    // A size that is not in the list leaves the box as it was.
    const int sizeIdx = cbFontSize->findText(QString::number(points));
    if (sizeIdx >= 0)
        cbFontSize->setCurrentIndex(sizeIdx);
}

void TNotepadFr::PutText(const QString &AText)
{
    // Updates are off while the document is replaced and recoloured.
    RichEdit1->setUpdatesEnabled(false);
    RichToTextDocument(ReadRichNotes(AText), *RichEdit1->document());
    // Stored colours give way to the current theme's text colour.
    QTextCursor all(RichEdit1->document());
    all.select(QTextCursor::Document);
    QTextCharFormat colour;
    colour.setForeground(palette().color(QPalette::Text));
    // Only the foreground is merged; weight, style and size from the stored notes are kept.
    all.mergeCharFormat(colour);
    // The cursor goes to the start of the document with no selection.
    QTextCursor start(RichEdit1->document());
    RichEdit1->setTextCursor(start);
    RichEdit1->setUpdatesEnabled(true);
}

void TNotepadFr::LoadSettings()
{
    // Without a tab record nothing loads and the editor keeps its current text.
    if (T)
        PutText(T->NotepadContents);
}

void TNotepadFr::SaveSettings()
{
    if (T)
        T->NotepadContents = WriteRichNotes(RichFromTextDocument(*RichEdit1->document()));
}

void TNotepadFr::LoadTextOrFile(const QString &F)
{
    // The name of an existing file loads that file's contents. Anything else, including an empty
    // string, is taken as the notes text itself.
    if (!F.isEmpty() && QFileInfo(F).isFile()) {
        QString text;
        QString error;
        // A file that cannot be read just empties the editor, with no message.
        if (ReadNotesFile(F, text, error))
            PutText(text);
        else
            RichEdit1->clear();
        return;
    }
    PutText(F);
}

bool TNotepadFr::OpenFile(const QString &AName)
{
    QString text;
    QString error;
    // Unlike LoadTextOrFile, a failed open shows the error and leaves the editor's text unchanged.
    if (!ReadNotesFile(AName, text, error)) {
        MyMessageBox(QStringLiteral("Unable to open file %1 (%2)").arg(AName, error), QStringLiteral("Error"),
                     MB_OK | MB_ICONERROR);
        return false;
    }
    PutText(text);
    return true;
}

bool TNotepadFr::SaveFile(const QString &AName, int AFilterIndex)
{
    const QString name = NotesSaveName(AName, AFilterIndex);
    // Filter index 1 saves plain text; any other index saves the document as rich notes.
    const QString text = AFilterIndex == 1 ? RichEdit1->document()->toPlainText()
                                           : WriteRichNotes(RichFromTextDocument(*RichEdit1->document()));
    QString error;
    if (!WriteNotesFile(name, text, error)) {
        MyMessageBox(QStringLiteral("Unable to save file %1 (%2)").arg(name, error), QStringLiteral("Error"),
                     MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void TNotepadFr::SaveClick()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = {QStringLiteral("RTF (*.rtf)"), QStringLiteral("TXT (*.txt)")};
    dlg.setNameFilters(filters);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    // Only the TXT filter maps to index 1; RTF, or a filter not in the list, gives 0.
    SaveFile(dlg.selectedFiles().constFirst(), int(filters.indexOf(dlg.selectedNameFilter())) == 1 ? 1 : 0);
}

void TNotepadFr::OpenClick()
{
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("Rich Text (RTF), TXT (*.rtf *.txt);;Any file (*)"));
    if (!name.isEmpty())
        OpenFile(name);
}

bool TNotepadFr::SearchFrom(const QString &AWhat, const TFindOptions &AOptions)
{
    const QTextCursor cur = RichEdit1->textCursor();
    // FindStartPos is given the selection's start and its length, not its end.
    const int from = FindStartPos(cur.selectionStart(), cur.selectionEnd() - cur.selectionStart());
    const int hit = FindTextFrom(RichEdit1->document()->toPlainText(), AWhat, from, AOptions);
    // No hit: answering Yes only collapses the selection and does not search again; false is
    // returned either way.
    if (hit < 0) {
        if (MyMessageBox(QStringLiteral("Restart search from the beginning?"), QStringLiteral("Search"),
                         MB_YESNO | MB_ICONQUESTION)
            == IDYES) {
            QTextCursor collapsed = RichEdit1->textCursor();
            collapsed.clearSelection();
            RichEdit1->setTextCursor(collapsed);
        }
        return false;
    }
    // The hit is selected over the length of the search text; for example, hit 10 with "abc"
    // selects positions 10 to 13.
    QTextCursor sel(RichEdit1->document());
    sel.setPosition(hit);
    sel.setPosition(hit + int(AWhat.size()), QTextCursor::KeepAnchor);
    RichEdit1->setTextCursor(sel);
    return true;
}

void TNotepadFr::FindNext(const QString &AWhat, const TFindOptions &AOptions)
{
    // An empty search text does nothing.
    if (!AWhat.isEmpty())
        SearchFrom(AWhat, AOptions);
}

void TNotepadFr::ReplaceNext(const QString &AWhat, const QString &AWith, const TFindOptions &AOptions)
{
    // Each press searches from the current selection and overwrites the hit it selects; with no
    // hit, nothing is replaced.
    if (AWhat.isEmpty() || !SearchFrom(AWhat, AOptions))
        return;
    RichEdit1->textCursor().insertText(AWith);
}

void TNotepadFr::ReplaceAll(const QString &AWhat, const QString &AWith, const TFindOptions &AOptions)
{
    const QList<int> hits = ReplaceAllHits(RichEdit1->document()->toPlainText(), AWhat, AOptions);
    // No hits: the document and cursor stay unchanged.
    if (hits.isEmpty())
        return;
    QTextCursor cur(RichEdit1->document());
    // All replacements go into one edit block, so a single Undo reverts every one of them.
    cur.beginEditBlock();
    // From the end, so the earlier positions still hold.
    for (auto it = hits.crbegin(); it != hits.crend(); ++it) {
        cur.setPosition(*it);
        cur.setPosition(*it + int(AWhat.size()), QTextCursor::KeepAnchor);
        cur.insertText(AWith);
    }
    cur.endEditBlock();
    // The cursor is left after the last replacement made, which is at the lowest hit.
    RichEdit1->setTextCursor(cur);
}

void TNotepadFr::ShowFindDialog()
{
    ReplaceDialog1->show();
    ReplaceDialog1->raise();
    ReplaceDialog1->edFind->setFocus();
}

bool TNotepadFr::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == RichEdit1 && AEvent->type() == QEvent::ShortcutOverride) {
        // The notes' own Find wins over a window shortcut on the same keys (the playlist search).
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        // Only plain Ctrl counts; Ctrl+Shift+F, for example, is left to other shortcuts.
        if ((key->key() == Qt::Key_F || key->key() == Qt::Key_H) && key->modifiers() == Qt::ControlModifier) {
            // Accepting the override stops a window shortcut from firing, so the key reaches the
            // editor as a normal key event.
            AEvent->accept();
            return true;
        }
    } else if (AWatched == RichEdit1 && AEvent->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if ((key->key() == Qt::Key_F || key->key() == Qt::Key_H) && key->modifiers() == Qt::ControlModifier)
            ShowFindDialog();
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

void TNotepadFr::ToggleBold()
{
    QTextCharFormat fmt;
    // Bold is judged from the weight at the cursor: Bold or heavier switches to Normal, anything
    // lighter switches to Bold.
    fmt.setFontWeight(RichEdit1->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    // mergeCurrentCharFormat changes the selection, or the format of text typed next when nothing
    // is selected.
    RichEdit1->mergeCurrentCharFormat(fmt);
}

void TNotepadFr::ToggleItalic()
{
    QTextCharFormat fmt;
    fmt.setFontItalic(!RichEdit1->fontItalic());
    RichEdit1->mergeCurrentCharFormat(fmt);
}

void TNotepadFr::ToggleUnderline()
{
    QTextCharFormat fmt;
    fmt.setFontUnderline(!RichEdit1->fontUnderline());
    RichEdit1->mergeCurrentCharFormat(fmt);
}

void TNotepadFr::ToggleBullets()
{
    QTextCursor cur = RichEdit1->textCursor();
    // Inside a list, the block is taken out of it and its indent cleared; otherwise a disc list
    // starts at the cursor's block.
    if (QTextList *list = cur.currentList()) {
        list->remove(cur.block());
        QTextBlockFormat bf = cur.blockFormat();
        bf.setIndent(0);
        cur.setBlockFormat(bf);
    } else {
        cur.createList(QTextListFormat::ListDisc);
    }
}

void TNotepadFr::SetAlignment(Qt::Alignment AAlign)
{
    RichEdit1->setAlignment(AAlign);
}

void TNotepadFr::cbFontChange()
{
    QTextCharFormat fmt;
    // Only the family is taken from the box; the current size and style of the text are kept.
    fmt.setFontFamilies({cbFont->currentFont().family()});
    RichEdit1->mergeCurrentCharFormat(fmt);
}

void TNotepadFr::cbFontSizeChange()
{
    QTextCharFormat fmt;
    // NotesFontSize turns the picked or typed text into a point size.
    fmt.setFontPointSize(NotesFontSize(cbFontSize->currentText()));
    RichEdit1->mergeCurrentCharFormat(fmt);
}

void TNotepadFr::PopupMenu1Popup(const QPoint &APos)
{
    // Cut, Copy and Delete need a selection; Undo needs the document's undo stack; Paste needs
    // text on the clipboard.
    const bool sel = RichEdit1->textCursor().hasSelection();
    for (QAction *a : PopupMenu1->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("Undo1"))
            a->setEnabled(RichEdit1->document()->isUndoAvailable());
        else if (name == QLatin1String("Cut1") || name == QLatin1String("Copy1") || name == QLatin1String("Delete1"))
            a->setEnabled(sel);
        else if (name == QLatin1String("Paste1"))
            a->setEnabled(QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText());
    }
    // popup does not block, unlike exec; the actions run through their connections.
    PopupMenu1->popup(RichEdit1->mapToGlobal(APos));
}

TNotepadFr *CreateNotepadTabFrame(QWidget *APage, TPlaylistTab *ATab)
{
    auto *fr = new TNotepadFr(APage);
    PlaceOnTabPage(APage, fr, 3);
    // T is set before Init and LoadSettings, so the stored notes load into the new editor.
    fr->T = ATab;
    fr->Init();
    fr->LoadSettings();
    return fr;
}

void SaveNotepadTabState(QWidget *APage, TPlaylistTab &ATab)
{
    // A page without a notepad frame is skipped; otherwise the frame is bound to ATab first, so
    // its text is saved to that record.
    if (TNotepadFr *fr = TabPageFrame<TNotepadFr>(APage)) {
        fr->T = &ATab;
        fr->SaveSettings();
    }
}

void LoadNotepadTabState(QWidget *APage, TPlaylistTab &ATab)
{
    // Rebinding to ATab before loading replaces the editor's text with that record's notes.
    if (TNotepadFr *fr = TabPageFrame<TNotepadFr>(APage)) {
        fr->T = &ATab;
        fr->LoadSettings();
    }
}
