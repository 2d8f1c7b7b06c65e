/*
 * Holds one request frame in its own top-level window, which deletes itself when closed. gWindow,
 * a guarded pointer, then reads null, so SongRequestWindow returns nullptr and the next
 * ShowSongRequests builds a new window.
 */
#include "remote/ui/frm_songrequest.h"

#include "controls/mz_pos_save.h"
#include "core/settings/com_datafolder.h"
#include "core/ui/com_translate.h"
#include "remote/ui/fr_songrequest.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<TSongRequestFrm> gWindow;

} // namespace

TSongRequestFrm::TSongRequestFrm(QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    setObjectName(QStringLiteral("SongRequestFrm"));
    setWindowTitle(QStringLiteral("Requested songs"));
    // Closing deletes the window, which is what empties gWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(564, 324);
    setMinimumSize(400, 300);
    Frame = new TSongRequestFr(this);
    Button3 = new QPushButton(QStringLiteral("Close"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    PosSave = new TMzPosSave(this);
    PosSave->setKey(QStringLiteral("OVSongRequest"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Frame, 1);
    layout->addLayout(bottom);
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);
}

TSongRequestFrm::~TSongRequestFrm() = default;

void TSongRequestFrm::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // Shows caused by the window system skip the setup. Every show by the program translates the
    // captions, restores the position and reloads the frame.
    if (AEvent->spontaneous())
        return;
    TranslateCaptions(this, QStringLiteral("SongRequest.Captions"), true);
    ApplyAuxFont(this);
    PosSave->setIniFileName(DataFolder + QStringLiteral("windowpos.ini"));
    PosSave->RestorePos();
    Frame->Init();
    Frame->UpdateList();
}

void TSongRequestFrm::closeEvent(QCloseEvent *AEvent)
{
    // The position is saved here, before the close deletes the window.
    PosSave->SavePos();
    QWidget::closeEvent(AEvent);
}

void TSongRequestFrm::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void ShowSongRequests()
{
    if (!gWindow)
        gWindow = new TSongRequestFrm;
    gWindow->show();
    gWindow->raise();
    gWindow->activateWindow();
}

TSongRequestFrm *SongRequestWindow()
{
    return gWindow.data();
}
