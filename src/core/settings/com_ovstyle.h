#pragma once

#include "core/components/classes.h"
#include "core/settings/com_colors.h"
#include "core/settings/com_font.h"

// A named colour and font style of the main window, one file per style in the user's "Style" folder.
class TOVStyle : public TComponent
{
    Q_OBJECT
    Q_CLASSINFO("IdentKeys",
                "PlaylistBg:TColor,PlaylistSelectionColor:TColor,PlayingBackground:TColor,PlayedBackground:TColor,WindowColor:TColor,SplitterColor:TColor,TabsColor:TColor,TabsActivePlaylistColor:TColor,ListsColor:TColor,FrameColor:TColor,PrevTrackColor:TColor,CurTrackColor:TColor,NextTrackColor:TColor")
    Q_PROPERTY(TColor PlaylistBg MEMBER PlaylistBg)
    Q_PROPERTY(TColor PlaylistSelectionColor MEMBER PlaylistSelectionColor)
    Q_PROPERTY(bool SelectionSystem MEMBER SelectionSystem)
    Q_PROPERTY(TFont * MainFont MEMBER MainFont CONSTANT)
    Q_PROPERTY(TFont * PlayingFont MEMBER PlayingFont CONSTANT)
    Q_PROPERTY(TColor PlayingBackground MEMBER PlayingBackground)
    Q_PROPERTY(TFont * PlayedFont MEMBER PlayedFont CONSTANT)
    Q_PROPERTY(TColor PlayedBackground MEMBER PlayedBackground)
    Q_PROPERTY(TColor WindowColor MEMBER WindowColor)
    Q_PROPERTY(TColor SplitterColor MEMBER SplitterColor)
    Q_PROPERTY(TFont * WindowFont MEMBER WindowFont CONSTANT)
    Q_PROPERTY(TFont * AuxFont MEMBER AuxFont CONSTANT)
    Q_PROPERTY(TFont * CountersFont MEMBER CountersFont CONSTANT)
    Q_PROPERTY(TFont * CartWallFont MEMBER CartWallFont CONSTANT)
    Q_PROPERTY(TColor TabsColor MEMBER TabsColor)
    Q_PROPERTY(TColor TabsActivePlaylistColor MEMBER TabsActivePlaylistColor)
    Q_PROPERTY(TColor ListsColor MEMBER ListsColor)
    Q_PROPERTY(TColor FrameColor MEMBER FrameColor)
    Q_PROPERTY(QString PlaybackButtonStyle MEMBER PlaybackButtonStyle)
    Q_PROPERTY(QString WindowStyle MEMBER WindowStyle)
    Q_PROPERTY(TColor PrevTrackColor MEMBER PrevTrackColor)
    Q_PROPERTY(TColor CurTrackColor MEMBER CurTrackColor)
    Q_PROPERTY(TColor NextTrackColor MEMBER NextTrackColor)
    Q_PROPERTY(int TabSize MEMBER TabSize)
    Q_PROPERTY(int IconSetIdx MEMBER IconSetIdx)
    Q_PROPERTY(int PlaylistIconSet MEMBER PlaylistIconSet)
    Q_PROPERTY(int SavedDPI MEMBER SavedDPI)
public:
    Q_INVOKABLE explicit TOVStyle(QObject *parent = nullptr);
    explicit TOVStyle(const QString &AUserDir, QObject *parent = nullptr);

    static QString GetFN(const QString &UsrDir, const QString &Style);

    // Loads the style (restored from its ".bak" when missing, empty or damaged) and rescales the fonts from
    // the resolution they were saved at to the current one. False when nothing could be loaded.
    bool Read(const QString &Style);
    // Records the current resolution and writes the style and its ".bak"; errors go to the error reporter.
    bool Save(const QString &Style);
    // Removes the style file and its ".bak"; failures are ignored.
    void Delete(const QString &Style);

    TColor PlaylistBg = clWhite;
    TColor PlaylistSelectionColor = 0xFFDAAC;
    bool SelectionSystem = true;
    TFont *const MainFont = new TFont(this);
    TFont *const PlayingFont = new TFont(this);
    TColor PlayingBackground = clNone;
    TFont *const PlayedFont = new TFont(this);
    TColor PlayedBackground = clNone;
    TColor WindowColor = 0xE1E1E1;
    TColor SplitterColor = 0xC7C7C7;
    TFont *const WindowFont = new TFont(this);
    TFont *const AuxFont = new TFont(this);
    TFont *const CountersFont = new TFont(this);
    TFont *const CartWallFont = new TFont(this);
    TColor TabsColor = clWhite;
    TColor TabsActivePlaylistColor = clNone;
    TColor ListsColor = clWindow;
    TColor FrameColor = 0x808080;
    QString PlaybackButtonStyle;
    QString WindowStyle;
    TColor PrevTrackColor = 0x97CBFF;
    TColor CurTrackColor = 0xB3FFB1;
    TColor NextTrackColor = 0xC0F5EF;
    int TabSize = 27;
    int IconSetIdx = 0;
    int PlaylistIconSet = 1;
    int SavedDPI = 96;

    QString FUserDir;

private:
    void RescaleFonts();
};
