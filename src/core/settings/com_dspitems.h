#pragma once

#include "core/components/classes.h"

#include <QStringList>

// The stored part of one DSP chain item; the audio layer keeps the running effect beside it.
class TDSPItemC : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(TDSPType T MEMBER T)
    Q_PROPERTY(QStringList Params MEMBER Params)
    Q_PROPERTY(QString DispName MEMBER DispName)
    Q_PROPERTY(QString PluginPath MEMBER PluginPath)
    Q_PROPERTY(TPluginType PluginType MEMBER PluginType)
    Q_PROPERTY(TPluginState State MEMBER State)
    Q_PROPERTY(TIntDSPKind IntDSPKind MEMBER IntDSPKind)
    Q_PROPERTY(QString PresetName MEMBER PresetName)
public:
    enum TDSPType { dspPlugin, dspIntegrated };
    Q_ENUM(TDSPType)
    enum TPluginType { ptDSP, ptGEN, ptVST };
    Q_ENUM(TPluginType)
    enum TPluginState { psOff, psActive };
    Q_ENUM(TPluginState)
    enum TIntDSPKind { dspEqualizer, dspCompressor };
    Q_ENUM(TIntDSPKind)

    Q_INVOKABLE explicit TDSPItemC(TCollection *Collection = nullptr);

    // Copies kind, name, plug-in and handle; a copy starts switched off with no parameters.
    void AssignTo(TDSPItemC &dest) const;

    TDSPType T = dspPlugin;
    QStringList Params;
    QString DispName;
    QString PluginPath;
    TPluginType PluginType = ptDSP;
    TPluginState State = psOff;
    TIntDSPKind IntDSPKind = dspEqualizer;
    QString PresetName;

    // Run-time only: handle of the running plug-in instance, 0 when none.
    quint32 H = 0;
};
using TDSPType = TDSPItemC::TDSPType;
using TPluginType = TDSPItemC::TPluginType;
using TPluginState = TDSPItemC::TPluginState;
using TIntDSPKind = TDSPItemC::TIntDSPKind;

class TDSPItemsC : public TCollection
{
    Q_OBJECT
public:
    explicit TDSPItemsC(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TDSPItemC)

    // Appends the built-in equaliser and compressor, both switched off.
    void AddIntegratedItems();
};
