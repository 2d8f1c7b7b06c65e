/*
 * Adds AFrame to APage's vertical layout. A page with no such layout gets a margin-free one first,
 * and a null page is ignored.
 */
#include "frames/ui/page_fill.h"

#include <QVBoxLayout>
#include <QWidget>

void FillPage(QWidget *APage, QWidget *AFrame)
{
    if (!APage)
        return;
    auto *layout = qobject_cast<QVBoxLayout *>(APage->layout());
    if (!layout) {
        layout = new QVBoxLayout(APage);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(AFrame);
}
