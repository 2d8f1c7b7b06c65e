// The playlist view with 20,000 rows and every column shown, offscreen: the paint time per frame while it
// scrolls by rows and by pages, the rebuild after 1,000 rows are pasted in and a sort by title, each as a
// share of a 60 Hz frame (16.7 ms).
#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "frames/playlist/playlist_columns.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_tree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>

namespace {

constexpr int kRows = 20000;
constexpr int kPasted = 1000;
// One frame at 60 Hz, about 16.67 ms.
constexpr double kFrameMs = 1000.0 / 60.0;

// A playlist page that owns its playlist and remembers selection and focus; Pl is mutable because
// Playlist() is const yet returns a writable pointer.
class BenchFrame : public IPlaylistFrame
{
public:
    TPlaylist *Playlist() const override { return &Pl; }
    int FocusedRow() const override { return Focused; }
    QVector<int> SelectedRows() const override { return Selected; }
    // Replaces the whole selection with one row and focuses it.
    void SelectOnly(int ARow) override
    {
        Selected = {ARow};
        Focused = ARow;
    }
    void ScrollIntoView(int) override {}
    void SetCurrentTrack() override {}
    void RunMenuCommand(const QString &) override {}
    void RepaintTree() override {}
    bool SavePlaylist(const QString &) override { return false; }
    int LoadFromPlaylist(const QString &, bool) override { return -1; }

    mutable TPlaylist Pl;
    QVector<int> Selected;
    int Focused = -1;
};

std::unique_ptr<TPlaylistItem> makeItem(int AIndex)
{
    auto it = std::make_unique<TPlaylistItem>();
    it->FN = QStringLiteral("/music/artist %1/track %2.mp3").arg(AIndex % 500).arg(AIndex);
    it->T.Filename = it->FN;
    it->T.Artist = QStringLiteral("Artist %1").arg(AIndex % 500);
    // Since 7919 is prime and does not divide 20000, indices 0 to 19999 get distinct titles in
    // scrambled order, e.g. 1 → 7919, 2 → 15838, 3 → 3757, so the sort has real work; pasted items
    // repeat existing titles.
    it->T.Title = QStringLiteral("Title %1").arg((AIndex * 7919) % kRows);
    it->TrackTitle = it->T.Artist + QStringLiteral(" - ") + it->T.Title;
    it->T.Album = QStringLiteral("Album %1").arg(AIndex % 97);
    it->T.Duration = 120000 + (AIndex * 37) % 180000;
    it->T.Rating = AIndex % 11;
    it->T.PlayCount = AIndex % 40;
    it->T.Intro = 8000;
    it->T.Level = (AIndex % 5) - 2;
    // Items whose index is not a multiple of 3 get two tags; the others have none.
    it->T.TagsList = AIndex % 3 ? QStringLiteral("Morning\tFast") : QString();
    it->T.DateLastPlayed = QStringLiteral("2026-12-01 10:00:00");
    it->Listeners = AIndex % 200;
    it->InfoLoaded = true;
    return it;
}

double median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    // With three rounds this picks the middle value after sorting.
    return AValues[AValues.size() / 2];
}

double share(double AMs)
{
    return AMs / kFrameMs;
}

