/*
 * Implements the stored DSP chain item and its collection. AssignTo copies fields one by one into
 * an existing item. AddIntegratedItems appends two integrated items, first the equaliser and then
 * the compressor.
 */
#include "core/settings/com_dspitems.h"

TDSPItemC::TDSPItemC(TCollection *Collection) : TCollectionItem(Collection) {}

void TDSPItemC::AssignTo(TDSPItemC &dest) const
{
    dest.T = T;
    dest.DispName = DispName;
    dest.PluginPath = PluginPath;
    dest.PluginType = PluginType;
    dest.IntDSPKind = IntDSPKind;
    // The handle is copied as a plain number, so both items then hold the same plug-in handle.
    dest.H = H;
}

TDSPItemsC::TDSPItemsC(QObject *parent) : TCollection(&TDSPItemC::staticMetaObject, parent) {}

void TDSPItemsC::AddIntegratedItems()
{
    TDSPItemC *eq = Add();
    eq->T = TDSPItemC::dspIntegrated;
    eq->IntDSPKind = TDSPItemC::dspEqualizer;
    eq->DispName = QStringLiteral("Equalizer");
    TDSPItemC *comp = Add();
    comp->T = TDSPItemC::dspIntegrated;
    comp->IntDSPKind = TDSPItemC::dspCompressor;
    comp->DispName = QStringLiteral("Compressor");
}
