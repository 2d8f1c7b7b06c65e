/*
 * Loads a transport button style from a folder of the data folder and applies it to buttons.
 * InitStyle must run first: it fixes LDir, the 2x choice and the layout values that LoadImages,
 * AlignLeft and AlignCenter read. Sizes come from style.ini or the pictures and are scaled to the
 * loader's resolution at layout time; KeepSizes then pins the results.
 */
#include "player/ui/style/button_style.h"

#include "controls/mz_button.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_forms.h"
#include "core/util/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include <cmath>

namespace {

// The mode buttons: AlignCenter scales these by ScaleModeBtn and sets them apart by
// ModeBtnSpacing.
bool isModeButton(const QString &AName)
{
    return AName == QLatin1String("break") || AName == QLatin1String("shuffle") || AName == QLatin1String("repeat") ||
           AName == QLatin1String("repeatlist");
}

// A style name is one folder name below "Style/": nothing that climbs out or reaches elsewhere.
bool isPlainFolderName(const QString &AName)
{
    // Rejects empty, "." and "..", either path separator and NUL, so the name stays one level
    // below Style/.
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
           !AName.contains(QLatin1Char('/')) && !AName.contains(QLatin1Char('\\')) && !AName.contains(QChar(0));
}

} // namespace

// A non-positive APPI takes the main form's resolution.
TButtonStyleLoader::TButtonStyleLoader(int APPI) : FPPI(APPI > 0 ? APPI : GetMainFormPPI()) {}

int TButtonStyleLoader::Scale(int AValue) const
{
    return ScaleToDPI(AValue, FPPI);
}

void TButtonStyleLoader::Init()
{
    InitStyle(Profile ? Profile->PlaybackButtonStyle : QString());
}

void TButtonStyleLoader::InitStyle(const QString &AStyleName)
{
    const QString base = DataFolder + QStringLiteral("Style/");
    LDir = base + AStyleName + QLatin1Char('/');
    // A bad name or a folder that does not exist both fall back to "Minimal/".
    if (!isPlainFolderName(AStyleName) || !QFileInfo(LDir).isDir())
        LDir = base + QStringLiteral("Minimal/");
    orvanta::IniFile ini;
    ini.load(LDir + QStringLiteral("style.ini"));
    const QString s = QStringLiteral("Style");
    FSpacing = int(ini.readInt64(s, QStringLiteral("ButtonSpacing"), 1));
    FShiftCaption = ini.readInt64(s, QStringLiteral("ShiftCaption"), 1) != 0;
    // A size of -1 means the picture's own size (see AlignLeft).
    FDefaultSize = int(ini.readInt64(s, QStringLiteral("DefaultSize"), -1));
    FPlaySize = int(ini.readInt64(s, QStringLiteral("PlaySize"), -1));
    FCenterAlign = ini.readInt64(s, QStringLiteral("CenterAlign"), 0) != 0;
    FScaleModeBtn = int(ini.readInt64(s, QStringLiteral("ScaleModeBtn"), 100));
    FModeBtnSpacing = int(ini.readInt64(s, QStringLiteral("ModeBtnSpacing"), 1));
    // Doubles only above 1.5 times 96: 144 gives 288, not above 288, so no; 192 gives 384, so yes.
    // The 2x folder is checked before LDir gets it appended.
    DoubleSizeImg = FPPI * 2 > 96 * 3 && QFileInfo(LDir + QStringLiteral("2x")).isDir();
    if (DoubleSizeImg)
        LDir += QStringLiteral("2x/");
    // The play size follows the default size and may still be -1.
    if (FPlaySize == -1)
        FPlaySize = FDefaultSize;
    // Only the general spacing is scaled here; sizes and the mode gap are scaled where they are
    // laid out.
    FSpacing = Scale(FSpacing);
}

