/*
 * Builds the Style settings page. It has a row for choosing, saving and deleting named style
 * files, a column of colour panels, and a column of font samples, row samples and choices. Every
 * control edits the look held by the page's model, not the profile. Each panel registers a click
 * handler, dispatched from the page's event filter, and a show callback. Refresh runs all show
 * callbacks to repaint panels and reset controls from the model, while a flag keeps the change
 * signals this emits from writing back. Load fills the model and lists from the profile, and Write
 * copies the look back.
 */
#include "settingsui/ui/style_page.h"

#include "controls/color_ref.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_ovstyle.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/settings_env.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "settingsui/style/style_files.h"
#include "settingsui/style/style_page_model.h"
#include "settingsui/style/window_styles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

void Warn(const QString &AText, const QString &ACaption)
{
    MyMessageBox(AText, ACaption, orvanta::MB_OK | orvanta::MB_ICONWARNING);
}

void Paint(QLabel *APanel, TColor ABackground, const TFont *AFont = nullptr)
{
    QPalette p = APanel->palette();
    const QColor face = orvanta::toQColor(quint32(ABackground));
    p.setColor(QPalette::Window, face);
    // Colour panels pass no font and show only the background; font and row samples also take the
    // font's face and colour.
    if (AFont) {
        // The text colour comes from colorOrReadable, which is given both the font colour and the
        // background face.
        p.setColor(QPalette::WindowText, orvanta::colorOrReadable(quint32(AFont->Color), face));
        APanel->setFont(orvanta::toQFont(*AFont));
    }
    APanel->setPalette(p);
}

// The widget font back as a settings font; the colour stays.
void StoreFont(const QFont &AFont, TFont &ADest)
{
    ADest.Name = AFont.family();
    // A pixel-sized font is used as is; a point-sized one is converted at the main form's PPI,
    // e.g. 12 pt at 96 PPI gives lround(12*96/72) = 16 pixels.
    const int pixels = AFont.pixelSize() > 0 ? AFont.pixelSize()
                                             : int(std::lround(AFont.pointSizeF() * orvanta::mainFormPPI() / 72.0));
    // Height is stored as negative pixels of at least 1, so a size that works out to zero becomes
    // -1.
    ADest.Height = -std::max(1, pixels);
    // Style flags are rebuilt from the four font properties, so no earlier style bit survives.
    TFont::TFontStyles style;
    style.setFlag(TFont::fsBold, AFont.bold());
    style.setFlag(TFont::fsItalic, AFont.italic());
    style.setFlag(TFont::fsUnderline, AFont.underline());
    style.setFlag(TFont::fsStrikeOut, AFont.strikeOut());
    ADest.Style = style;
}

QComboBox *Choice(const char *AName, const QStringList &AItems)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(AName));
    c->addItems(AItems);
    return c;
}

} // namespace

