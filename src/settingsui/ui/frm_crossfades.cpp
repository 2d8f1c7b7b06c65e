/*
 * Builds the crossfade window with two groups of identical controls, one for music and one for a
 * file type picked in a combo box, and moves values between them and a TCrossfadeModel built on
 * the profile's file types. File-type controls call TypeControlChanged, which writes one field
 * through the model at once. Music controls only refresh the enabled states, and done stores the
 * music group in one go. SkipFTUpdate silences write-back while the window fills its own controls,
 * and FProfileGone stops all writes once the profile is destroyed. ShowCrossfades keeps a single
 * instance in gCrossfadesWindow.
 */
#include "settingsui/ui/frm_crossfades.h"

#include "controls/color_ref.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_font.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/settings/help_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>


namespace {

// The QPointer becomes null when the window deletes itself on close (WA_DeleteOnClose), so
// ShowCrossfades then builds a new one.
QPointer<TCrossfadeFrm> gCrossfadesWindow;

// Number boxes share one decimal and a 0.1 step. Each caller sets the range: 0 to 60 for the
// second fields and -90 to 100 for the threshold.
QDoubleSpinBox *crossfadeNumberBox(QWidget *AParent, const QString &AName, double AMin, double AMax)
{
    auto *b = new QDoubleSpinBox(AParent);
    b->setObjectName(AName);
    b->setDecimals(1);
    b->setRange(AMin, AMax);
    b->setSingleStep(0.1);
    return b;
}

} // namespace

