#pragma once

// The window side of one work zone: its tab strip and page host kept in step with its tab records by
// TZoneModel, the page builders of the tab kinds, and the copy of every frame's view state into its tab
// record and back. Main thread only.

#include "frames/zones/zone_model.h"

#include <functional>

class QWidget;
class TCartPanel;
class TCartPanelSet;
class TMzPageControl2;
class TqvSmartTabs;

// Creates the frame of ATab (tab AIndex) on APage by its kind: none for a playlist tab, the cart wall for a
// cart tab, the registered frame (orvanta::RegisterZoneTabKind) for the others; an empty page otherwise.
void BuildZoneTabFrame(QWidget *APage, TPlaylistTab *ATab, int AIndex, bool AFromProfile);

class TZoneView : public IZoneHost
{
public:
    // The strip, the page host and ADialogParent are not owned; ATabs is read afresh for every command.
    TZoneView(TqvSmartTabs *AStrip, TMzPageControl2 *APages, std::function<TPlaylistTabs *()> ATabs,
              QWidget *ADialogParent);

    TZoneModel &Model() { return FModel; }
    TqvSmartTabs *Strip() const { return FStrip; }
    TMzPageControl2 *Pages() const { return FPages; }
    // The frame on page AIndex (its first child widget), nullptr for an empty page or none.
    QWidget *Frame(int AIndex) const;
    TCartPanel *CartPanel(int AIndex) const;

    // The "Additional" window's statistics tabs start with the period their frame chooses.
    bool KeepsStatsPeriod = true;
    // Every frame's view state into its tab record, the cart walls into ASet (may be nullptr).
    void SaveState(TCartPanelSet *ASet);
    void LoadState(const TCartPanelSet *ASet);

    // IZoneHost
    int CaptionCount() const override;
    void ClearCaptions() override;
    void AddCaption(const QString &ACaption) override;
    void DeleteCaption(int AIndex) override;
    void SetCaption(int AIndex, const QString &ACaption) override;
    void RepaintTabs() override;
    int ActedTab() const override;
    int PageCount() const override;
    void ClearPages() override;
    void AddPage(TPlaylistTab *ATab, int AIndex, bool AFromProfile) override;
    void DeletePage(int AIndex) override;
    void MovePage(int AFrom, int ATo) override;
    void ShowPage(int AIndex) override;
    bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue) override;
    int MessageBox(const QString &AText, const QString &ACaption, int AFlags) override;
    bool PickColor(TColor &AColor, QStringList &ACustomColors) override;

private:
    // The registered save or load of tab AIndex's kind, when its state is kept here.
    const std::function<void(QWidget *, TPlaylistTab *)> *stateCopy(int AIndex, bool ASave) const;

    TqvSmartTabs *FStrip;
    TMzPageControl2 *FPages;
    QWidget *FDialogParent;
    TZoneModel FModel;
};
