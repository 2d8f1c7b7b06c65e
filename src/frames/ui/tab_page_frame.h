#pragma once

// A work-zone tab's frame on its page: placed to fill the page, and found again by its class.

#include <QLayout>
#include <QWidget>

// AFrame fills APage (inside AMargin pixels on each side) and is shown.
void PlaceOnTabPage(QWidget *APage, QWidget *AFrame, int AMargin);

// The page's first frame of class T; nullptr when it holds none.
template <class T>
T *TabPageFrame(QWidget *APage)
{
    if (!APage)
        return nullptr;
    return APage->findChild<T *>(QString(), Qt::FindDirectChildrenOnly);
}