TStylePage::TStylePage(QWidget *ADialog)
    : FDialog(ADialog)
    , FModel(std::make_unique<TStylePageModel>(DataFolder))
{
    setObjectName(QStringLiteral("TabSheet2"));
    // s is a reference into the model's shown look. The panels and lambdas below keep pointers and
    // references into it, so they see whatever is loaded into that same object.
    TOVStyle &s = FModel->Shown();

    cbStyle = Choice("cbStyle", {});
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("btSaveOVStyle"));
    auto *remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("BitBtn10"));
    auto *files = new QHBoxLayout;
    files->addWidget(new QLabel(QStringLiteral("Style")));
    files->addWidget(cbStyle, 1);
    files->addWidget(save);
    files->addWidget(remove);
    // activated fires only on the operator's choice, not on setCurrentIndex in RefillStyles, so
    // refilling the list never loads a style.
    connect(cbStyle, &QComboBox::activated, this, &TStylePage::LoadStyleClick);
    connect(save, &QPushButton::clicked, this, &TStylePage::SaveClick);
    connect(remove, &QPushButton::clicked, this, &TStylePage::DeleteClick);

    // Colours on the left, fonts, samples and choices on the right.
    auto *colors = new QFormLayout;
    auto *looks = new QFormLayout;
    // add returns the row's label, so a caller can rename it or switch it off later, as the
    // selection row does.
    const auto add = [](QFormLayout *AForm, const QString &ACaption, QWidget *AField, QWidget *AExtra = nullptr) {
        auto *label = new QLabel(ACaption);
        label->setBuddy(AField);
        auto *row = new QHBoxLayout;
        row->addWidget(AField);
        if (AExtra)
            row->addWidget(AExtra);
        row->addStretch(1);
        AForm->addRow(label, row);
        return label;
    };
    // Each Reset button runs its model reset and then refreshes, so every panel shows the reset
    // values.
    const auto reset = [this](const char *AName, const std::function<void()> &AOnClick) {
        auto *b = new QPushButton(QStringLiteral("Reset"));
        b->setObjectName(QString::fromLatin1(AName));
        connect(b, &QPushButton::clicked, this, [this, AOnClick] {
            AOnClick();
            Refresh();
        });
        return b;
    };

    // Playlist background and tabs colour go through model setters instead of a direct write into
    // the look.
    add(colors, QStringLiteral("Playlist background:"),
        ColorPanel("Panel3", &s.PlaylistBg, [this](int AColor) { FModel->SetPlaylistBg(AColor); }));
    add(colors, QStringLiteral("Window color:"), ColorPanel("Panel4", &s.WindowColor));
    add(colors, QStringLiteral("Resize splitter color:"), ColorPanel("pnSplitterColor", &s.SplitterColor));
    add(colors, QStringLiteral("Tabs color:"),
        ColorPanel("Panel8", &s.TabsColor, [this](int AColor) { FModel->SetTabsColor(AColor); }));
    add(colors, QStringLiteral("Active playlist tab"), ColorPanel("pnActivePlaylistTabColor", &s.TabsActivePlaylistColor),
        reset("Button2", [this] { FModel->ResetActiveTab(); }));
    add(colors, QStringLiteral("Controls background:"), ColorPanel("Panel9", &s.ListsColor));
    add(colors, QStringLiteral("Frame color:"), ColorPanel("Panel12", &s.FrameColor));
    QLabel *selection =
        add(colors, QStringLiteral("Selection color"), ColorPanel("pnPlaylistSelectionColor", &s.PlaylistSelectionColor));
    // The refresh callback disables this label and its buddy panel while the system selection
    // style is on.
    selection->setObjectName(QStringLiteral("lbSelectionColor"));
    auto *system = new QCheckBox(QStringLiteral("System selection style"));
    system->setObjectName(QStringLiteral("chStyleSystemSelection"));
    // The checkbox gets a row with an empty label, so it lines up under the colour panels.
    colors->addRow(QString(), system);
    add(colors, QStringLiteral("Previous track"), ColorPanel("Panel11", &s.PrevTrackColor));
    add(colors, QStringLiteral("Current track"), ColorPanel("Panel13", &s.CurTrackColor));
    add(colors, QStringLiteral("Next track"), ColorPanel("Panel14", &s.NextTrackColor));

    add(looks, QStringLiteral("Playlist font:"), FontSample("Panel2", s.MainFont, &s.PlaylistBg));
    add(looks, QStringLiteral("Window font:"), FontSample("Panel5", s.WindowFont, &s.WindowColor));
    add(looks, QStringLiteral("Countdown clock font:"), FontSample("Panel6", s.CountersFont, &s.WindowColor));
    add(looks, QStringLiteral("Secondary windows font:"), FontSample("Panel7", s.AuxFont, &s.WindowColor));
    // Passing false gives the cart wall font dialog no colour button and clears underline and
    // strike-out on OK.
    add(looks, QStringLiteral("Cart wall font"), FontSample("Panel15", s.CartWallFont, &s.WindowColor, false));
    // Row samples open a menu for changing either the font or the background instead of a single
    // dialog.
    add(looks, QStringLiteral("Playing track emphasizing"),
        RowSample("pnTrackPreview", "PopupMenu1", s.PlayingFont, &s.PlayingBackground));
    add(looks, QStringLiteral("Played track emphasizing"),
        RowSample("pnPlayedTrack", "PopupMenu2", s.PlayedFont, &s.PlayedBackground),
        reset("btResetPlayed", [this] { FModel->ResetPlayedFont(); }));
    cbBtnStyle = Choice("cbBtnStyle", {});
    cbBtnStyle->setMinimumWidth(120);
    add(looks, QStringLiteral("Playback control buttons style:"), cbBtnStyle);
    auto *tabSize = new QSpinBox;
    tabSize->setObjectName(QStringLiteral("uTabSize"));
    // Tab size is limited to 0 through 100.
    tabSize->setRange(0, 100);
    add(looks, QStringLiteral("Tab size"), tabSize);
    auto *icons = Choice("cbIconSet", {QStringLiteral("Flat"), QStringLiteral("Color")});
    add(looks, QStringLiteral("Interface icons"), icons);
    auto *playlistIcons = Choice("cbPlaylistIcons", {QStringLiteral("Blue"), QStringLiteral("Solid")});
    add(looks, QStringLiteral("Playlist icons"), playlistIcons);

    auto *columns = new QHBoxLayout;
    columns->addLayout(colors);
    columns->addSpacing(8);
    columns->addLayout(looks);
    columns->addStretch(1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(files);
    v->addLayout(columns);

    // Added after every panel, this show callback runs last in each Refresh. findText returns -1
    // for a button style missing from the list, and that clears the selection.
    FShows << [this, &s, tabSize, system, icons, playlistIcons, selection] {
        cbBtnStyle->setCurrentIndex(cbBtnStyle->findText(s.PlaybackButtonStyle));
        tabSize->setValue(s.TabSize);
        system->setChecked(s.SelectionSystem);
        icons->setCurrentIndex(s.IconSetIdx);
        playlistIcons->setCurrentIndex(s.PlaylistIconSet);
        // The label and its buddy panel are both enabled only while system selection is off.
        for (QWidget *w : {static_cast<QWidget *>(selection), selection->buddy()})
            w->setEnabled(!s.SelectionSystem);
    };
    // The operator's edits go into the page's look; a refresh that shows the look changes nothing.
    const auto edit = [this](const std::function<void()> &AChange) {
        // Refresh sets these controls and so emits the same signals an operator's edit does; the
        // flag check stops those from writing back.
        return [this, AChange] {
            if (!FRefreshing)
                AChange();
        };
    };
    // activated is used here, not currentIndexChanged, so clearing and refilling the button styles
    // in Load cannot overwrite the look's button style.
    connect(cbBtnStyle, &QComboBox::activated, this, edit([this, &s] { s.PlaybackButtonStyle = cbBtnStyle->currentText(); }));
    connect(tabSize, &QSpinBox::valueChanged, this, edit([&s, tabSize] { s.TabSize = tabSize->value(); }));
    // currentIndexChanged also fires when Refresh sets the index, and the edit wrapper then skips
    // the write.
    connect(icons, &QComboBox::currentIndexChanged, this, edit([&s, icons] { s.IconSetIdx = icons->currentIndex(); }));
    connect(playlistIcons, &QComboBox::currentIndexChanged, this,
            edit([&s, playlistIcons] { s.PlaylistIconSet = playlistIcons->currentIndex(); }));
    // Toggling system selection also refreshes, so the selection row is enabled or disabled at
    // once.
    connect(system, &QCheckBox::toggled, this, edit([this, &s, system] {
                s.SelectionSystem = system->isChecked();
                Refresh();
            }));
}

