// The main window's layout from the profile: the clock bar, the transport skin, the logo and its command,
// the panels and splitters, and the work-zone commands.

#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"

#include "controls/mz_button.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/look/look_sizes.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/look_widgets.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "player/ui/style/button_style.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <filesystem>

namespace {

QPixmap builtInLogo()
{
    // A fixed 132 by 73 picture with centred bold white text, used when there is no custom logo.
    QPixmap pic(132, 73);
    pic.fill(QColor(0x2B, 0x4C, 0x7E));
    QPainter p(&pic);
    QFont f = QApplication::font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pic.rect(), Qt::AlignCenter, QStringLiteral("Orvanta"));
    return pic;
}

// Paired by index with the button list of the centred skin in LoadButtonStyles, so both lists must
// keep the same order.
const QStringList centredSkinNames = {QStringLiteral("break"), QStringLiteral("shuffle"), QStringLiteral("prev"),
                                      QStringLiteral("pause"), QStringLiteral("play"),    QStringLiteral("stop"),
                                      QStringLiteral("next"),  QStringLiteral("repeat"),  QStringLiteral("repeatlist")};

} // namespace

QWidget *TForm1::BuildClockBar(QWidget *AParent)
{
    auto *bar = new TColorPanel(AParent);
    bar->setObjectName(QStringLiteral("NowPlayingBar1"));
    // The field and the returned widget are the same panel.
    NowPlayingBar1 = bar;
    return bar;
}

