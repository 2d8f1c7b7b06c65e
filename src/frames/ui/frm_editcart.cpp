/*
 * Runs the cart editor dialog. It lays out the file field, name, colour panel and volume slider,
 * with prelisten and OK/Cancel buttons. showEvent reloads everything from CartItem on each show.
 * Edits stay in the widgets and in FBack/FText until OkClick writes them all back, so Cancel
 * leaves the cart as it was. Prelisten opens its own stream on a mixer set up for the prelisten
 * slot, and a 100 ms timer updates the elapsed time until playback leaves the play state. done
 * stops any prelisten and stores the colour dialog's custom colours in the profile on every close.
 */
#include "frames/ui/frm_editcart.h"

#include "audio/device/audio_devlists.h"
#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "controls/bar.h"
#include "controls/color_ref.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/cart/cart_items.h"
#include "player/core/output_device.h"
#include "player/core/secondary_env.h"
#include "player/ui/items/special_item_dialogs.h"
#include "player/ui/items/teaser_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kEntries[] = {"Time Announcement", "Text-to-Speech", "Teaser", "Stop cartwall"};
// Output slot given to InitOutputDevice when a prelisten mixer is opened.
constexpr int kPrelistenSlot = 2;

// The colour dialog's custom colours as "ColorA=BBGGRR" lines, one per slot.
void loadCustomColors(const QString &ALines)
{
    // i counts every non-empty line, parsed or not, so a bad line still uses up its slot and the
    // lines after it keep their positions.
    int i = 0;
    for (const QString &l : ALines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Reads the text after the first '=' as hex: "ColorB=FF8000" gives 0xFF8000 for slot 1,
        // while a line without '=' gives an empty section and ok stays false.
        const uint v = l.trimmed().section(QLatin1Char('='), 1).toUInt(&ok, 16);
        // Lines past customCount are parsed but ignored.
        if (ok && i < QColorDialog::customCount())
            QColorDialog::setCustomColor(i, orvanta::toQColor(v));
        ++i;
    }
}

// Inverse of loadCustomColors: slot i is named by the letter 'A'+i, and its value is written as
// uppercase hex padded to six digits, so slot 2 holding 0xFF becomes "ColorC=0000FF".
QString customColorLines()
{
    QStringList lines;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        lines << QStringLiteral("Color%1=%2")
                     .arg(QChar(char16_t(u'A' + i)))
                     .arg(QString::number(orvanta::fromQColor(QColorDialog::customColor(i)), 16)
                              .toUpper()
                              .rightJustified(6, QLatin1Char('0')));
    return lines.join(QLatin1Char('\n')).trimmed();
}

// A label that reports clicks (the colour panel).
class TClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Called only on a left-button release; left unset, the label ignores clicks.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton && OnClick)
            OnClick();
    }
};

} // namespace

