/*
 * Builds the pieces the DSP windows share: the preset button's pop-up menu, a column of horizontal
 * value bars at fixed pixel places, fixed-size push buttons, and the save step of a DSP preset.
 * Every widget is parented to the given window, so Qt deletes it with that window. The returned
 * structures only hold pointers.
 */
#include "frames/ui/dsp_window_parts.h"

#include "controls/bar.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/ui/items/preset_manager.h"

#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

TDspPresetMenu MakeDspPresetMenu(QWidget *AParent, QPushButton *AButton)
{
    TDspPresetMenu m;
    m.pmPreset = new QMenu(AParent);
    m.pmPreset->setObjectName(QStringLiteral("pmPreset"));
    m.Load1 = m.pmPreset->addMenu(QStringLiteral("Load"));
    m.Load1->setObjectName(QStringLiteral("Load1"));
    m.Save1 = m.pmPreset->addAction(QStringLiteral("Save..."));
    m.Save1->setObjectName(QStringLiteral("Save1"));
    m.Delete1 = m.pmPreset->addMenu(QStringLiteral("Delete"));
    m.Delete1->setObjectName(QStringLiteral("Delete1"));
    QMenu *menu = m.pmPreset;
    // The lambda captures the menu pointer, not the struct, which is returned by value. AParent is
    // the connection's context, so the connection ends when the window goes.
    QObject::connect(AButton, &QPushButton::clicked, AParent, [AButton, menu] { PopupMenuBelowControl(AButton, menu); });
    return m;
}

int AddValueBars(QWidget *AParent, std::initializer_list<TValueBarSpec> ASpecs, int ALeft, int ATop,
                 int ARowHeight, const std::function<void()> &AOnChange)
{
    int y = ATop;
    // Each bar is 220x26 at ALeft, and y grows by ARowHeight per entry. For example, three entries
    // from ATop 10 with rows of 30 sit at 10, 40 and 70, and 100 is returned.
    for (const TValueBarSpec &r : ASpecs) {
        auto *b = new TLBar(AParent);
        b->setObjectName(QLatin1String(r.Name));
        b->setOrientation(Qt::Horizontal);
        b->setPrec(r.Prec);
        b->setMinValue(r.Min);
        b->setMaxValue(r.Max);
        b->setUnit(QLatin1String(r.Unit));
        b->setLabelSpacing(6);
        b->setGeometry(ALeft, y, 220, 26);
        b->setCaption(QLatin1String(r.Caption));
        b->Loaded();
        // Every bar calls the same AOnChange with AParent as context. The bar is then written back
        // through the spec's pointer, so the caller's field holds it.
        QObject::connect(b, &TLBar::OnValueChange, AParent, AOnChange);
        *r.Bar = b;
        y += ARowHeight;
    }
    return y;
}

QPushButton *AddWindowButton(QWidget *AParent, const char *AName, const QString &AText, int AX, int AY)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(QLatin1String(AName));
    // Auto-default is off, so the button does not become a dialog's default button when it gets
    // focus.
    b->setAutoDefault(false);
    b->setGeometry(AX, AY, 80, 28);
    return b;
}

bool SaveDspPreset(TDspPresetKind AKind, const QString &AName, const QByteArray &ABlock,
                   const QString &AErrorPrefix, TPresetManager *AMenus, QString *ASavedName)
{
    const QString file = DspPresetFileName(DspPresetsFolder(AKind), AName, DspPresetFormat(AKind).Ext);
    // err is filled in advance with the bad-name message. An empty file name skips WriteDspPreset,
    // so that message is what the user sees. Otherwise err is handed to the write for its own
    // reason.
    QString err = QStringLiteral("the name \"%1\" cannot name a preset.").arg(AName);
    const bool ok = !file.isEmpty() && WriteDspPreset(AKind, file, ABlock, &err);
    if (ok && ASavedName)
        *ASavedName = QFileInfo(file).completeBaseName();
    if (!ok)
        MyMessageBox(AErrorPrefix + err, QStringLiteral("Error"), orvanta::MB_ICONERROR);
    if (AMenus)
        AMenus->UpdateMenus();
    return ok;
}
