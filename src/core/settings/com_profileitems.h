/*
 * Declares the profile's collection items and the collections that hold them: automatic-intro
 * rules in TAutoJingles, cart buttons in TCartItemsColl, and cart walls in TCartPanelSet, where
 * each wall owns its own TCartItemsColl. Every stored key is a Qt property, so it can be read and
 * written by name through the meta-object. Enum-typed keys use Q_ENUM types, so their values also
 * have names. Cart items send every key through accessors, and the setters are virtual, so a
 * subclass sees each write. Each collection class names its item type with
 * ORVANTA_TYPED_COLLECTION.
 */
#pragma once

#include "core/components/classes.h"
#include "core/settings/com_colors.h"

#include <QStringList>

// One automatic-intro rule: which tracks get an intro (conditions, tags, file types) and where it starts.
class TAutoJingle : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Path MEMBER Path)
    Q_PROPERTY(int Probability MEMBER Probability)
    Q_PROPERTY(bool Condition MEMBER Condition)
    Q_PROPERTY(TAJConditionField CondField MEMBER CondField)
    Q_PROPERTY(TAJConditionRule CondRule MEMBER CondRule)
    Q_PROPERTY(QString CondText MEMBER CondText)
    Q_PROPERTY(bool Condition2 MEMBER Condition2)
    Q_PROPERTY(TAJConditionField CondField2 MEMBER CondField2)
    Q_PROPERTY(TAJConditionRule CondRule2 MEMBER CondRule2)
    Q_PROPERTY(QString CondText2 MEMBER CondText2)
    Q_PROPERTY(bool TagsFilter MEMBER TagsFilter)
    Q_PROPERTY(QString TagsList MEMBER TagsList)
    Q_PROPERTY(int TagsType MEMBER TagsType)
    Q_PROPERTY(bool SkipFileTypes MEMBER SkipFileTypes)
    Q_PROPERTY(TAJPosType PosType MEMBER PosType)
    Q_PROPERTY(int PosValue MEMBER PosValue)
    Q_PROPERTY(TAJPosSpecial PosSpecial MEMBER PosSpecial)
    Q_PROPERTY(bool SkipAfterFileTypes MEMBER SkipAfterFileTypes)
    Q_PROPERTY(QStringList SkipFTList MEMBER SkipFTList)
public:
    enum TAJConditionField { cfArtist, cfGenre, cfComment, cfPath, cfYear, cfBpm, cfRating, cfDuration };
    // Q_ENUM registers the enumerator names with the meta-object, so a property of this type
    // converts to and from its names as well as its numbers.
    Q_ENUM(TAJConditionField)
    enum TAJConditionRule { crStarts, crEnds, crContains, crNotContains, crEquals, crNotEquals, crRange };
    Q_ENUM(TAJConditionRule)
    enum TAJPosType { ptStartAt, ptEndAt };
    Q_ENUM(TAJPosType)
    enum TAJPosSpecial { psNone, psIntro, psFadeIn };
    Q_ENUM(TAJPosSpecial)

    Q_INVOKABLE explicit TAutoJingle(TCollection *Collection = nullptr);

    bool Enabled = true;
    QString Name;
    QString Path;
    int Probability = 100;
    // The two conditions are independent flags, each with its own field, rule and text. Both start
    // off, so a new rule tests no condition until one is switched on.
    bool Condition = false;
    TAJConditionField CondField = cfArtist;
    TAJConditionRule CondRule = crStarts;
    QString CondText;
    bool Condition2 = false;
    TAJConditionField CondField2 = cfArtist;
    TAJConditionRule CondRule2 = crStarts;
    QString CondText2;
    bool TagsFilter = false;
    QString TagsList;
    // A plain int, not one of the registered enums, so any number passes through the property
    // unchecked.
    int TagsType = 0;
    bool SkipFileTypes = false;
    // A new rule starts with ptEndAt, PosValue 0 and psFadeIn.
    TAJPosType PosType = ptEndAt;
    int PosValue = 0;
    TAJPosSpecial PosSpecial = psFadeIn;
    bool SkipAfterFileTypes = false;
    QStringList SkipFTList;
};
using TAJConditionField = TAutoJingle::TAJConditionField;
using TAJConditionRule = TAutoJingle::TAJConditionRule;
using TAJPosType = TAutoJingle::TAJPosType;
using TAJPosSpecial = TAutoJingle::TAJPosSpecial;

