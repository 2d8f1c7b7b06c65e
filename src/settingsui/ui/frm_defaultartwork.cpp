/*
 * Builds the modal dialog that previews, replaces and clears the stored default artwork. Each
 * action calls a default_artwork function and then Refresh, which rereads the stored bytes and
 * redraws the preview, so the label shows what is stored after every step. A failed change or
 * clear is shown in a message box, and the refresh still runs. ShowDefaultArtwork creates the
 * dialog on the stack and returns when it closes.
 */
#include "settingsui/ui/frm_defaultartwork.h"

#include "controls/mz_picture.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "settingsui/artwork/default_artwork.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

using orvanta::settingsui::named;

namespace {
// Edge of the preview in pixels; the label is two pixels larger on each axis to leave room for its
// frame.
constexpr int kPreviewSize = 200;
}

TDefaultArtworkFrm::TDefaultArtworkFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("DefaultArtworkFrm"));
    setWindowTitle(QStringLiteral("Default artwork"));
    auto *h = new QHBoxLayout(this);
    Image1 = named(new QLabel(this), "Image1");
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setFixedSize(kPreviewSize + 2, kPreviewSize + 2);
    Image1->setAlignment(Qt::AlignCenter);
    h->addWidget(Image1);
    auto *buttons = new QVBoxLayout;
    btChange = named(new QPushButton(QStringLiteral("Change..."), this), "btChange");
    btClear = named(new QPushButton(QStringLiteral("Clear"), this), "btClear");
    btClose = named(new QPushButton(QStringLiteral("Close"), this), "btClose");
    btClose->setDefault(true);
    for (QPushButton *b : {btChange, btClear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btClose);
    h->addLayout(buttons);
    // Set once all widgets are in, so the dialog keeps the layout's natural size and cannot be
    // resized.
    setFixedSize(sizeHint());
    connect(btChange, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif);;All files (*)"));
        if (!file.isEmpty())
            Change(file);
    });
    connect(btClear, &QPushButton::clicked, this, &TDefaultArtworkFrm::Clear);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TDefaultArtworkFrm::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("DefaultArtwork.Captions"), false);
    ApplyAuxFont(this);
    Refresh();
    QDialog::showEvent(AEvent);
}

void TDefaultArtworkFrm::Refresh()
{
    const QByteArray stored = ReadDefaultArtwork();
    // Empty stored bytes skip the resize. A resize that yields no value and PNG bytes that Qt
    // cannot decode both leave the label cleared.
    const std::optional<QByteArray> png = stored.isEmpty() ? std::nullopt : ResizePictureToPng(&stored, kPreviewSize);
    QPixmap preview;
    if (!png || !preview.loadFromData(*png, "PNG"))
        Image1->clear();
    else
        Image1->setPixmap(preview);
}

void TDefaultArtworkFrm::Change(const QString &AFile)
{
    const QString error = ReplaceDefaultArtwork(AFile);
    if (!error.isEmpty())
        MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    Refresh();
}

void TDefaultArtworkFrm::Clear()
{
    // Any answer other than Yes, including closing the box, returns before the stored picture is
    // touched.
    if (MyMessageBox(LangStrings[31], QStringLiteral("Delete"), orvanta::MB_YESNO | orvanta::MB_ICONQUESTION) !=
        orvanta::IDYES)
        return;
    const QString error = ClearDefaultArtwork();
    if (!error.isEmpty())
        MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
    Refresh();
}

void ShowDefaultArtwork(QWidget *AOwner)
{
    TDefaultArtworkFrm f(AOwner);
    f.exec();
}
