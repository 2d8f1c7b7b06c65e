/*
 * Builds the left panel's search page in the Search tab once, and on every call applies the
 * profile's row height, column layout and last search to it. Two handlers write back: each search
 * stores field, sort direction, library and folder, and each column move or resize stores the
 * column layout. The kLoadingColumns property blocks that column save while a stored layout is
 * being loaded. The cue bench completion is posted to the window as a notice only while the window
 * still exists.
 */
#include "mainwindow/ui/search_page_install.h"

#include "core/settings/com_lists.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_notice.h"
#include "core/ui/com_settings_ui.h"
#include "core/ui/com_translate.h"
#include "library/ui/fr_search.h"
#include "library/ui/search_list_view.h"
#include "mainwindow/look/look_sizes.h"
#include "services/mainwindow/cue_bench.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr char kLoadingColumns[] = "orvantaLoadingColumns";

} // namespace

TSearchFr *InstallMainSearchPage(TForm1 &AForm)
{
    QWidget *ATab = AForm.LeftPanel->TabSheet2;
    // Only direct children are searched, so a repeat call finds the page made before and skips the
    // setup and connections.
    auto *page = ATab->findChild<TSearchFr *>(QString(), Qt::FindDirectChildrenOnly);
    if (!page) {
        page = new TSearchFr(ATab);
        if (!ATab->layout())
            new QVBoxLayout(ATab);
        ATab->layout()->setContentsMargins(2, 2, 2, 2);
        ATab->layout()->addWidget(page);
        page->Init(false);
        QPointer<QWidget> window(&AForm);
        QObject::connect(page, &TSearchFr::CueBenchDone, page, [window] {
            if (window)
                orvanta::PostNotice(window.data(), orvanta::TCueBenchDone{});
        });
        ATab->setFocusProxy(page->edFindText);
        // The profile keeps what the page last searched, for the next start.
        QObject::connect(page, &TSearchFr::Searched, page, [page] {
            if (!Profile)
                return;
            Profile->LastSearchIndex = page->FieldIdx();
            Profile->LastSearchDirection = page->SearchSortDir();
            Profile->LastSearchBaseId = page->LibraryId();
            Profile->SearchFolder = page->Folder();
        });
        // Not while a stored layout is applied: each of its moves would overwrite the layout being read.
        auto saveColumns = [page] {
            if (Profile && !page->property(kLoadingColumns).toBool())
                SaveTreeColumns(TTreeViewColumns(*page->FLV), *Profile->Col_FindResult);
        };
        QObject::connect(page->FLV->header(), &QHeaderView::sectionMoved, page, saveColumns);
        QObject::connect(page->FLV->header(), &QHeaderView::sectionResized, page, saveColumns);
    }
    if (Profile) {
        // The row height comes from the height of the window font's line and the profile's search
        // item spacing at the window's PPI.
        const int windowText = QFontMetrics(orvanta::toQFont(*Profile->WindowFont)).height();
        TSearchFr::SetItemHeight(
            orvanta::look::RowHeights(windowText, windowText, 0, 0, Profile->SearchItemSpacing, AForm.LookPPI()).Search);
        TTreeViewColumns columns(*page->FLV);
        page->setProperty(kLoadingColumns, true);
        LoadTreeColumns(columns, *Profile->Col_FindResult);
        page->setProperty(kLoadingColumns, false);
        page->SetFieldIdx(Profile->LastSearchIndex);
        page->SetSearchSortDir(Profile->LastSearchDirection);
        // A stored source of -1, or an empty folder, leaves the page's own choice in place.
        if (Profile->LastSearchBaseId != -1)
            page->SetLibraryId(Profile->LastSearchBaseId);
        if (!Profile->SearchFolder.isEmpty())
            page->SetFolder(Profile->SearchFolder);
    }
    return page;
}
