#pragma once

// Transport button styles: a folder "Style/<name>/" of the data folder with one PNG per button state
// ("play.png", "play_1.png" mouse over, "play_2.png" down and over, "play_3.png" down for check buttons), an
// optional "2x" sub-folder of double-size pictures for high resolutions, and "style.ini" with layout values.
// The loader resolves the folder, loads the pictures into the buttons and places them left-aligned along a
// middle line or centred in a rectangle.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class TMzButton;

class TButtonStyleLoader
{
public:
    // APPI: the resolution to lay out for; 0 takes the main form's.
    explicit TButtonStyleLoader(int APPI = 0);

    // Resolves the folder from the profile's PlaybackButtonStyle (a name that is no plain folder name of
    // "Style/" falls back like a missing one to "Minimal") and reads the style values.
    void Init();
    // Init for a given style name.
    void InitStyle(const QString &AStyleName);
    void LoadImages(const QList<TMzButton *> &Buttons, const QStringList &Names) const;
    // Returns the position after the last button, so a caller can continue with a second group.
    int AlignLeft(int LeftPos, int Middle, const QList<TMzButton *> &Buttons, const QStringList &Names) const;
    void AlignCenter(const QRect &ARect, const QList<TMzButton *> &Buttons, const QStringList &Names, bool ASkipScale,
                     bool ALeftAlign) const;

    // Fixes each button at the style's size; one the style has no picture for keeps its size from ABefore.
    static void KeepSizes(const QList<TMzButton *> &AButtons, const QList<QSize> &ABefore);

    bool ShiftCaption() const { return FShiftCaption; }
    bool CenterAlign() const { return FCenterAlign; }
    int Spacing() const { return FSpacing; }

    QString LDir;
    bool DoubleSizeImg = false;

private:
    int Scale(int AValue) const;

    int FPPI;
    bool FShiftCaption = true;
    int FSpacing = 1;
    int FDefaultSize = -1;
    int FPlaySize = -1;
    bool FCenterAlign = false;
    int FScaleModeBtn = 100;
    int FModeBtnSpacing = 1;
};