// Mean ms per frame of ASteps scroll steps, each followed by a full repaint of the list.
double scrollFrames(TPlaylistFr &AView, QAbstractSlider::SliderAction AAction, int ASteps)
{
    QScrollBar *bar = AView.FLV->verticalScrollBar();
    // Each call starts from the top, so row and page scrolling begin from the same place.
    bar->setValue(0);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < ASteps; ++i) {
        bar->triggerAction(AAction);
        // repaint paints at once, so each step's paint falls inside the timed loop.
        AView.FLV->viewport()->repaint();
    }
    // E.g. 400 steps in 800 ms give 2 ms per frame.
    return t.nsecsElapsed() / 1e6 / ASteps;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, since the platform is chosen at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TSystemIni sys;
    TPlayerIni ini;
    TProfileStd prof;
    SystemIni = &sys;
    PlayerIni = &ini;
    Profile = &prof;
    double rows = 0, pages = 0;
    std::vector<double> pastes, sorts;
    int shown = 0, width = 0, height = 0;
    // Three rounds, each on a freshly loaded list (a sort of a sorted list, or one whose items already have
    // undo copies, would hide the first point's cost); the rows are scrolled in the first only.
    for (int round = 0; round < 3; ++round) {
        BenchFrame frame;
        // Items are added inside one update and closed only after the view exists and the change
        // hook is set, so the rebuild reaches the view once, as after a load.
        frame.Pl.BeginUpdate();
        for (int i = 0; i < kRows; ++i)
            frame.Pl.AddItem(makeItem(i));
        TPlaylistFr view(nullptr, frame);
        frame.Pl.OnPlaylistChange = [&view] { view.RefreshView(false); };
        frame.Pl.EndUpdate(false); // as a load does
        view.Init(nullptr);
        // Shows every column, hidden or not by default.
        for (int c = 0; c < orvanta::playlistview::ColumnCount; ++c)
            view.FLV->header()->setSectionHidden(c, false);
        view.SetShowDuplicates(true);
        view.resize(1600, 900);
        view.show();
        // Lets show and layout settle; the first paint is outside any timing.
        QApplication::processEvents();
        view.FLV->viewport()->repaint();

        if (round == 0) {
            // Scroll figures come from the first round only.
            rows = scrollFrames(view, QAbstractSlider::SliderSingleStepAdd, 400);
            pages = scrollFrames(view, QAbstractSlider::SliderPageStepAdd, 200);
        } else {
            // The operator's pause between loading and sorting, which the first round's scrolling gives.
            QElapsedTimer idle;
            idle.start();
            // Turns the event loop for 500 ms so deferred work settles, as the first round's
            // scrolling allows.
            while (idle.elapsed() < 500)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
        }

        QElapsedTimer t;
        t.start();
        frame.Pl.BeginUpdate();
        for (int i = 0; i < kPasted; ++i)
            frame.Pl.InsertItem(makeItem(kRows + i), kRows / 2 + i);
        frame.Pl.EndUpdate(false);
        view.FLV->viewport()->repaint();
        // The paste time covers insertion, the rebuild on EndUpdate and a full repaint.
        pastes.push_back(t.nsecsElapsed() / 1e6);

        // Pending events from the paste are handled before the sort is timed, so they are not
        // charged to it.
        QApplication::processEvents();
        t.restart();
        orvanta::playlistview::SortPlaylist(frame.Pl, orvanta::playlistview::colTrackTitle, 1);
        view.FLV->viewport()->repaint();
        sorts.push_back(t.nsecsElapsed() / 1e6);

        shown = frame.Pl.Count();
        width = view.width();
        height = view.height();
        // The hook captures the view, which is destroyed at the end of this iteration, so it is
        // cleared first.
        frame.Pl.OnPlaylistChange = nullptr;
    }
    const double paste = median(pastes);
    const double sort = median(sorts);
    std::printf("playlist view, %d rows, %d columns shown, %dx%d; paste and sort: medians of 3 fresh lists\n", shown,
                orvanta::playlistview::ColumnCount, width, height);
    std::printf("  scroll by rows:  %7.2f ms per frame = %5.2f frames of 16.7 ms\n", rows, share(rows));
    std::printf("  scroll by pages: %7.2f ms per frame = %5.2f frames of 16.7 ms\n", pages, share(pages));
    std::printf("  paste %d rows:  %7.2f ms (rebuild and repaint) = %5.2f frames of 16.7 ms (target 100 ms)\n",
                kPasted, paste, share(paste));
    std::printf("  sort by title:   %7.2f ms (with its undo point) = %5.2f frames of 16.7 ms (target 100 ms)\n", sort,
                share(sort));
    std::printf("  rounds (paste / sort, ms):");
    for (std::size_t r = 0; r < sorts.size(); ++r)
        std::printf(" %.1f / %.1f", pastes[r], sorts[r]);
    std::printf("\n");
    // Only paste and sort decide the verdict, each against 100 ms; the scroll figures are
    // informational.
    const bool met = paste <= 100.0 && sort <= 100.0;
    std::printf("  %s\n", met ? "targets met" : "TARGET NOT MET");
    Profile = nullptr;
    PlayerIni = nullptr;
    SystemIni = nullptr;
    return met ? 0 : 1;
}