TStylePage::~TStylePage() = default;

QLabel *TStylePage::AddPanel(const char *AName, const QString &AText, const std::function<void(QLabel *)> &AClick,
                             const std::function<void(QLabel *)> &AShow)
{
    // A fixed 60x22 framed label serves as the panel. The page filters its events, so clicks
    // arrive through eventFilter, not a signal.
    auto *panel = new QLabel(AText);
    panel->setObjectName(QString::fromLatin1(AName));
    panel->setAutoFillBackground(true);
    panel->setFrameShape(QFrame::Box);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedSize(60, 22);
    panel->setCursor(Qt::PointingHandCursor);
    panel->installEventFilter(this);
    // The click handler is keyed by the panel, and the show callback is appended, so panels
    // repaint on each Refresh in creation order.
    FClicks.insert(panel, AClick);
    FShows << [panel, AShow] { AShow(panel); };
    return panel;
}

QLabel *TStylePage::ColorPanel(const char *AName, int *AColor, const std::function<void(int)> &ASet)
{
    return AddPanel(
        AName, QString(),
        [this, AColor, ASet](QLabel *) {
            // The picker starts from the current colour; cancelling leaves it unchanged and skips
            // the refresh.
            int color = *AColor;
            if (!PickColor(color))
                return;
            // When a setter is given, it receives the new colour instead of a direct write.
            if (ASet)
                ASet(color);
            else
                *AColor = color;
            Refresh();
        },
        [AColor](QLabel *APanel) { Paint(APanel, *AColor); });
}