TCrossfadeFrm::TCrossfadeFrm(TProfile &AProfile, QWidget *AParent)
    : QDialog(AParent)
    , FProfile(AProfile)
    , FModel(*AProfile.FileTypes)
{
    setObjectName(QStringLiteral("CrossfadeFrm"));
    setWindowTitle(QStringLiteral("Crossfades"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    gbMusic = new QGroupBox(QStringLiteral(" Music "), this);
    gbMusic->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(gbMusic);
    Music = MakeGroup(gbMusic, QStringLiteral("mus"), true);

    gbTypes = new QGroupBox(QStringLiteral("File types"), this);
    gbTypes->setObjectName(QStringLiteral("GroupBox2"));
    outer->addWidget(gbTypes);
    // This MakeGroup call also creates cbFileType and btnEditTypes, which the connect and
    // RebuildTypes below use, so it must come before them.
    Types = MakeGroup(gbTypes, QStringLiteral("jin"), false);

    auto *buttons = new QHBoxLayout;
    auto *help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this,
            [] { ShowHtmlHelp(orvanta::HelpTopicFile(GetHelpFileName(), QStringLiteral("::/crossfades.htm"))); });
    btnFading = new QPushButton(QStringLiteral("Fading settings..."), this);
    btnFading->setObjectName(QStringLiteral("btnFading"));
    btnFading->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    buttons->addWidget(help);
    buttons->addWidget(btnFading);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    outer->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // OpenSettings may be unset, so both settings buttons check it before calling; (2, 1) and (1,
    // 0) are the category and child page passed to it.
    connect(btnFading, &QPushButton::clicked, this, [this] {
        if (OpenSettings)
            OpenSettings(2, 1);
    });
    connect(btnEditTypes, &QPushButton::clicked, this, [this] {
        if (OpenSettings)
            OpenSettings(1, 0);
        // After the file types were edited, names and colours are rebuilt and the first type is
        // loaded again.
        RebuildTypes();
    });

    // Another profile loaded: the window has nothing left to edit.
    connect(&AProfile, &QObject::destroyed, this, [this] {
        // FProfileGone is set before close because close reaches done, which would otherwise store
        // the music values through the model of a destroyed profile.
        FProfileGone = true;
        close();
    });

    // Showing: the lists and both groups.
    ApplyAuxFont(this);
    // RebuildTypes loads the first listed type into the Types group. Music is loaded separately
    // from kMusicType, and UpdateEnabled then covers both groups.
    RebuildTypes();
    SetGroupValues(Music, FModel.Load(orvanta::TCrossfadeModel::kMusicType));
    UpdateEnabled();
}

TCrossfadeFrm::TGroup TCrossfadeFrm::MakeGroup(QGroupBox *ABox, const QString &APrefix, bool AMusic)
{
    // Value-initialised so every pointer starts as null.
    TGroup g{};
    auto *grid = new QGridLayout(ABox);
    int row = 0;
    // Only the file-type group has the type combo and the edit button in its first row, so its
    // value rows begin one row lower.
    if (!AMusic) {
        cbFileType = new QComboBox(ABox);
        cbFileType->setObjectName(QStringLiteral("cbFileType"));
        cbFileType->setMaxVisibleItems(10);
        grid->addWidget(cbFileType, row, 0, 1, 2);
        btnEditTypes = new QPushButton(QStringLiteral("File types..."), ABox);
        btnEditTypes->setObjectName(QStringLiteral("btnEditTypes"));
        btnEditTypes->setAutoDefault(false);
        grid->addWidget(btnEditTypes, row, 2, 1, 2);
        ++row;
        // Picking another type reloads the group from the model; LoadSelectedType itself returns
        // while SkipFTUpdate is set.
        connect(cbFileType, &QComboBox::currentIndexChanged, this, [this] { LoadSelectedType(); });
    }
    const auto check = [&](const QString &AName, const QString &ACaption) {
        auto *c = new QCheckBox(ACaption, ABox);
        c->setObjectName(AName);
        return c;
    };
    const auto sec = [&](const QString &AName) {
        auto *l = new QLabel(QStringLiteral("sec"), ABox);
        l->setObjectName(AName);
        return l;
    };
    // The prefix only builds the unit labels' object names, so "mus" gives musMixSec and "jin"
    // gives jinMixSec. The check and number boxes get fixed names per group.
    const QString p = APrefix;
    g.IsMix = check(AMusic ? QStringLiteral("cbmusmix") : QStringLiteral("cbjinmix"), QStringLiteral("Mix point"));
    g.Mix = crossfadeNumberBox(ABox, AMusic ? QStringLiteral("musmix") : QStringLiteral("jinmix"), 0, 60);
    g.MixSec = sec(p + QStringLiteral("MixSec"));
    g.IsFadeOut = check(AMusic ? QStringLiteral("cbmusfade") : QStringLiteral("cbjinfade"), QStringLiteral("Fade-out point"));
    g.FadeOut = crossfadeNumberBox(ABox, AMusic ? QStringLiteral("musfade") : QStringLiteral("jinfade"), 0, 60);
    g.FadeOutSec = sec(p + QStringLiteral("FadeSec"));
    g.IsFadeIn = check(AMusic ? QStringLiteral("cbmusfadein") : QStringLiteral("cbjinfadein"), QStringLiteral("Fade-in point"));
    g.FadeIn = crossfadeNumberBox(ABox, AMusic ? QStringLiteral("musin") : QStringLiteral("jinfadein"), 0, 60);
    g.FadeInSec = sec(p + QStringLiteral("FadeInSec"));
    g.Detect = check(AMusic ? QStringLiteral("chDetectMix") : QStringLiteral("chFTDetectMix"), QStringLiteral("Trigger mix at"));
    g.Threshold = crossfadeNumberBox(ABox, AMusic ? QStringLiteral("uMixThreshold") : QStringLiteral("uFTMixThreshold"), -90, 100);
    g.Db = new QLabel(QStringLiteral("dB"), ABox);
    g.Db->setObjectName(p + QStringLiteral("Db"));
    g.FadeOutOnMix = check(AMusic ? QStringLiteral("chFadeOutOnMix") : QStringLiteral("chFTFadeOutOnMix"),
                           QStringLiteral("Start fading out on mix"));
    // Each of the four rows places a check box, its number box and its unit label in columns 0 to
    // 2; column 3 takes the spare width.
    const std::initializer_list<std::tuple<QCheckBox *, QDoubleSpinBox *, QLabel *>> lines{
        {g.IsMix, g.Mix, g.MixSec}, {g.IsFadeOut, g.FadeOut, g.FadeOutSec}, {g.IsFadeIn, g.FadeIn, g.FadeInSec},
        {g.Detect, g.Threshold, g.Db}};
    for (const auto &[c, n, l] : lines) {
        grid->addWidget(c, row, 0);
        grid->addWidget(n, row, 1);
        grid->addWidget(l, row, 2);
        ++row;
    }
    grid->addWidget(g.FadeOutOnMix, row++, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    if (!AMusic) {
        // The override row exists only in the file-type group and sits on the row after
        // FadeOutOnMix.
        chFileTypeOverrideMix = check(QStringLiteral("chFileTypeOverrideMix"), QStringLiteral("Override mix with the previous track"));
        flOverrideMix = crossfadeNumberBox(ABox, QStringLiteral("flOverrideMix"), 0, 60);
        OverrideSec = sec(QStringLiteral("OverrideSec"));
        grid->addWidget(chFileTypeOverrideMix, row, 0);
        grid->addWidget(flOverrideMix, row, 1);
        grid->addWidget(OverrideSec, row, 2);
        // A file-type control writes its own field at once.
        const std::initializer_list<std::pair<QCheckBox *, orvanta::TCrossfadeField>> checks{
            {g.IsMix, orvanta::TCrossfadeField::IsMix}, {g.IsFadeOut, orvanta::TCrossfadeField::IsFadeOut},
            {chFileTypeOverrideMix, orvanta::TCrossfadeField::DoNotMix}, {g.IsFadeIn, orvanta::TCrossfadeField::IsFadeIn},
            {g.Detect, orvanta::TCrossfadeField::MixPointDetect}, {g.FadeOutOnMix, orvanta::TCrossfadeField::StartFadeoutOnMix}};
        // Check boxes send 1 or 0 through the same double-valued path as the number boxes, so one
        // TypeControlChanged serves every field; the override check box writes the DoNotMix field.
        for (const auto &[c, field] : checks)
            connect(c, &QCheckBox::toggled, this, [this, f = field](bool AOn) { TypeControlChanged(f, AOn ? 1 : 0); });
        const std::initializer_list<std::pair<QDoubleSpinBox *, orvanta::TCrossfadeField>> numbers{
            {g.Mix, orvanta::TCrossfadeField::Mix}, {g.FadeOut, orvanta::TCrossfadeField::FadeOut}, {g.FadeIn, orvanta::TCrossfadeField::FadeIn},
            {flOverrideMix, orvanta::TCrossfadeField::OverrideMix}, {g.Threshold, orvanta::TCrossfadeField::ThresholdDb}};
        for (const auto &[n, field] : numbers)
            connect(n, &QDoubleSpinBox::valueChanged, this, [this, f = field](double AValue) { TypeControlChanged(f, AValue); });
    } else {
        // Music controls write nothing here; done reads their values when the window closes.
        for (QCheckBox *c : {g.IsMix, g.IsFadeOut, g.IsFadeIn, g.Detect, g.FadeOutOnMix})
            connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    }
    return g;
}

int TCrossfadeFrm::SelectedType() const
{
    // Combo row i maps to file type i + kFirstListedType. An empty combo (index -1) gives -1,
    // which callers treat as no type selected.
    return cbFileType->currentIndex() < 0 ? -1 : cbFileType->currentIndex() + orvanta::TCrossfadeModel::kFirstListedType;
}

void TCrossfadeFrm::RebuildTypes()
{
    // Clearing and filling the combo changes its current index and fires currentIndexChanged;
    // SkipFTUpdate makes LoadSelectedType ignore those signals.
    SkipFTUpdate = true;
    cbFileType->clear();
    const QColor listBg = orvanta::toQColor(orvanta::ColorRef(FProfile.PlaylistBg));
    const QStringList names = FModel.ListedNames();
    for (int i = 0; i < names.size(); ++i) {
        const TPlFileType *t = FProfile.FileTypes->Items(i + orvanta::TCrossfadeModel::kFirstListedType);
        cbFileType->addItem(names.at(i));
        // A back colour of clNone falls back to the playlist background, and a text colour of
        // clNone falls back to the main font's colour.
        const QColor bg = t->BackColor == clNone ? listBg : orvanta::toQColor(orvanta::ColorRef(t->BackColor));
        const QColor fg = orvanta::toQColor(orvanta::ColorRef(t->Color == clNone ? FProfile.MainFont->Color : t->Color));
        cbFileType->setItemData(i, bg, Qt::BackgroundRole);
        cbFileType->setItemData(i, fg, Qt::ForegroundRole);
    }
    // The Base colour is set as well, so the list area around the items uses the playlist
    // background.
    QPalette pal = cbFileType->palette();
    pal.setColor(QPalette::Base, listBg);
    cbFileType->setPalette(pal);
    SkipFTUpdate = false;
    // Setting an index that is already 0 emits nothing, so the explicit LoadSelectedType below
    // loads the first type in every case.
    if (cbFileType->count() > 0)
        cbFileType->setCurrentIndex(0);
    LoadSelectedType();
}

void TCrossfadeFrm::LoadSelectedType()
{
    if (SkipFTUpdate || SelectedType() < 0)
        return;
    // Filling the controls fires toggled and valueChanged. With SkipFTUpdate set,
    // TypeControlChanged writes none of the loaded values back, and UpdateEnabled runs once
    // afterwards.
    SkipFTUpdate = true;
    const orvanta::TCrossfadeValues v = FModel.Load(SelectedType());
    SetGroupValues(Types, v);
    chFileTypeOverrideMix->setChecked(v.DoNotMix);
    flOverrideMix->setValue(v.OverrideMix);
    SkipFTUpdate = false;
    UpdateEnabled();
}

orvanta::TCrossfadeValues TCrossfadeFrm::GroupValues(const TGroup &AGroup) const
{
    orvanta::TCrossfadeValues v;
    v.IsMix = AGroup.IsMix->isChecked();
    v.Mix = AGroup.Mix->value();
    v.IsFadeOut = AGroup.IsFadeOut->isChecked();
    v.FadeOut = AGroup.FadeOut->value();
    v.IsFadeIn = AGroup.IsFadeIn->isChecked();
    v.FadeIn = AGroup.FadeIn->value();
    v.MixPointDetect = AGroup.Detect->isChecked();
    v.ThresholdDb = AGroup.Threshold->value();
    v.StartFadeoutOnMix = AGroup.FadeOutOnMix->isChecked();
    // Compared by address: only the Types group carries the override fields, so for Music they
    // keep the TCrossfadeValues defaults.
    if (&AGroup == &Types) {
        v.DoNotMix = chFileTypeOverrideMix->isChecked();
        v.OverrideMix = flOverrideMix->value();
    }
    return v;
}

// The override controls are not part of TGroup; LoadSelectedType sets them itself.
void TCrossfadeFrm::SetGroupValues(const TGroup &AGroup, const orvanta::TCrossfadeValues &AValues)
{
    AGroup.IsMix->setChecked(AValues.IsMix);
    AGroup.Mix->setValue(AValues.Mix);
    AGroup.IsFadeOut->setChecked(AValues.IsFadeOut);
    AGroup.FadeOut->setValue(AValues.FadeOut);
    AGroup.IsFadeIn->setChecked(AValues.IsFadeIn);
    AGroup.FadeIn->setValue(AValues.FadeIn);
    AGroup.Detect->setChecked(AValues.MixPointDetect);
    AGroup.Threshold->setValue(AValues.ThresholdDb);
    AGroup.FadeOutOnMix->setChecked(AValues.StartFadeoutOnMix);
}

void TCrossfadeFrm::UpdateEnabled()
{
    // Enabled states come from CrossfadeEnabled on each group's current values. Detect follows the
    // mix point, FadeOutOnMix follows the fade-out point, and each unit label follows its box.
    for (const TGroup *g : {&Music, &Types}) {
        const orvanta::TCrossfadeEnabled e = orvanta::CrossfadeEnabled(GroupValues(*g));
        g->Mix->setEnabled(e.Mix);
        g->MixSec->setEnabled(e.Mix);
        g->Detect->setEnabled(e.Mix);
        g->Threshold->setEnabled(e.Threshold);
        g->Db->setEnabled(e.Threshold);
        g->FadeOut->setEnabled(e.FadeOut);
        g->FadeOutSec->setEnabled(e.FadeOut);
        g->FadeOutOnMix->setEnabled(e.FadeOut);
        g->FadeIn->setEnabled(e.FadeIn);
        g->FadeInSec->setEnabled(e.FadeIn);
        if (g == &Types) {
            flOverrideMix->setEnabled(e.OverrideMix);
            OverrideSec->setEnabled(e.OverrideMix);
        }
    }
}

void TCrossfadeFrm::TypeControlChanged(orvanta::TCrossfadeField AField, double AValue)
{
    // Changes are ignored while the window loads values and after the profile is gone. Otherwise
    // the enabled states refresh first and the new value is written for the selected type at once.
    if (SkipFTUpdate || FProfileGone)
        return;
    UpdateEnabled();
    if (SelectedType() >= 0)
        FModel.Write(SelectedType(), AField, AValue);
}

void TCrossfadeFrm::CopyCaptions()
{
    // Both groups read alike, whatever the language file translated.
    gbTypes->setTitle(btnEditTypes->text().remove(QStringLiteral("...")));
    // Runs after TranslateCaptions. For example, btnEditTypes reading "File types..." gives the
    // group title "File types".
    Types.FadeInSec->setText(Types.MixSec->text());
    OverrideSec->setText(Types.MixSec->text());
    Types.IsFadeIn->setText(Music.IsFadeIn->text());
    Types.Detect->setText(Music.Detect->text());
    Types.Db->setText(Music.Db->text());
    Types.FadeOutOnMix->setText(Music.FadeOutOnMix->text());
}

void TCrossfadeFrm::showEvent(QShowEvent *AEvent)
{
    // The number boxes of both groups line up, whatever the (translated) captions.
    int width = 0;
    // Measured on every show, before the base class shows the window, so captions changed by
    // translation are taken into account.
    for (QCheckBox *c : {Music.IsMix, Music.IsFadeOut, Music.IsFadeIn, Music.Detect, Types.IsMix, Types.IsFadeOut,
                         Types.IsFadeIn, Types.Detect, chFileTypeOverrideMix})
        width = std::max(width, c->sizeHint().width());
    for (QGroupBox *g : {gbMusic, gbTypes})
        static_cast<QGridLayout *>(g->layout())->setColumnMinimumWidth(0, width);
    QDialog::showEvent(AEvent);
}

void TCrossfadeFrm::done(int AResult)
{
    // done runs for OK, Esc and closing alike, so the music values are stored on every close,
    // except after the profile was destroyed.
    if (!FProfileGone)
        FModel.StoreMusic(GroupValues(Music));
    QDialog::done(AResult);
}

void ShowCrossfades(QWidget *AParent, const std::function<void(int, int)> &AOpenSettings)
{
    // Profile is null when no profile is loaded, and nothing opens then.
    if (!Profile)
        return;
    // Translation and CopyCaptions run only when the window is created. A reused window keeps its
    // captions but takes the newest AOpenSettings.
    if (!gCrossfadesWindow) {
        gCrossfadesWindow = new TCrossfadeFrm(*Profile, AParent);
        TranslateCaptions(gCrossfadesWindow, QStringLiteral("Form1.Captions"), false);
        gCrossfadesWindow->CopyCaptions();
    }
    gCrossfadesWindow->OpenSettings = AOpenSettings;
    gCrossfadesWindow->show();
    gCrossfadesWindow->raise();
    gCrossfadesWindow->activateWindow();
}

TCrossfadeFrm *OpenCrossfadesWindow()
{
    // Null when no crossfade window exists.
    return gCrossfadesWindow;
}
