/*
 * Gives the settings layer real screen metrics and adapts a QTreeView header to the column-layout
 * interface. InstallSettingsScreenMetrics registers mainScreenMetrics as the provider.
 * TTreeViewColumns forwards each call to the view or its header, and EndUpdate restores the update
 * state that the preceding BeginUpdate saved.
 */
#include "core/ui/com_settings_ui.h"

#include "core/settings/settings_env.h"
#include "core/ui/mz_forms.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace orvanta {

namespace {
ScreenMetrics mainScreenMetrics()
{
    ScreenMetrics m;
    // The resolution comes from the main form's screen, but the size comes from the active
    // window's screen, so on several monitors the two can describe different screens.
    m.ppi = GetMainFormPPI();
    QScreen *screen = nullptr;
    if (QWidget *w = QApplication::activeWindow())
        screen = w->screen();
    // With no active window the primary screen is used; if there is none, the 1920x1080 defaults
    // remain.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The desktop less its panels: what a window may fill.
    if (screen) {
        m.width = screen->availableGeometry().width();
        m.height = screen->availableGeometry().height();
    }
    return m;
}
} // namespace

void InstallSettingsScreenMetrics() { setScreenMetricsProvider(mainScreenMetrics); }

} // namespace orvanta

int TTreeViewColumns::ColumnCount() const { return FView.header()->count(); }

int TTreeViewColumns::ColumnWidth(int column) const { return FView.header()->sectionSize(column); }

int TTreeViewColumns::ColumnPosition(int column) const { return FView.header()->visualIndex(column); }

bool TTreeViewColumns::ColumnVisible(int column) const { return !FView.header()->isSectionHidden(column); }

void TTreeViewColumns::SetColumnWidth(int column, int width) { FView.header()->resizeSection(column, width); }

void TTreeViewColumns::SetColumnPosition(int column, int position)
{
    QHeaderView *h = FView.header();
    // moveSection works on visual indexes, so the logical column is converted first; position is
    // the target visual index.
    h->moveSection(h->visualIndex(column), position);
}

void TTreeViewColumns::SetColumnVisible(int column, bool visible) { FView.header()->setSectionHidden(column, !visible); }

void TTreeViewColumns::SetMainColumn(int column) { FView.setTreePosition(column); }

void TTreeViewColumns::BeginUpdate()
{
    // A view whose updates were already off stays off after EndUpdate.
    FWasEnabled = FView.updatesEnabled();
    FView.setUpdatesEnabled(false);
}

void TTreeViewColumns::EndUpdate() { FView.setUpdatesEnabled(FWasEnabled); }