QLabel *TStylePage::FontSample(const char *AName, TFont *AFont, const int *ABackground, bool AEffects)
{
    // Clicking opens the font dialog, which refreshes on OK. The background is read through a
    // pointer at each repaint, so a later colour change shows in the sample.
    return AddPanel(
        AName, QStringLiteral("AaBb"), [this, AFont, AEffects](QLabel *) { PickFont(*AFont, AEffects); },
        [AFont, ABackground](QLabel *APanel) { Paint(APanel, *ABackground, AFont); });
}

QLabel *TStylePage::RowSample(const char *AName, const char *AMenu, TFont *AFont, int *ABackground)
{
    // The menu is a child of the page and lives as long as it.
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(AMenu));
    // A click pops the menu up just below the panel's bottom-left corner.
    QLabel *sample = AddPanel(
        AName, QStringLiteral("Track"),
        [menu](QLabel *APanel) { menu->popup(APanel->mapToGlobal(QPoint(0, APanel->height()))); },
        [AFont, ABackground](QLabel *APanel) { Paint(APanel, *ABackground, AFont); });
    connect(menu->addAction(QStringLiteral("Change font...")), &QAction::triggered, this,
            [this, AFont] { PickFont(*AFont, true); });
    connect(menu->addAction(QStringLiteral("Change background color...")), &QAction::triggered, this,
            [this, ABackground] {
                // Only an accepted colour leads to a refresh.
                if (PickColor(*ABackground))
                    Refresh();
            });
    return sample;
}

