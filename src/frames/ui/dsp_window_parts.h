#pragma once

// What the equaliser, compressor and AutoAmp windows share: the preset pop-up menu, rows of labelled value
// bars, and the one open window of a kind.

#include "frames/dsp/dsp_presets.h"

#include <QPointer>

#include <functional>
#include <initializer_list>

class QAction;
class QMenu;
class QPushButton;
class QWidget;
class TLBar;
class TPresetManager;

// pmPreset with Load1 ("Load"), Save1 ("Save...") and Delete1 ("Delete"); owned by AParent.
struct TDspPresetMenu {
    QMenu *pmPreset = nullptr;
    QMenu *Load1 = nullptr;
    QAction *Save1 = nullptr;
    QMenu *Delete1 = nullptr;
};
// Also makes AButton pop the menu up below itself.
TDspPresetMenu MakeDspPresetMenu(QWidget *AParent, QPushButton *AButton);

struct TValueBarSpec {
    TLBar **Bar;
    const char *Name;
    const char *Caption;
    float Min, Max;
    int Prec;
    const char *Unit;
};
// One bar per entry, ARowHeight apart from ATop at ALeft, each calling AOnChange when its value changes;
// returns the top below the last row.
int AddValueBars(QWidget *AParent, std::initializer_list<TValueBarSpec> ASpecs, int ALeft, int ATop,
                 int ARowHeight, const std::function<void()> &AOnChange);

// Writes ABlock as the preset AName of AKind in its folder. An unusable name or a failed write is shown
// after AErrorPrefix; the preset menus are refilled either way. On success *ASavedName is the stored name.
bool SaveDspPreset(TDspPresetKind AKind, const QString &AName, const QByteArray &ABlock,
                   const QString &AErrorPrefix, TPresetManager *AMenus, QString *ASavedName = nullptr);

// A push button at a fixed place of a fixed-size window.
QPushButton *AddWindowButton(QWidget *AParent, const char *AName, const QString &AText, int AX, int AY);

// The one open window of a kind: opening another closes it first.
template <class T>
class TSingleWindow
{
public:
    T *Get() const { return FWindow; }
    void Set(T *AWindow)
    {
        Close();
        FWindow = AWindow;
    }
    void Close()
    {
        if (T *w = FWindow) {
            FWindow.clear();
            w->close();
        }
    }
    void Forget(const T *AWindow)
    {
        if (FWindow == AWindow)
            FWindow.clear();
    }

private:
    QPointer<T> FWindow;
};
