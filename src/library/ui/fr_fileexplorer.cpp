/*
 * A single-folder file explorer page. The constructor builds a folder combo over a list backed by
 * a file system model and wires the shared explorer menu's actions to this page's handlers.
 * Navigation always ends in ShowFolder, which moves the list root, puts the folder into the combo
 * and emits FolderChanged. The actions work on SelectedPath, the current selected item, with ".."
 * mapped to the parent folder. Init must be called after construction to translate captions and
 * set the name filters; until then every file is listed.
 */
#include "library/ui/fr_fileexplorer.h"

#include "controls/color_ref.h"
#include "controls/mz_shell_tree_view.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "library/ui/explorer_actions.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QVBoxLayout>

namespace orvanta::library {

TFileExplorerFr::TFileExplorerFr(QWidget *AParent)
    : QWidget(AParent), FModel(new QFileSystemModel(this)), FActions(new TExplorerActions(this))
{
    setObjectName(QStringLiteral("FileExplorerFr"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    MzPanel1 = new QWidget(this);
    MzPanel1->setObjectName(QStringLiteral("MzPanel1"));
    outer->addWidget(MzPanel1);
    auto *layout = new QVBoxLayout(MzPanel1);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    JamShellCombo1 = new QComboBox(MzPanel1);
    JamShellCombo1->setObjectName(QStringLiteral("JamShellCombo1"));
    // Editable with NoInsert: typed text is not added by the combo itself, ShowFolder adds the
    // folder once it is shown.
    JamShellCombo1->setEditable(true);
    JamShellCombo1->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(JamShellCombo1);
    JamShellList1 = new QListView(MzPanel1);
    JamShellList1->setObjectName(QStringLiteral("JamShellList1"));
    JamShellList1->setFrameShape(QFrame::NoFrame);
    JamShellList1->setSelectionBehavior(QAbstractItemView::SelectRows);
    JamShellList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JamShellList1->setDragEnabled(true);
    JamShellList1->setDragDropMode(QAbstractItemView::DragOnly);
    JamShellList1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list's key events come through eventFilter so Insert can add the selected file.
    JamShellList1->installEventFilter(this);
    layout->addWidget(JamShellList1, 1);

    // System: links that lead nowhere (a loop) are listed as well.
    FModel->setFilter(QDir::AllDirs | QDir::Files | QDir::System | QDir::NoDot);
    // Files that fail the name filters are hidden instead of greyed out.
    FModel->setNameFilterDisables(false);
    FModel->setReadOnly(true);
    // NoDot leaves ".." in the list, which SelectedPath and DoubleClicked turn into the parent of
    // the shown folder.
    FModel->sort(0, Qt::AscendingOrder); // folders first, then names
    JamShellList1->setModel(FModel);

    connect(JamShellList1, &QListView::customContextMenuRequested, this,
            [this](const QPoint &APos) { FActions->Menu()->popup(JamShellList1->viewport()->mapToGlobal(APos)); });
    connect(JamShellList1, &QListView::doubleClicked, this, &TFileExplorerFr::DoubleClicked);
    connect(JamShellCombo1->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { SetFolder(JamShellCombo1->currentText()); });
    connect(JamShellCombo1, &QComboBox::activated, this, [this](int AIndex) { SetFolder(JamShellCombo1->itemText(AIndex)); });
    connect(FActions->Addtoplaylist1, &QAction::triggered, this, [this] { AddToPlaylist(); });
    // The folder is copied first because ShowFolder overwrites FFolder; the root is set to empty
    // and then back to that folder.
    connect(FActions->Refresh1, &QAction::triggered, this, [this] {
        const QString folder = FFolder;
        FModel->setRootPath(QString());
        ShowFolder(folder);
    });
    connect(FActions->Prelisten1, &QAction::triggered, this, [this] {
        const QString path = SelectedPath();
        // Folders and an empty selection are ignored by both Prelisten and Cue Bench.
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            TExplorerActions::Prelisten(path);
    });
    connect(FActions->CueBench1, &QAction::triggered, this, [this] {
        const QString path = SelectedPath();
        if (!path.isEmpty() && !QFileInfo(path).isDir() && FActions->OnCueBench)
            FActions->OnCueBench(path);
    });
    // The page starts on the computer's drives (empty folder).
    ShowFolder(QString());
}

void TFileExplorerFr::Init()
{
    TranslateCaptions(this, QStringLiteral("Form1.MenuItems"), false);
    // Name filters are set here rather than in the constructor, so the list is unfiltered until
    // Init runs.
    FModel->setNameFilters(TExplorerActions::NameFilters());
    UpdateColors();
}

void TFileExplorerFr::UpdateColors()
{
    if (!Profile)
        return;
    // The list and the combo take the profile's list colour as their base; the panel behind them
    // takes the frame colour.
    for (QWidget *w : std::initializer_list<QWidget *>{JamShellList1, JamShellCombo1}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, toQColor(ColorRef(Profile->ListsColor)));
        w->setPalette(p);
    }
    QPalette frame = MzPanel1->palette();
    frame.setColor(QPalette::Window, toQColor(ColorRef(Profile->FrameColor)));
    // Auto-fill is needed for the panel to paint its Window colour at all.
    MzPanel1->setAutoFillBackground(true);
    MzPanel1->setPalette(frame);
}

QString TFileExplorerFr::Folder() const
{
    return FFolder;
}

void TFileExplorerFr::SetFolder(const QString &AFolder)
{
    const QFileInfo info(AFolder);
    // A name that is empty, missing or not a folder falls back to the drives; a real folder is
    // made absolute and cleaned, so "/music/a/../b" becomes "/music/b".
    ShowFolder(!AFolder.isEmpty() && info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString());
}

void TFileExplorerFr::ShowFolder(const QString &AFolder)
{
    FFolder = AFolder;
    JamShellList1->setRootIndex(FModel->setRootPath(AFolder));
    // The combo holds native-separator texts, so duplicates are found by the text that is shown.
    const QString shown = AFolder.isEmpty() ? tr("Computer") : QDir::toNativeSeparators(AFolder);
    if (JamShellCombo1->findText(shown) < 0)
        JamShellCombo1->insertItem(0, shown);
    // FolderChanged is emitted on every call, even when the folder does not change.
    JamShellCombo1->setCurrentIndex(JamShellCombo1->findText(shown));
    Q_EMIT FolderChanged(AFolder);
}

QString TFileExplorerFr::SelectedPath() const
{
    const QModelIndex index = JamShellList1->currentIndex();
    // A current item that is not selected counts as none, so the actions do nothing after the
    // selection is cleared.
    if (!index.isValid() || !JamShellList1->selectionModel()->isSelected(index))
        return QString();
    if (index.data().toString() == QLatin1String(".."))
        return QFileInfo(FFolder).absolutePath();
    return FModel->filePath(index);
}

void TFileExplorerFr::AddToPlaylist()
{
    const QString path = SelectedPath();
    // Only files are added; a folder or ".." is ignored.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    TExplorerActions::AddToPlaylist(path);
}

void TFileExplorerFr::DoubleClicked(const QModelIndex &AIndex)
{
    if (!AIndex.isValid())
        return;
    // A double-click uses AIndex for navigation, but the double-click action below works on the
    // current selection through the menu actions.
    QString path = AIndex.data().toString() == QLatin1String("..") ? QFileInfo(FFolder).absolutePath() : FModel->filePath(AIndex);
    const QFileInfo info(path);
    if (info.isDir()) {
        SetFolder(path);
        return;
    }
    if (TExplorerActions::IsShortcut(path)) {
        // A shortcut opens its folder in the list; a shortcut to anything else does nothing.
        QString target;
        // The shortcut is followed only when it resolves to a folder; a shortcut to a file is not
        // played or added.
        if (ResolveShellLink(path, target) && QFileInfo(target).isDir())
            SetFolder(target);
        return;
    }
    FActions->RunDoubleClickAction();
}

bool TFileExplorerFr::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Insert on the list is consumed; every other event goes on to the default handling.
    if (AWatched == JamShellList1 && FActions->HandleInsertKey(AEvent))
        return true;
    return QWidget::eventFilter(AWatched, AEvent);
}

} // namespace orvanta::library