bool TStylePage::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A click counts on release, and only when the release is still inside the panel, so pressing
    // and dragging off does nothing.
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto *e = static_cast<QMouseEvent *>(AEvent);
        const auto it = FClicks.constFind(AWatched);
        if (it != FClicks.constEnd() && e->button() == Qt::LeftButton &&
            static_cast<QWidget *>(AWatched)->rect().contains(e->position().toPoint())) {
            it.value()(static_cast<QLabel *>(AWatched));
            // A handled click is consumed; other events and unregistered widgets go on to the
            // default handling.
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TStylePage::Refresh()
{
    // The flag stays set for the whole pass, and the show callbacks run in the order they were
    // added.
    FRefreshing = true;
    for (const auto &show : FShows)
        show();
    FRefreshing = false;
}

void TStylePage::RefillStyles(const QString &ASelect)
{
    // Clearing and refilling emits no activated, so no style is loaded. A name not in the list
    // leaves nothing selected.
    cbStyle->clear();
    cbStyle->addItems(FModel->StyleNames());
    cbStyle->setCurrentIndex(cbStyle->findText(ASelect));
}

void TStylePage::Load()
{
    // Without a profile, nothing is loaded and the page keeps what it showed.
    if (!Profile)
        return;
    FModel->LoadProfile(*Profile);
    // The button styles are filled before Refresh, so the refresh callback's findText can match
    // the look's button style.
    RefillStyles(FModel->StyleName);
    cbBtnStyle->clear();
    cbBtnStyle->addItems(FModel->ButtonStyles());
    Refresh();
}

void TStylePage::Write()
{
    // Nothing is written without a profile.
    if (Profile)
        FModel->WriteProfile(*Profile);
}

bool TStylePage::PickColor(int &AColor)
{
    QColor color = orvanta::toQColor(quint32(AColor));
    // Without a profile, the picker starts with no custom colours and none are stored afterwards.
    QStringList custom = Profile ? Profile->CustomColors : QStringList();
    if (!orvanta::PickColorWithCustoms(color, custom, this))
        return false;
    // The custom colours are kept even when the dialog is cancelled later.
    if (Profile)
        Profile->CustomColors = custom;
    // The picked QColor is converted back to the integer form the look stores.
    AColor = TColor(orvanta::fromQColor(color));
    return true;
}

void TStylePage::PickFont(TFont &AFont, bool AEffects)
{
    // A plain dialog hosts the font chooser as an embedded widget without its own buttons, so a
    // colour button can sit beside it.
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("FontDialog1"));
    dlg.setWindowTitle(QStringLiteral("Font"));
    auto *fonts = new QFontDialog(orvanta::toQFont(AFont), &dlg);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // The font colour is edited in a local copy and written back only on OK with effects.
    TColor color = AFont.Color;
    auto *v = new QVBoxLayout(&dlg);
    v->addWidget(fonts);
    if (AEffects) {
        auto *pick = new QPushButton(QStringLiteral("Color..."));
        pick->setObjectName(QStringLiteral("btFontColor"));
        // The colour button changes only the local copy; it counts only if the font dialog is then
        // accepted.
        connect(pick, &QPushButton::clicked, &dlg, [this, &color] { PickColor(color); });
        v->addWidget(pick, 0, Qt::AlignLeft);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    v->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return;
    StoreFont(fonts->currentFont(), AFont);
    // StoreFont leaves Color alone, so without effects the font keeps its colour, while underline
    // and strike-out are cleared even if chosen.
    if (AEffects)
        AFont.Color = color;
    else
        AFont.Style &= ~(TFont::fsUnderline | TFont::fsStrikeOut);
    Refresh();
}

void TStylePage::LoadStyleClick(int AIndex)
{
    // A negative index or a failed load leaves the page as it was.
    if (AIndex < 0 || !FModel->LoadStyle(cbStyle->itemText(AIndex)))
        return;
    // The dialog's theme list follows the loaded style. Its resolved window style is matched
    // case-insensitively, falling back to the system style name when nothing matches.
    if (auto *theme = FDialog->findChild<QComboBox *>(QStringLiteral("cbControlsStyle"))) {
        const int item = theme->findText(ResolveStyleName(FModel->Shown().WindowStyle), Qt::MatchFixedString);
        theme->setCurrentIndex(item >= 0 ? item : theme->findText(kSystemStyleName));
    }
    Refresh();
}

void TStylePage::SaveClick()
{
    QString name = cbStyle->currentText();
    // The current name is offered as the default; cancelling saves nothing.
    if (!MyInputQuery(QStringLiteral("Style name"), QString(), name, FDialog))
        return;
    // The style records the theme chosen in the dialog at the moment it is saved.
    if (auto *theme = FDialog->findChild<QComboBox *>(QStringLiteral("cbControlsStyle")))
        FModel->Shown().WindowStyle = theme->currentText();
    QString error;
    // A failed save with an empty error text shows no warning.
    if (!FModel->Save(name, error)) {
        if (!error.isEmpty())
            Warn(error, QStringLiteral("Style"));
        return;
    }
    // Refilling puts a new name into the list, selected.
    RefillStyles(name);
}

void TStylePage::DeleteClick()
{
    const QString name = cbStyle->currentText();
    // An empty name means nothing is selected, so nothing is deleted.
    if (name.isEmpty())
        return;
    if (IsReservedStyleName(name))
        return Warn(QStringLiteral("This style is reserved and can't be deleted."), QStringLiteral("Delete"));
    if (MyMessageBox(QStringLiteral("Are you sure you want to delete this style?"), QStringLiteral("Delete"),
                     orvanta::MB_YESNO | orvanta::MB_ICONWARNING) != orvanta::IDYES)
        return;
    // The file is deleted before the dialog's OK; an error text from DeleteStyleFile is shown and
    // stops the rest.
    const QString error = DeleteStyleFile(DataFolder, name);
    if (!error.isEmpty())
        return Warn(error, QStringLiteral("Delete"));
    // If the deleted style was the model's current one, its name is cleared so it does not name a
    // deleted file.
    if (FModel->StyleName == name)
        FModel->StyleName.clear();
    // Refilling with an empty name leaves no style selected.
    RefillStyles(QString());
}