class TAutoJingles : public TCollection
{
    Q_OBJECT
public:
    explicit TAutoJingles(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TAutoJingle)
};

// One cart button. Every key goes through a virtual setter (and the colour through a virtual getter) so
// that the cart panel's own item class can follow changes on its button.
class TCartItem : public TCollectionItem
{
    Q_OBJECT
    Q_CLASSINFO("IdentKeys", "Color:TColor,FontColor:TColor")
    Q_CLASSINFO("DefaultedKeys", "Color,FontColor,Len,Loop,Volume")
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QString FN READ FN WRITE SetFN)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Len READ Len WRITE SetLen)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(int Volume READ Volume WRITE SetVolume)
public:
    // Q_INVOKABLE lets a collection built with another item class's meta-object create that
    // subclass in place of TCartItem.
    Q_INVOKABLE explicit TCartItem(TCollection *Collection = nullptr);

    // Copies every key through dest's setters.
    void AssignTo(TCartItem &dest) const;

    // The getters return the stored fields directly. Only Color reads through a virtual getter, so
    // a subclass can override the colour read, while every other read always sees the field.
    TColor FontColor() const { return FFontColor; }
    QString FN() const { return FFN; }
    QString Title() const { return FTitle; }
    int Len() const { return FLen; }
    bool Loop() const { return FLoop; }
    int Volume() const { return FVolume; }

    // The property WRITE entries name these setters, so a write by property name also reaches a
    // subclass override.
    virtual void SetFN(const QString &Value) { FFN = Value; }
    virtual void SetTitle(const QString &Value) { FTitle = Value; }
    virtual void SetLen(int Value) { FLen = Value; }
    virtual void SetColor(TColor Value) { FColor = Value; }
    virtual TColor GetColor() const { return FColor; }
    virtual void SetVolume(int Value) { FVolume = Value; }
    virtual void SetFontColor(TColor Value) { FFontColor = Value; }
    virtual void SetLoop(bool Value) { FLoop = Value; }

protected:
    // Protected so that a subclass's overridden setters and GetColor can store into and read these
    // fields.
    TColor FColor = 0;
    TColor FFontColor = 0;
    QString FFN;
    QString FTitle;
    int FLen = 0;
    bool FLoop = false;
    int FVolume = 100;
};

class TCartItemsColl : public TCollection
{
    Q_OBJECT
public:
    explicit TCartItemsColl(QObject *parent = nullptr);
    // The cart panel's collection creates its own item class.
    TCartItemsColl(const QMetaObject *itemClass, QObject *parent);
    ORVANTA_TYPED_COLLECTION(TCartItem)
};

// One cart wall.
class TCartPanelSetItem : public TCollectionItem
{
    Q_OBJECT
    Q_CLASSINFO("DefaultedKeys", "HotKeyBase,OneAtATime")
    Q_PROPERTY(TCartItemsColl * CartItems MEMBER CartItems CONSTANT)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(int Cols MEMBER Cols)
    Q_PROPERTY(int Rows MEMBER Rows)
    Q_PROPERTY(int HotKeyBase MEMBER HotKeyBase)
    Q_PROPERTY(bool OneAtATime MEMBER OneAtATime)
public:
    Q_INVOKABLE explicit TCartPanelSetItem(TCollection *Collection = nullptr);

    // The const pointer is created with this wall as its QObject parent. The wall therefore owns
    // its buttons, the collection is destroyed with it, and the property can be CONSTANT.
    TCartItemsColl *const CartItems = new TCartItemsColl(this);
    QString Caption;
    int Cols = 0;
    int Rows = 0;
    int HotKeyBase = 0;
    bool OneAtATime = false;
};

class TCartPanelSet : public TCollection
{
    Q_OBJECT
public:
    explicit TCartPanelSet(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TCartPanelSetItem)
};
