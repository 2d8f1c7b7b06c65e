/*
 * Forwards each change of a cart item to the button in FBtn, so the visible cart and any running
 * engine follow the stored item, while items without a button only store. Exchange swaps two items
 * through a copy held in a temporary collection.
 */
#include "player/cart/cart_items.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "core/util/mz_datetime.h"
#include "player/cart/cart_button.h"
#include "player/cart/cart_panel.h"

TCartItem2::TCartItem2(TCollection *Collection) : TCartItem(Collection) {}

TColor TCartItem2::GetColor() const
{
    // A normal button shows the colour SetState copied from the stored one; other states report
    // the stored colour.
    if (FBtn && FBtn->State() == cbsNormal)
        return FBtn->Color;
    return FColor;
}

void TCartItem2::SetColor(TColor Value)
{
    TCartItem::SetColor(Value);
    // An active or disabled button keeps its colour until it returns to normal, which then reads
    // the new stored colour.
    if (FBtn && FBtn->State() == cbsNormal) {
        FBtn->Color = FColor;
        Q_EMIT FBtn->Changed();
    }
}

void TCartItem2::SetFN(const QString &Value)
{
    TCartItem::SetFN(Value);
    if (!FBtn)
        return;
    // An empty name disables the button, and a name given to a disabled button enables it; an
    // active button keeps playing.
    if (Value.isEmpty())
        FBtn->SetState(cbsDisabled);
    else if (FBtn->State() == cbsDisabled)
        FBtn->SetState(cbsNormal);
    FBtn->NotFoundVisible = false;
    Q_EMIT FBtn->Changed();
    if (TCartPanel *p = FBtn->CartPanel(); p && p->OnCartPanelChange)
        p->OnCartPanelChange(p);
}

void TCartItem2::SetFontColor(TColor Value)
{
    TCartItem::SetFontColor(Value);
    if (FBtn)
        FBtn->SetFontColor(Value);
}

void TCartItem2::SetLen(int Value)
{
    TCartItem::SetLen(Value);
    if (FBtn) {
        FBtn->TimeText = FormatTimeTenths(Value);
        Q_EMIT FBtn->Changed();
    }
}

void TCartItem2::SetLoop(bool Value)
{
    TCartItem::SetLoop(Value);
    if (FBtn && FBtn->Player())
        FBtn->Player()->SetLoop(Value);
}

void TCartItem2::SetTitle(const QString &Value)
{
    TCartItem::SetTitle(Value);
    if (FBtn)
        FBtn->SetCaption(Value);
}

void TCartItem2::SetVolume(int Value)
{
    TCartItem::SetVolume(Value);
    if (FBtn && FBtn->Player())
        FBtn->Player()->Preamp()->SetByIndex(TPreampValues::Volume, Value);
}

void TCartItem2::Exchange(TCartItem2 &AOther)
{
    // The copy lives in a temporary collection with no button, so storing into it touches no view,
    // and it goes when tmp does.
    TCartItemsColl2 tmp;
    TCartItem2 *copy = tmp.Add();
    AssignTo(*copy);
    AOther.AssignTo(*this);
    copy->AssignTo(AOther);
}

TCartItemsColl2::TCartItemsColl2(QObject *parent) : TCartItemsColl(&TCartItem2::staticMetaObject, parent) {}
