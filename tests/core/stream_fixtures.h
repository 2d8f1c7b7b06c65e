/*
 * QObject classes whose Q_PROPERTY declarations give a settings store one key of each value kind:
 * booleans, signed, 64-bit and unsigned integers, doubles and a float, strings, a string list, a
 * byte array, an enum, a flag set, a nested object and collections. Scalar keys are plain members
 * exposed with MEMBER. Nested objects and collections are owned members reached through READ-only
 * pointer properties, so a reader has to fill the returned object in place. TTestSettings also
 * carries class info entries and a key marked STORED false.
 */
#pragma once

// Settings-like classes covering every value kind the settings store writes.

#include "core/settings/broadcast_outputs.h"
#include "core/components/classes.h"
#include "core/settings/eq_bands.h"

#include <QByteArray>
#include <QStringList>

// Nested object with a flag-set property, reached from TTestSettings through its Font pointer.
class TTestFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(TFontStyles Style READ GetStyle WRITE SetStyle)

public:
    // Each value is a distinct bit, so Q_DECLARE_FLAGS can combine them; fsBold | fsUnderline is
    // 5. Q_FLAG registers the set so QMetaEnum can turn it into key names.
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    Q_INVOKABLE explicit TTestFont(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // Style goes through these accessors instead of MEMBER, so the store also meets a flag
    // property with READ and WRITE functions.
    TFontStyles GetStyle() const { return Style; }
    void SetStyle(TFontStyles Value) { Style = Value; }

    QString Name;
    int Size = 8;
    TFontStyles Style;
};

class TTestSettings : public TComponent
{
    Q_OBJECT
    Q_CLASSINFO("DefaultedKeys", "Level")
    Q_CLASSINFO("IdentKeys", "BackColor:TColor")
    Q_PROPERTY(bool bEnabled MEMBER bEnabled)
    Q_PROPERTY(bool bAsk MEMBER bAsk)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(int Level MEMBER Level)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(uint Colour MEMBER Colour)
    Q_PROPERTY(uint BackColor MEMBER BackColor)
    Q_PROPERTY(double Half MEMBER Half)
    Q_PROPERTY(double Threshold MEMBER Threshold)
    Q_PROPERTY(float Gain MEMBER Gain)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString Comment MEMBER Comment)
    Q_PROPERTY(QString Long MEMBER Long)
    Q_PROPERTY(QStringList Separators MEMBER Separators)
    Q_PROPERTY(QByteArray Blob MEMBER Blob)
    Q_PROPERTY(TVisMode Vis MEMBER Vis)
    Q_PROPERTY(TTestFont::TFontStyles Styles READ GetStyles WRITE SetStyles)
    Q_PROPERTY(TTestFont *Font READ Font)
    Q_PROPERTY(TEQBands *Bands READ Bands)
    Q_PROPERTY(TCustomEncoders *Encoders READ Encoders)
    Q_PROPERTY(QString Secret MEMBER Secret STORED false)

public:
    // Registered with Q_ENUM, so the values of the Vis property have names in the meta-object.
    enum TVisMode { visNone, visSpectrum, visOscilloscope };
    Q_ENUM(TVisMode)

    Q_INVOKABLE explicit TTestSettings(QObject *parent = nullptr)
        : TComponent(parent)
    {
    }

    // Font, Bands and Encoders return members owned by this object. Their properties have no
    // WRITE, so loading must change the pointed-to objects rather than replace them.
    TTestFont *Font() { return &FFont; }
    TEQBands *Bands() { return &FBands; }
    TTestFont::TFontStyles GetStyles() const { return Styles; }
    void SetStyles(TTestFont::TFontStyles Value) { Styles = Value; }
    TCustomEncoders *Encoders() { return &FEncoders; }

    bool bEnabled = false;
    bool bAsk = true;
    int Count = 5;
    int Level = -10;
    qint64 Big = 0;
    uint Colour = 0;
    uint BackColor = 0x1FFFFFFF;
    double Half = 0;
    double Threshold = 0.0177827941003892;
    float Gain = 0;
    QString Title = QStringLiteral("Orvanta Stream");
    QString Comment;
    QString Long;
    QStringList Separators{QStringLiteral("ft"), QStringLiteral("&")};
    QByteArray Blob;
    TVisMode Vis = visNone;
    TTestFont::TFontStyles Styles;
    // Marked STORED false, so QMetaProperty::isStored reports false for this key while it stays
    // readable and writable.
    QString Secret;

private:
    TTestFont FFont;
    TEQBands FBands;
    TCustomEncoders FEncoders;
};

// Only a collection: an empty one is still written.
class TOnlyBands : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TEQBands *Bands READ Bands)

public:
    // Q_INVOKABLE so QMetaObject::newInstance can build the class from its meta-object; the other
    // fixtures do the same.
    Q_INVOKABLE explicit TOnlyBands(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    TEQBands *Bands() { return &FBands; }

private:
    TEQBands FBands;
};

// Keys of each simple kind, for the form of single values.
class TOneValue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString S MEMBER S)
    Q_PROPERTY(double D MEMBER D)
    Q_PROPERTY(int I MEMBER I)

public:
    Q_INVOKABLE explicit TOneValue(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    QString S;
    double D = 0;
    int I = 0;
};

// The settings unit's TBroadcastSettings in miniature: its two keys that the status depends on.
class TStatusSettings : public TBroadcastSettingsCS
{
    Q_OBJECT
    Q_PROPERTY(bool bEnableBroadcast MEMBER bEnableBroadcast)
    Q_PROPERTY(TBroadcastOutputs *BOutputs READ BOutputs)

public:
    Q_INVOKABLE explicit TStatusSettings(QObject *parent = nullptr)
        : TBroadcastSettingsCS(parent)
    {
    }
    TBroadcastOutputs *BOutputs() { return &FOutputs; }
    // Passes the current bEnableBroadcast flag and the owned outputs to the inherited
    // UpdateEncoderStatusOf.
    void UpdateEncoderStatus() { UpdateEncoderStatusOf(BOutputs(), bEnableBroadcast); }

    bool bEnableBroadcast = false;

private:
    TBroadcastOutputs FOutputs;
};
