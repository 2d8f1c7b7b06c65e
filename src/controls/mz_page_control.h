#pragma once

#include <QFrame>
#include <QList>
#include <QTabWidget>

// One page of a tab-less page host.
class TMyTabSheet2 : public QFrame
{
    Q_OBJECT
public:
    explicit TMyTabSheet2(QWidget *parent = nullptr);
};

// A tab-less host that keeps its pages in order and shows one of them; the tab bar that drives it is a
// separate control kept in step by index.
class TMzPageControl2 : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetPageIndex)
    Q_PROPERTY(int PageCount READ PageCount)
public:
    explicit TMzPageControl2(QWidget *parent = nullptr);
    ~TMzPageControl2() override;

    TMyTabSheet2 *AddTab();
    // Returns false (and changes nothing) for an index outside the pages. The selection is left as it
    // was: the caller selects a page next.
    bool DeleteTab(int i);
    // Moves a page to another position; the shown page stays shown. False for an index outside the pages.
    bool MovePage(int AFrom, int ATo);
    TMyTabSheet2 *GetPage(int index) const;
    int PageCount() const { return int(FPages.size()); }

    TMyTabSheet2 *ActivePage() const { return FActivePage; }
    void setActivePage(TMyTabSheet2 *page);
    int ActivePageIndex() const { return FActivePageIndex; }
    void SetPageIndex(int idx);

Q_SIGNALS:
    void OnChange();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TMyTabSheet2 *FActivePage = nullptr;
    int FActivePageIndex = 0;
    QList<TMyTabSheet2 *> FPages;
};

// A page switcher driven by other controls: its tabs are hidden once loaded, and page changes made by
// code notify like a user's click would.
class TMzPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TMzPageControl(QWidget *parent = nullptr);

    void SetPageIndex(int i);
    // After the form has added its pages: hides the tabs and selects the first page.
    void Loaded();

Q_SIGNALS:
    void OnChange();
};