void TButtonStyleLoader::LoadImages(const QList<TMzButton *> &Buttons, const QStringList &Names) const
{
    // False for a missing or unreadable file, leaving APic untouched.
    const auto load = [this](const QString &AFile, QPixmap &APic) {
        const QString fn = LDir + AFile;
        if (!QFileInfo::exists(fn))
            return false;
        QPixmap p(fn);
        if (p.isNull())
            return false;
        // Double-size pictures are drawn at half their pixel size.
        if (DoubleSizeImg)
            p.setDevicePixelRatio(2);
        APic = p;
        return true;
    };
    // Buttons and names pair by index; extras in either list are ignored.
    for (int i = 0; i < Buttons.size() && i < Names.size(); ++i) {
        TMzButton *b = Buttons[i];
        const QString &n = Names[i];
        QPixmap p;
        // A state whose file does not load is not set, so the button keeps its earlier picture for
        // that state.
        if (load(n + QStringLiteral(".png"), p))
            b->setImg_Normal(p);
        if (load(n + QStringLiteral("_1.png"), p))
            b->setImg_Over(p);
        if (load(n + QStringLiteral("_2.png"), p))
            b->setImg_DownAndOver(p);
        // The "_3" picture is only looked for on check buttons.
        if (b->CheckButton() && load(n + QStringLiteral("_3.png"), p))
            b->setImg_Down(p);
        b->update();
    }
}

int TButtonStyleLoader::AlignLeft(int LeftPos, int Middle, const QList<TMzButton *> &Buttons,
                                  const QStringList &Names) const
{
    // k halves the pixel size of 2x pictures: a 64 by 64 picture lays out as 32 by 32 before
    // scaling.
    const int k = DoubleSizeImg ? 2 : 1;
    for (int i = 0; i < Buttons.size() && i < Names.size(); ++i) {
        TMzButton *b = Buttons[i];
        // The button named "play" uses the play size; every other one uses the default size.
        const int s = Names[i] == QLatin1String("play") ? FPlaySize : FDefaultSize;
        int w, h;
        if (s == -1) {
            const QPixmap pic = b->Img_Normal();
            h = Scale(pic.height()) / k;
            w = Scale(pic.width()) / k;
        } else {
            w = h = Scale(s);
        }
        // Centres vertically on Middle: h = 32 and Middle = 20 put the top at 4.
        b->setGeometry(LeftPos, Middle - h / 2, w, h);
        // FSpacing was already scaled by InitStyle.
        LeftPos += w + FSpacing;
    }
    return LeftPos;
}

void TButtonStyleLoader::AlignCenter(const QRect &ARect, const QList<TMzButton *> &Buttons, const QStringList &Names,
                                     bool ASkipScale, bool ALeftAlign) const
{
    const int k = DoubleSizeImg ? 2 : 1;
    const int n = int(std::min(Buttons.size(), Names.size()));
    // With ASkipScale the buttons keep their current sizes.
    if (!ASkipScale)
        for (int i = 0; i < n; ++i) {
            const QPixmap pic = Buttons[i]->Img_Normal();
            int h = Scale(pic.height()) / k;
            int w = Scale(pic.width()) / k;
            if (isModeButton(Names[i])) {
                // ScaleModeBtn is a percentage: a width of 40 at 75 becomes 30.
                w = int(std::nearbyint(double(w) * FScaleModeBtn / 100));
                h = int(std::nearbyint(double(h) * FScaleModeBtn / 100));
            }
            Buttons[i]->resize(w, h);
        }
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += Buttons[i]->width();
    // Centred example: left 0, width 200, buttons summing to 120 start at x = 40.
    int x = ALeftAlign ? ARect.left() : ARect.left() + ARect.width() / 2 - sum / 2;
    const int gap = Scale(FModeBtnSpacing);
    for (int i = 0; i < n; ++i) {
        TMzButton *b = Buttons[i];
        const QString &name = Names[i];
        // The mode gap goes before "repeat"/"repeatlist" and after "break"/"shuffle".
        if (name == QLatin1String("repeat") || name == QLatin1String("repeatlist"))
            x += gap;
        b->move(x, ARect.top() + ARect.height() / 2 - b->height() / 2);
        x += b->width();
        if (name == QLatin1String("break") || name == QLatin1String("shuffle"))
            x += gap;
    }
}

void TButtonStyleLoader::KeepSizes(const QList<TMzButton *> &AButtons, const QList<QSize> &ABefore)
{
    for (int i = 0; i < AButtons.size(); ++i) {
        TMzButton *b = AButtons[i];
        // A button counts as styled with a normal picture and a non-zero size; otherwise it takes
        // ABefore's size at its index, or its own when ABefore is shorter.
        const bool skinned = !b->Img_Normal().isNull() && b->width() > 0 && b->height() > 0;
        b->setFixedSize(skinned ? b->size() : ABefore.value(i, b->size()));
    }
}
