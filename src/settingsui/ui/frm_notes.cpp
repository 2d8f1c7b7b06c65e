/*
 * A floating tool window with one memo that edits the note of the current track through
 * TTrackNotes. SetTxFile queues a load of a track's note, memo edits go to TextChanged, and
 * closing saves the note and, once SetPosFile has named a file, the window's place. FLoading keeps
 * text placed by a load from being treated as an edit, and FSimpleMode, set from menu item N3 or
 * SetSimpleMode, makes track changes leave the memo alone. On an unplaced first show the window
 * lines up with the main window's playlist pages.
 */
#include "settingsui/ui/frm_notes.h"

#include "controls/mz_pos_save.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TNotesFrm::TNotesFrm(const QString &ADataFolder, orvanta::TTrackNotes::TClock AClock, QWidget *AParent)
    : QWidget(AParent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
    , FNotes(ADataFolder, std::move(AClock))
{
    setObjectName(QStringLiteral("NotesFrm"));
    setWindowTitle(QStringLiteral("Note"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(240, 120);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("Шрифт..."));
    N1->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addSeparator();
    N3 = PopupMenu1->addAction(QStringLiteral("Не привязывать к треку"));
    N3->setObjectName(QStringLiteral("N3"));
    N3->setCheckable(true);
    PopupMenu1->addSeparator();
    const struct
    {
        const char *Name;
        QString Text;
        QKeySequence::StandardKey Key;
        void (QPlainTextEdit::*Slot)();
    } edits[] = {{"Cut1", QStringLiteral("Cut"), QKeySequence::Cut, &QPlainTextEdit::cut},
                 {"Copy1", QStringLiteral("Copy"), QKeySequence::Copy, &QPlainTextEdit::copy},
                 {"Paste1", QStringLiteral("Paste"), QKeySequence::Paste, &QPlainTextEdit::paste}};
    // Each edit action gets its standard shortcut and is wired straight to the memo's slot through
    // the member pointer.
    for (const auto &e : edits) {
        QAction *a = PopupMenu1->addAction(e.Text);
        a->setObjectName(QLatin1String(e.Name));
        a->setShortcut(e.Key);
        connect(a, &QAction::triggered, Memo1, e.Slot);
    }
    // A custom policy replaces the memo's own context menu with PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(APos)); });
    connect(N1, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, Memo1->font(), this);
        // The memo font changes and the signal goes out only when the font dialog was accepted.
        if (ok) {
            Memo1->setFont(f);
            Q_EMIT MemoFontChosen(f);
        }
    });
    connect(N3, &QAction::toggled, this, [this](bool AOn) { FSimpleMode = AOn; });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });

    MzPosSave = new TMzPosSave(this);
    MzPosSave->setObjectName(QStringLiteral("MzPosSave"));
    MzPosSave->setKey(QStringLiteral("OV.NotesWindowPos"));
    // First shown beside the playlist pages (showEvent), not centred over the main window.
    MzPosSave->setCentreUnplaced(false);
}

void TNotesFrm::SetSimpleMode(bool AOn)
{
    // setChecked runs the toggled handler only when the state changes; the direct assignment also
    // covers the unchanged case.
    N3->setChecked(AOn);
    FSimpleMode = AOn;
}

void TNotesFrm::SetPosFile(const QString &AFileName)
{
    MzPosSave->setIniFileName(AFileName);
}

void TNotesFrm::SetTxFile(const QString &AFile)
{
    // In simple mode a new track leaves the current note in place.
    if (FSimpleMode)
        return;
    FNewTxFile = AFile;
    // Queued, so the load runs after the current event; each queued call reads FNewTxFile when it
    // runs, so several quick calls all load the last file.
    QMetaObject::invokeMethod(this, [this] { LoadNewTxFile(); }, Qt::QueuedConnection);
}

void TNotesFrm::LoadNewTxFile()
{
    // The current memo text is passed to Load as well, and a save error reported with it is shown
    // before the new text appears.
    const orvanta::TTrackNotes::TLoaded loaded = FNotes.Load(FNewTxFile, Memo1->toPlainText());
    if (!loaded.SaveError.isEmpty())
        MyMessageBox(QStringLiteral("Error saving notes: ") + loaded.SaveError, QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
    {
        // FLoading is raised around the fill so the resulting textChanged is not handled as an
        // edit by Memo1Change.
        FLoading = true;
        Memo1->setPlainText(loaded.Text);
        FLoading = false;
    }
    if (!loaded.ReadError.isEmpty())
        MyMessageBox(QStringLiteral("Error loading notes file: ") + loaded.ReadError, QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
    // A track with a note shows the window; one without hides a visible window after saving its
    // place.
    if (loaded.Exists) {
        show();
    } else if (isVisible()) {
        // Hidden, not closed: closing would save the emptied memo over nothing.
        MzPosSave->SavePos();
        hide();
    }
}

void TNotesFrm::SaveNote()
{
    QString error;
    if (!FNotes.Save(Memo1->toPlainText(), error))
        MyMessageBox(QStringLiteral("Error saving notes: ") + error, QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
}

void TNotesFrm::Memo1Change()
{
    if (FLoading)
        return;
    QString error;
    // An error is shown only when TextChanged returns true and reports a message.
    if (FNotes.TextChanged(Memo1->toPlainText(), error) && !error.isEmpty())
        MyMessageBox(QStringLiteral("Error saving notes: ") + error, QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
}

void TNotesFrm::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // Shows from the window system, such as restoring from minimised, keep the current place; only
    // shows from the program reposition the window.
    if (AEvent->spontaneous())
        return;
    TranslateCaptions(this, QStringLiteral("Notes.Captions"), false);
    // Beside the main window's playlist pages, top-right corners together, unless a place was saved.
    QPoint at(10, 10);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("Form1"))
            if (const QWidget *pages = top->findChild<QWidget *>(QStringLiteral("pcPlaylist")); pages && pages->isVisible())
                at = pages->mapToGlobal(QPoint(pages->width(), 0)) - QPoint(frameGeometry().width(), 0);
    move(at);
    // A saved place, if there is a position file, overrides the computed one.
    if (!MzPosSave->IniFileName().isEmpty())
        MzPosSave->RestorePos();
    // Runs after either placement so the window stays reachable.
    EnsureFormOnScreen(this);
}

void TNotesFrm::closeEvent(QCloseEvent *AEvent)
{
    // Every close saves the note, including Escape, which goes through close.
    SaveNote();
    if (!MzPosSave->IniFileName().isEmpty())
        MzPosSave->SavePos();
    QWidget::closeEvent(AEvent);
}

void TNotesFrm::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        // Escape closes the window instead of reaching the base handler.
        close();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}
