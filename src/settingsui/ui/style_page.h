#pragma once

// The Style page: named style files (saved and deleted at once, loaded into the page when chosen), the
// colour panels and font samples, the playing and played row samples, button styles, icon sets and the tab
// size. The page edits its own look (settingsui/style/style_page_model.h); the profile changes only at OK.

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class TFont;
class TStylePageModel;

class TStylePage : public QWidget
{
    Q_OBJECT
public:
    // ADialog holds the bound "UI Theme:" list that a loaded style selects and a save reads.
    explicit TStylePage(QWidget *ADialog);
    ~TStylePage() override;

    // The profile's look, when the dialog is shown.
    void Load();
    // OK: what the operator changed goes into the profile.
    void Write();
    const TStylePageModel &Model() const { return *FModel; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // A panel that runs AClick when clicked and AShow when the page is refreshed.
    QLabel *AddPanel(const char *AName, const QString &AText, const std::function<void(QLabel *)> &AClick,
                     const std::function<void(QLabel *)> &AShow);
    QLabel *ColorPanel(const char *AName, int *AColor, const std::function<void(int)> &ASet = {});
    QLabel *FontSample(const char *AName, TFont *AFont, const int *ABackground, bool AEffects = true);
    QLabel *RowSample(const char *AName, const char *AMenu, TFont *AFont, int *ABackground);
    void Refresh();
    void RefillStyles(const QString &ASelect);
    bool PickColor(int &AColor);
    void PickFont(TFont &AFont, bool AEffects);
    void LoadStyleClick(int AIndex);
    void SaveClick();
    void DeleteClick();

    QWidget *FDialog;
    std::unique_ptr<TStylePageModel> FModel;
    QHash<QObject *, std::function<void(QLabel *)>> FClicks;
    QList<std::function<void()>> FShows;
    QComboBox *cbStyle = nullptr;
    QComboBox *cbBtnStyle = nullptr;
    bool FRefreshing = false;
};