void TForm1::BuildLogo(QBoxLayout *ARow, QWidget *AParent)
{
    // The spacer is kept so that LoadLogo can resize it later.
    FLogoGap = new QSpacerItem(orvanta::look::LogoGap(LookPPI()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ARow->addSpacerItem(FLogoGap);
    Panel12 = new QWidget(AParent);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    auto *box = new QHBoxLayout(Panel12);
    box->setContentsMargins(0, 0, 0, 0);
    imgLogo = new QLabel(Panel12);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setToolTip(QStringLiteral("Right click to change the logo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    box->addWidget(imgLogo);
    // The starting width is for a panel with no picture; LoadLogo sets the real width.
    Panel12->setFixedWidth(orvanta::look::LogoPanelWidth(false, 0, 0, LookPPI()));
    ARow->addWidget(Panel12);
    // Double click or right click: a new logo picture.
    new TEventHook(imgLogo, QEvent::MouseButtonDblClick, [this](QEvent *) { imgLogoDblClick(); });
    // Double click with any button, or a right-button press, opens the logo chooser.
    new TEventHook(imgLogo, QEvent::MouseButtonPress, [this](QEvent *AEvent) {
        if (static_cast<QMouseEvent *>(AEvent)->button() == Qt::RightButton)
            imgLogoDblClick();
    });
}

// The button list and the skin-name list are paired by index, in the skin's order. With AAlignOnly
// the images stay and only sizes and positions are redone. The layout is then rebuilt so that it
// matches the loader's arrangement.
void TForm1::LoadButtonStyles(bool AAlignOnly)
{
    TButtonStyleLoader loader(LookPPI());
    loader.Init();
    Transport->btBreak->setShiftCaption(loader.ShiftCaption());
    // The previous-track button shows only with a centred skin.
    Transport->btPrevTrack->setVisible(loader.CenterAlign());
    const bool centred = loader.CenterAlign();
    QList<TMzButton *> buttons;
    QStringList names;
    if (centred) {
        buttons = {Transport->btBreak, Transport->btShuffle, Transport->btPrevTrack, Transport->SpeedButton3, Transport->SpeedButton2, Transport->SpeedButton4, Transport->SpeedButton8, Transport->btRepeat,
                   Transport->btRepeatList};
        names = centredSkinNames;
    } else {
        buttons = {Transport->SpeedButton2, Transport->SpeedButton8, Transport->SpeedButton3, Transport->SpeedButton4, Transport->btRepeat, Transport->btBreak, Transport->btShuffle, Transport->btRepeatList};
        names = {QStringLiteral("play"),    QStringLiteral("next"),  QStringLiteral("pause"),
                 QStringLiteral("stop"),    QStringLiteral("repeat"), QStringLiteral("break"),
                 QStringLiteral("shuffle"), QStringLiteral("repeatlist")};
    }
    if (!AAlignOnly)
        loader.LoadImages(buttons, names);
    const int margin = ScaleToDPI(9);
    const int groupGap = ScaleToDPI(18);
    QList<QSize> before;
    // Sizes are recorded before the limits are cleared, then handed to KeepSizes after aligning.
    for (TMzButton *b : buttons) {
        before << b->size();
        // The skin decides the size: the previous skin's fixed size goes.
        b->setMinimumSize(0, 0);
        b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (centred) {
        loader.AlignCenter(QRect(margin, 0, QWIDGETSIZE_MAX / 2, FTransport->height()), buttons, names, false, true);
    } else {
        const int middle = FTransport->height() / 2;
        // The first four buttons form the left group. The second group starts groupGap past the x
        // that AlignLeft returns.
        const int x = loader.AlignLeft(margin, middle, buttons.mid(0, 4), names.mid(0, 4));
        loader.AlignLeft(x + groupGap, middle, buttons.mid(4), names.mid(4));
    }
    TButtonStyleLoader::KeepSizes(buttons, before);
    // The panel lays the buttons out in the skin's order: centred, or from the left in two groups.
    auto *box = static_cast<QBoxLayout *>(FTransport->layout());
    // Only the layout items are deleted; takeAt leaves the widgets alive.
    while (QLayoutItem *item = box->takeAt(0))
        delete item;
    box->setContentsMargins(margin, 0, centred ? margin : 0, 0);
    box->setSpacing(loader.Spacing());
    if (centred)
        box->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
        box->addWidget(buttons[i], 0, Qt::AlignVCenter);
        // The layout's own spacing and this spacer together make the gap of groupGap between the
        // two groups.
        if (!centred && i == 3)
            box->addSpacing(groupGap - loader.Spacing());
    }
    if (centred)
        box->addStretch(1);
    else
        box->addWidget(Transport->btPrevTrack);
    if (auto *row = qobject_cast<QBoxLayout *>(Transport->Panel1->layout()))
        row->setStretchFactor(FTransport, centred ? 1 : 0);
    for (IAuxPlayer *aux : orvanta::AuxPlayers())
        aux->LoadButtonStyles(AAlignOnly);
}

void TForm1::LoadLogo()
{
    const int ppi = LookPPI();
    QPixmap pic;
    if (Profile && !Profile->CustomLogoPath.isEmpty()) {
        QImageReader reader(Profile->CustomLogoPath);
        const QImage img = reader.read();
        // An unreadable custom logo is forgotten, so the profile falls back to the built-in one.
        if (img.isNull())
            Profile->CustomLogoPath.clear();
        else
            pic = QPixmap::fromImage(img);
    }
    if (pic.isNull())
        pic = builtInLogo();
    const bool one = !pic.isNull();
    const int width = orvanta::look::LogoPanelWidth(one, pic.width(), pic.height(), ppi);
    // Drawn at the panel's width, keeping the picture's proportions.
    imgLogo->setPixmap(pic.scaled(width, QWIDGETSIZE_MAX, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imgLogo->setProperty("PictureSize", pic.size());
    Panel12->setFixedWidth(width);
    if (FLogoGap) {
        // changeSize alone does not relayout, so the parent layout is invalidated.
        FLogoGap->changeSize(orvanta::look::LogoGap(ppi), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        if (Panel12->parentWidget() && Panel12->parentWidget()->layout())
            Panel12->parentWidget()->layout()->invalidate();
    }
    imgLogo->update();
}

void TForm1::imgLogoDblClick()
{
    // Needs the logo permission and a loaded profile. OpenLogoDialog replaces the standard file
    // dialog when it is set.
    if (!UACHasPerm(ucLogo, true) || !Profile)
        return;
    QString chosen;
    if (OpenLogoDialog) {
        chosen = OpenLogoDialog();
    } else {
        chosen = QFileDialog::getOpenFileName(this, QString(), QString(),
                                              QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.svg)"));
    }
    if (chosen.isEmpty())
        return;
    const QString suffix = QFileInfo(chosen).suffix();
    // The copy keeps the original suffix. For example, a chosen "a.PNG" becomes "logo.PNG" in the
    // data folder.
    const QString target = DataFolder + QStringLiteral("logo") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    QString error;
    if (QImageReader(chosen).read().isNull()) {
        error = QStringLiteral("%1 is not a picture that can be read").arg(chosen);
    } else if (QFileInfo(chosen).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        // Written beside the target and renamed over it, so a failed copy leaves the old logo in place.
        const QString temp = target + QStringLiteral(".tmp");
        QFile::remove(temp);
        std::error_code ec;
        if (!QFile::copy(chosen, temp))
            error = QStringLiteral("Cannot copy %1 to %2").arg(chosen, target);
        else if (std::filesystem::rename(temp.toStdString(), target.toStdString(), ec); ec)
            error = QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromStdString(ec.message()));
        // After a successful rename the temporary file is already gone. This removes only a
        // leftover one.
        QFile::remove(temp);
    }
    if (!error.isEmpty()) {
        MyMessageBox(QStringLiteral("An error occurred while changing logo picture: %1").arg(error),
                     QStringLiteral("Error"), orvanta::MB_ICONERROR);
        return;
    }
    // Reached only without an error, so a failed change keeps the previous path.
    Profile->CustomLogoPath = target;
    LoadLogo();
}

void TForm1::FormResize()
{
    // A minimized window has no sizes worth applying.
    if (isMinimized())
        return;
    AutoPanelSize();
    ConstrainLeftPanel();
}

void TForm1::ConstrainLeftPanel()
{
    // A negative width means the panel needs no change.
    const int w = orvanta::look::ConstrainedLeftPanelWidth(Panel24->width(), centralWidget()->width(), LeftPanel->pnLeft->width());
    if (w < 0)
        return;
    QList<int> sizes = Splitter2->sizes();
    if (sizes.size() >= 2) {
        // The first pane's change goes to the second, so the total stays the same. For example,
        // [300, 700] with w = 250 becomes [250, 750].
        sizes[1] += sizes[0] - w;
        sizes[0] = w;
        Splitter2->setSizes(sizes);
    }
}

void TForm1::miWz1Click(int ATag)
{
    if (!Profile)
        return;
    if (!UACHasPerm(ucMoveUI, true)) {
        // Without permission the click is undone by checking the item for the current zones again.
        // WorkZoneMenuItem counts from 1.
        miWz[orvanta::look::WorkZoneMenuItem(Profile->WorkZones) - 1]->setChecked(true);
        return;
    }
    Profile->WorkZones = ATag;
    ApplyWorkZones(false);
    miWz[orvanta::look::WorkZoneMenuItem(ATag) - 1]->setChecked(true);
}

void TForm1::DZoneClick()
{
    if (!UACHasPerm(ucMoveUI, true)) {
        // Without permission the check box goes back to the profile's value.
        DZone->setChecked(Profile && Profile->WorkZoneD);
        return;
    }
    UpdateAdditionalWZState();
}

void TForm1::UpdateAdditionalWZState()
{
    if (!Profile)
        return;
    // The callback sees the new state before the profile stores it.
    if (OnShowAdditionalZone)
        OnShowAdditionalZone(DZone->isChecked());
    Profile->WorkZoneD = DZone->isChecked();
}

void TForm1::ApplyWorkZones(bool)
{
    // The bool argument is ignored, and the strips are always applied with false.
    if (Profile)
        ZoneStrips->Apply(Profile->WorkZones, Profile->WorkZone2Size, Profile->WorkZone3Size, false);
}

