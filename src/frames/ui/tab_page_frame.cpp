#include "frames/ui/tab_page_frame.h"

#include <QVBoxLayout>

// Reparents a frame into a tab page and adds it to the page's layout, creating a vertical one with
// the given margins when none exists.
void PlaceOnTabPage(QWidget *APage, QWidget *AFrame, int AMargin)
{
    AFrame->setParent(APage);
    AFrame->setAutoFillBackground(false);
    QLayout *lay = APage->layout();
    if (!lay) {
        lay = new QVBoxLayout(APage);
        lay->setContentsMargins(AMargin, AMargin, AMargin, AMargin);
    }
    lay->addWidget(AFrame);
    AFrame->show();
}