// Creates every widget with a fixed object name and connects the signals; nothing is read from
// CartItem here, that happens on each show.
TfrmEditCart::TfrmEditCart(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmEditCart"));
    setWindowTitle(QStringLiteral("Edit Cart"));
    auto *grid = new QGridLayout(this);
    Edit1 = new QComboBox(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Editable so a file name or command can be typed; NoInsert keeps typed text out of the four
    // fixed entries.
    Edit1->setEditable(true);
    Edit1->setInsertPolicy(QComboBox::NoInsert);
    Edit1->setMinimumWidth(320);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The button is three times as wide as its caption's text.
    Button1->setFixedWidth(Button1->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto *panel = new TClickLabel(QStringLiteral("Text"), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setMinimumHeight(28);
    Panel1 = panel;
    pmColor = new QMenu(this);
    pmColor->setObjectName(QStringLiteral("pmColor"));
    connect(pmColor->addAction(QStringLiteral("Text color")), &QAction::triggered, this, [this] { PickColor(true); });
    connect(pmColor->addAction(QStringLiteral("Background color")), &QAction::triggered, this, [this] { PickColor(false); });
    // A click on the colour panel opens the menu at the panel's bottom-left corner; the chosen
    // action decides whether PickColor edits the text or the background colour.
    panel->OnClick = [this] { pmColor->popup(Panel1->mapToGlobal(Panel1->rect().bottomLeft())); };
    tbVol = new TTBar(this);
    tbVol->setObjectName(QStringLiteral("tbVol"));
    tbVol->setOrientation(Qt::Horizontal);
    tbVol->setRange(0, 100);
    // 100 stays the volume when no CartItem is set.
    tbVol->setValue(100);
    pnVolHint = new QLabel(this);
    pnVolHint->setObjectName(QStringLiteral("pnVolHint"));
    pnVolHint->setStyleSheet(QStringLiteral("background: white; color: black; border: 1px solid gray"));
    pnVolHint->setAlignment(Qt::AlignCenter);
    // Shown only while the slider is held down (see sliderPressed/sliderReleased below).
    pnVolHint->hide();
    btPrelisten = new QPushButton(QStringLiteral("Prelisten"), this);
    btPrelisten->setObjectName(QStringLiteral("btPrelisten"));
    lbElapsed = new QLabel(QStringLiteral("00:00"), this);
    lbElapsed->setObjectName(QStringLiteral("lbElapsed"));
    lbElapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Visible only while a prelisten runs.
    lbElapsed->hide();
    Button3 = new QPushButton(QStringLiteral("OK"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    const auto label = [this](const char *ACaption, const char *AName) {
        auto *l = new QLabel(QLatin1String(ACaption), this);
        l->setObjectName(QLatin1String(AName));
        return l;
    };
    grid->addWidget(label("File name", "Label1"), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Button1, 0, 2);
    grid->addWidget(label("Name", "Label2"), 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 2);
    grid->addWidget(label("Color", "Label3"), 2, 0);
    grid->addWidget(Panel1, 2, 1, 1, 2);
    grid->addWidget(label("Volume", "Label4"), 3, 0);
    grid->addWidget(tbVol, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btPrelisten);
    buttons->addWidget(lbElapsed);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 4, 0, 1, 3);

    // Calls Tick ten times a second while a prelisten runs.
    tmrPlayback = new QTimer(this);
    tmrPlayback->setInterval(100);
    connect(tmrPlayback, &QTimer::timeout, this, [this] { Tick(); });
    // activated fires for a choice from the list but not for typing, so Edit1Change runs only for
    // the four entries.
    connect(Edit1, &QComboBox::activated, this, [this](int AIndex) { Edit1Change(AIndex); });
    // Typed text is kept in FField so that a cancelled entry dialog can put it back.
    connect(Edit1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &AText) { FField = AText; });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btPrelisten, &QPushButton::clicked, this, [this] { PrelistenClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // During prelisten the slider changes the playing stream's volume at once; with no player it
    // only changes the value that OK stores.
    connect(tbVol, &QSlider::valueChanged, this, [this](int AValue) {
        if (FPlayer)
            FPlayer->Preamp()->SetByIndex(TPreampValues::Volume, AValue);
    });
    connect(tbVol, &QSlider::sliderPressed, pnVolHint, &QWidget::show);
    connect(tbVol, &QSlider::sliderReleased, pnVolHint, &QWidget::hide);
    connect(tbVol, &QSlider::sliderMoved, this, [this](int AValue) {
        pnVolHint->setText(QString::number(AValue));
        pnVolHint->adjustSize();
        const int w = pnVolHint->width();
        // Keeps the hint's centre inside the slider: with a hint 30 wide and a slider 200 wide, x
        // stays within 15..185. The std::max keeps the upper bound at least w/2 when the slider is
        // narrower than the hint, because std::clamp needs lo <= hi.
        const int x = std::clamp(tbVol->mapFromGlobal(QCursor::pos()).x(), w / 2, std::max(w / 2, tbVol->width() - w / 2));
        // Turns x into dialog coordinates, centres the hint on it and places it just below the
        // slider.
        pnVolHint->move(x + tbVol->x() - (w + 1) / 2 - 1, tbVol->geometry().bottom() + 1);
        pnVolHint->raise();
    });
}

TfrmEditCart::~TfrmEditCart()
{
    // Frees any prelisten stream while the dialog's widgets still exist.
    StopPrelisten();
}

// Runs on every show, so the same dialog can be reused for another cart: captions, list entries
// and fields are all rebuilt.
void TfrmEditCart::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("CartMachine"), false);
    // Cleared first so that repeated shows don't add the four entries again.
    Edit1->clear();
    TMzMemIniFile lang;
    lang.load(GetLangFileName());
    for (int i = 0; i < 4; ++i)
        Edit1->addItem(lang.ReadString(QStringLiteral("CartMachine"), QStringLiteral("Item%1").arg(i),
                                       QLatin1String(kEntries[i])));
    ApplyAuxFont(this);
    if (Profile)
        loadCustomColors(Profile->CartCustomColors);
    // Without a CartItem the fields keep what they held before.
    if (CartItem) {
        SetField(CartItem->FN());
        Edit2->setText(CartItem->Title());
        // The qualified call runs TCartItem's own GetColor, bypassing virtual dispatch to any
        // override.
        SetPanelColors(CartItem->TCartItem::GetColor(), CartItem->FontColor());
        tbVol->setValue(CartItem->Volume());
    }
    // Places the dialog's centre on the middle of CenterControl, in screen coordinates.
    if (CenterControl) {
        const QPoint c = CenterControl->mapToGlobal(QPoint(CenterControl->width() / 2, CenterControl->height() / 2));
        move(c.x() - width() / 2, c.y() - height() / 2);
    }
    QDialog::showEvent(AEvent);
}

// Shows the text with no list entry selected and keeps FField in step, so FField is the fallback
// Edit1Change uses.
void TfrmEditCart::SetField(const QString &AText)
{
    FField = AText;
    Edit1->setCurrentIndex(-1);
    Edit1->setEditText(AText);
}

// Keeps the colours as ints for OkClick and shows them as the panel's background and text colours.
void TfrmEditCart::SetPanelColors(int ABack, int AText)
{
    FBack = ABack;
    FText = AText;
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, orvanta::toQColor(uint(ABack)));
    pal.setColor(QPalette::WindowText, orvanta::toQColor(uint(AText)));
    Panel1->setPalette(pal);
}

// Each of the first three entries opens its own dialog that writes the cart's item text into S;
// "stopall" needs no dialog. Any other index, such as -1, returns and leaves the field as it is.
void TfrmEditCart::Edit1Change(int AIndex)
{
    S.clear();
    bool ok = false;
    switch (AIndex) {
    case 0:
        ok = ShowAddSayTimeDialog(S);
        break;
    case 1:
        ok = ShowAddTtsDialog(S, QString());
        break;
    case 2: {
        QString title;
        ok = ShowTeaserDialog(S, title, QString(), QString());
        break;
    }
    case 3:
        S = QStringLiteral("stopall");
        ok = true;
        break;
    default:
        return;
    }
    // A cancelled dialog leaves what the field held, never the entry's caption as a file name.
    const QString text = ok ? S : FField;
    // After the combo box has put the entry's caption into the field itself.
    QTimer::singleShot(0, this, [this, text] { SetField(text); });
}

// AskOpenFile replaces the file dialog when it is set. An empty answer counts as cancel and
// changes nothing; otherwise the name field is overwritten with a title made from the file name.
void TfrmEditCart::Button1Click()
{
    const QString filter = BuildPlayableFileFilter();
    const QString fn = AskOpenFile ? AskOpenFile(filter)
                                   : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (fn.isEmpty())
        return;
    SetField(fn);
    Edit2->setText(GetTitleFromFileName(fn));
}

// Starts from the current colour of the chosen part; a cancel on either path leaves both colours
// unchanged.
void TfrmEditCart::PickColor(bool AText)
{
    int c = AText ? FText : FBack;
    if (AskColor) {
        if (!AskColor(c))
            return;
    } else {
        const QColor q = QColorDialog::getColor(orvanta::toQColor(uint(c)), this);
        if (!q.isValid())
            return;
        c = int(orvanta::fromQColor(q));
    }
    if (AText)
        SetPanelColors(FBack, c);
    else
        SetPanelColors(c, FText);
}

// Works even when nothing plays. It stops the timer, frees the stream and zeroes the mixer handle
// that the next PrelistenClick passes to InitOutputDevice.
void TfrmEditCart::StopPrelisten()
{
    tmrPlayback->stop();
    FPlayer.reset();
    hPlaybackMixer = 0;
    lbElapsed->hide();
}

// Toggles: a second click while a stream exists stops it.
void TfrmEditCart::PrelistenClick()
{
    if (FPlayer) {
        StopPrelisten();
        return;
    }
    // The stream comes from the main player's stream manager; with no main player the click does
    // nothing.
    TPlayback *main = EnvMainPlayer();
    if (!main)
        return;
    InitOutputDevice(hPlaybackMixer, 0, kPrelistenSlot, false);
    // A failed mixer handle is zeroed so that nothing later uses it.
    if (hPlaybackMixer == kFailedMixer) {
        hPlaybackMixer = 0;
        return;
    }
    // Plays the field's current text, which may be typed and not yet confirmed with OK.
    const QString fn = Edit1->currentText();
    FPlayer = main->StreamManager()->NewSimpleStream(fn, hPlaybackMixer, 0);
    TPlaylistEntry entry;
    entry.Filename = fn;
    FPlayer->ScanTrack(entry, Profile && Profile->CPGapKiller);
    // A nonzero error code frees the stream before the message box appears, so nothing keeps
    // playing behind it.
    if (const std::uint32_t code = FPlayer->ErrorCode()) {
        StopPrelisten();
        MyMessageBox(QStringLiteral("Unable to play. Error: %1 (%2)").arg(code).arg(GetAudioErrorText(int(code), false)),
                     QStringLiteral("Error"), orvanta::MB_ICONERROR);
        return;
    }
    FPlayer->Play();
    // The volume comes from the slider and is applied right after Play.
    FPlayer->Preamp()->SetByIndex(TPreampValues::Volume, tbVol->value());
    lbElapsed->show();
    tmrPlayback->start();
    // An immediate Tick shows the time without waiting 100 ms, and ends the prelisten at once if
    // playback is not in the play state.
    Tick();
}

void TfrmEditCart::Tick()
{
    // Any state other than psPlay, such as the stream reaching its end, ends the prelisten and
    // hides the label.
    if (!FPlayer || FPlayer->PlaybackState() != psPlay) {
        StopPrelisten();
        return;
    }
    // s is shown as seconds: 125 gives "02:05", and 3725 switches to the hour form "1:02:05".
    const int s = FPlayer->GetPlaybackPos() / 1000;
    lbElapsed->setText(s >= 3600 ? QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'))
                                 : QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0')));
}

// The only place the cart is written. An empty file name stores length 0; otherwise the length
// comes from GetTrackDuration on that file.
void TfrmEditCart::OkClick()
{
    if (CartItem) {
        const QString fn = Edit1->currentText();
        CartItem->SetFN(fn);
        CartItem->SetTitle(Edit2->text());
        CartItem->SetColor(TColor(FBack));
        CartItem->SetFontColor(TColor(FText));
        CartItem->SetLen(fn.isEmpty() ? 0 : int(GetTrackDuration(fn)));
        CartItem->SetVolume(tbVol->value());
    }
    accept();
}

// OK, Cancel and the close box all pass through here, so the custom colours are saved even when
// the edit is cancelled.
void TfrmEditCart::done(int AResult)
{
    StopPrelisten();
    if (Profile)
        Profile->CartCustomColors = customColorLines();
    QDialog::done(AResult);
}
