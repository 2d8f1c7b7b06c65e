#pragma once

#include <QCheckBox>

#include <functional>

// A check box that asks before a user's toggle: OnBeforeChange may refuse it. Setting the state from code
// does not ask.
class TMzConfirmCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using TBeforeChangeEvent = std::function<void(TMzConfirmCheckBox *Sender, bool &AllowChange)>;
    using QCheckBox::QCheckBox;

    TBeforeChangeEvent OnBeforeChange;

protected:
    void nextCheckState() override;
};
