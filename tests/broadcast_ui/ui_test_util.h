#pragma once

// Message boxes answered by the test, and a count of what they said.

#include "core/util/mz_utils_msgbox.h"

#include <QStringList>

namespace butest {

class TBoxes : public orvanta::IMessageBoxUi
{
public:
    TBoxes() { orvanta::SetMessageBoxUi(this); }
    ~TBoxes() override { orvanta::SetMessageBoxUi(nullptr); }
    int ShowMessageBox(const QString &AText, const QString &ACaption, int AFlags) override
    {
        Texts << AText;
        Captions << ACaption;
        Flags << AFlags;
        return Answer;
    }
    QStringList Texts;
    QStringList Captions;
    QList<int> Flags;
    int Answer = orvanta::IDNO;
};

} // namespace butest
