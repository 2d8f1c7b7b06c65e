#include "mainwindow/ui/library_pages.h"

#include "mainwindow/ui/playlist_tag_colors.h"

#include "controls/color_ref.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "library/info/tagger.h"
#include "library/ui/explorer_actions.h"
#include "library/ui/fr_fileexplorer.h"
#include "library/ui/fr_fileexplorertree.h"
#include "library/ui/fr_fileinfo.h"
#include "library/ui/frm_taglist.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "player/core/player_globals.h"

#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvanta {

namespace {

QVBoxLayout *pageLayout(QWidget *APage)
{
    if (!APage->layout()) {
        auto *l = new QVBoxLayout(APage);
        l->setContentsMargins(0, 0, 0, 0);
    }
    return static_cast<QVBoxLayout *>(APage->layout());
}

// The window's look sets the strip's field colour as a property of the strip's host.
class TFieldColorFollower : public QObject
{
public:
    TFieldColorFollower(QWidget *AHost, orvanta::library::TFileInfoFr *AInfo) : QObject(AInfo), FInfo(AInfo)
    {
        AHost->installEventFilter(this);
        Apply(AHost);
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent *>(AEvent)->propertyName() == "FieldColor")
            Apply(AWatched);
        return false;
    }

private:
    void Apply(QObject *AHost)
    {
        const QVariant color = AHost->property("FieldColor");
        if (color.isValid())
            FInfo->SetFieldColor(toQColor(ColorRef(color.toUInt())));
    }
    orvanta::library::TFileInfoFr *FInfo;
};

// The page opens at the folder it showed last; without one (a new profile, a folder since removed) at the
// user's home rather than at a bare file-system root.
QString explorerStartFolder()
{
    const QString last = Profile ? Profile->ExplorerPath : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

template <class TFrame> void applyProfile(TFrame &AFrame)
{
    AFrame.Init();
    if (Profile)
        AFrame.SetFolder(explorerStartFolder());
}

} // namespace

void InstallLibraryPages(TForm1 &AForm)
{
    using namespace orvanta::library;
    auto *info = AForm.LeftPanel->pnFileInfo->findChild<TFileInfoFr *>();
    if (!info) {
        info = new TFileInfoFr(PictureHelperProgram(), AForm.LeftPanel->pnFileInfo);
        pageLayout(AForm.LeftPanel->pnFileInfo)->addWidget(info);
        info->show(); // the strip may already be showing
        new TFieldColorFollower(AForm.LeftPanel->pnFileInfo, info);
        // The window restarts the timer on every selection change of the displayed page.
        QObject::connect(AForm.LeftPanel->tmrUpdateTagInfo, &QTimer::timeout, info, [info] { info->UpdateTagEdit(false, -1); });
        // Any tag list editor (the strip's, the search page's, a rule dialog's) may have changed colours.
        QObject::connect(&TTagListEvents::Instance(), &TTagListEvents::Saved, info, [] { LoadPlaylistTagColors(); });
    }
    LoadPlaylistTagColors();
    info->SetPlaybackControl(PlaybackControl);
    info->Initialize();

    auto *list = AForm.LeftPanel->TabSheet1->findChild<TFileExplorerFr *>();
    auto *tree = AForm.LeftPanel->TabSheet1->findChild<TFileExplorerTreeFr *>();
    if (!list && !tree) {
        QWidget *fr = CreateExplorerFrame(AForm.LeftPanel->TabSheet1, AForm);
        tree = qobject_cast<TFileExplorerTreeFr *>(fr);
        list = qobject_cast<TFileExplorerFr *>(fr);
        // The profile's explorer folder follows the page.
        if (tree)
            QObject::connect(tree->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, tree, [tree] {
                if (Profile)
                    Profile->ExplorerPath = tree->Folder();
            });
        if (list)
            QObject::connect(list, &TFileExplorerFr::FolderChanged, list, [](const QString &AFolder) {
                if (Profile)
                    Profile->ExplorerPath = AFolder;
            });
        pageLayout(AForm.LeftPanel->TabSheet1)->addWidget(fr);
        fr->show();
    }
    if (tree)
        applyProfile(*tree);
    if (list)
        applyProfile(*list);
}

QWidget *CreateExplorerFrame(QWidget *AParent, TForm1 &AForm)
{
    using namespace orvanta::library;
    auto cueBench = [&AForm](const QString &AFile) { AForm.LaunchCueBench(AFile); };
    if (PlayerIni && PlayerIni->UseExplorerTree) {
        auto *tree = new TFileExplorerTreeFr(AParent);
        tree->Actions().OnCueBench = cueBench;
        tree->Init();
        return tree;
    }
    auto *list = new TFileExplorerFr(AParent);
    list->Actions().OnCueBench = cueBench;
    list->Init();
    return list;
}

} // namespace orvanta
