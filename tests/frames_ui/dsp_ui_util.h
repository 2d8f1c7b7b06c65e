#pragma once

// The main chain on a ":decode" graph with its frame, and helpers to answer modal dialogs.

#include "dsp_test_util.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_plugins.h"
#include "core/settings/com_dspitems.h"
#include "frames/ui/fr_dspmanager.h"
#include "test_env.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace dspui {

// The rows of the stored default chain.
constexpr int kEq = 0;
constexpr int kComp = 1;

const QString kLv2Folder = QStringLiteral("/usr/lib/lv2");
const QString kAmpBundle = QStringLiteral("/usr/lib/lv2/amp-swh.lv2");

inline bool haveSwh() { return QFile::exists(kAmpBundle + QStringLiteral("/manifest.ttl")); }

// Runs AAnswer on the next modal dialog of type T once it shows.
template <typename T>
void answerModal(std::function<void(T *)> AAnswer)
{
    QTimer::singleShot(0, qApp, [AAnswer] {
        auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no modal dialog of the expected type";
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        AAnswer(d);
    });
}

struct MainChain : dsptest::ChainGraph {
    QString data = orvanta::test::makeScratchDir(QStringLiteral("dspui"));
    TDSPManager dsp{QStringLiteral("Main")};
    QWidget host;
    TDSPManagerFr *frame = nullptr;

    explicit MainChain(bool AEmpty = false)
    {
        if (AEmpty)
            player.DSPList->Clear();
        dsp.DSPList = player.DSPList;
        dsp.WorkChannel = audio->MainMixerDSPChan();
        ini->AllowVstPlugins = false;
        InitPluginSupport(ini.get(), data, QString(), {}, {}, QString(), nullptr);
        frame = new TDSPManagerFr(&host);
        frame->setObjectName(QStringLiteral("MainDSPManagerFrame"));
        frame->SetDSPManager(&dsp);
        host.resize(260, 220);
        frame->resize(host.size());
        host.show();
    }
    ~MainChain()
    {
        delete frame;
        DonePluginSupport();
    }
    TDSPItemC &item(int i) { return *player.DSPList->Items(i); }
    QTreeWidgetItem *row(int i) { return frame->lDSP->topLevelItem(i); }
    void select(int i) { frame->lDSP->setCurrentItem(row(i)); }
    void check(int i, bool AOn) { row(i)->setCheckState(0, AOn ? Qt::Checked : Qt::Unchecked); }
    // Level of a sine at AHz, AInDb full scale, after the chain has settled.
    double levelDb(double AHz, double AInDb)
    {
        tone(AHz, float(std::pow(10.0, AInDb / 20.0)));
        return dsptest::sineDb(render(48000 + 4096, 4096), 24000);
    }
};

} // namespace dspui
