#pragma once

// A DSP chain: the effects of one settings list (built-in equaliser and compressor, plug-ins) started in
// list order on one work channel. The list belongs to the settings; the running effects and the open
// parameter windows are kept here beside it. Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class TDSPItemC;
class TDSPItemsC;
class TIntegratedDSP;

class TDSPManager : public QObject
{
    Q_OBJECT
public:
    explicit TDSPManager(const QString &AName, QObject *AParent = nullptr);
    ~TDSPManager() override;

    // Not owned: the settings' collection.
    TDSPItemsC *DSPList = nullptr;
    quint32 WorkChannel = 0;
    std::function<void(TDSPManager *)> OnChange;
    QString SongTitle;
    QString Name;
    void SetSongTitle(const QString &AValue) { SongTitle = AValue; }

    void StartAllDSPs();
    void StartDSP(int idx);
    void StopDSP(int idx);
    void StopVST();
    void SaveAllVSTParams();
    void Changed();
    // The item's parameters copied into its running effect (after an edit).
    void UpdateDSP(int idx);
    bool IsRunning(int idx) const;
    TIntegratedDSP *IntDsp(int idx) const;
    // The open parameter window of a plug-in item, owned by the chain from now on (freed when it stops).
    void SetParamWindow(int idx, QObject *AFrm);
    QObject *ParamWindow(int idx) const;

    // The two built-in items, then one per listed plug-in (for the "Add" dialog).
    static std::unique_ptr<TDSPItemsC> CreateAvailableDSPList();

private:
    struct Running {
        std::unique_ptr<TIntegratedDSP> IntDsp;
        QPointer<QObject> Frm;
    };
    TDSPItemC *Item(int idx) const;
    void Release(TDSPItemC *AItem);
    // An item destroyed while running: its effects are already gone from the channel.
    void Forget(const TDSPItemC *AItem);

    std::map<const TDSPItemC *, Running> FRunning;
};

// Every chain, from its construction to its destruction.
const QList<TDSPManager *> &DSPManagers();

// Parameters of a plug-in item: from Params into the running plug-in, and back.
void LoadVSTParams(TDSPItemC &AItem);
void SaveVSTParams(TDSPItemC &AItem);
