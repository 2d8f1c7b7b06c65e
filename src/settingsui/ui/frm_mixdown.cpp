/*
 * The Mixdown dialog takes encoder settings from four combos, asks for a target file and builds a
 * TRenderer that renders the active playlist tab, appending the renderer's report lines and any
 * exception text to the log. FRenderer keeps the renderer alive after the click; a new render,
 * closing through done and destruction release it. Two local helpers parse a number with a
 * fallback and build a named combo with a preselected item.
 */
#include "settingsui/ui/frm_mixdown.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "core/settings/help_pages.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "settingsui/mixdown/mixdown_cmdline.h"
#include "settingsui/mixdown/mixdown_renderer.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Trimmed text to int; anything that does not parse gives the default, e.g. " 128 " gives 128 and
// "" or "12k" gives ADefault.
int numberOr(const QString &AText, int ADefault)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

QComboBox *combo(QWidget *AParent, const char *AName, const QStringList &AItems, const QString &ACurrent)
{
    auto *c = new QComboBox(AParent);
    c->setObjectName(QString::fromLatin1(AName));
    c->addItems(AItems);
    // Selects the item whose text matches; on a non-editable combo an unmatched text leaves the
    // selection as it was.
    c->setCurrentText(ACurrent);
    return c;
}

} // namespace

TPlaylist *MixdownSourcePlaylist()
{
    // Either missing link in the chain gives nullptr instead of a crash.
    IPlaylistFrame *frame = PlaybackControl ? PlaybackControl->PlaylistFr() : nullptr;
    return frame ? frame->Playlist() : nullptr;
}

TMixdownFrm::TMixdownFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("MixdownFrm"));
    setWindowTitle(QStringLiteral("Mixdown"));
    // Item order is the format number passed to MixdownExtension and TRenderer, so reordering
    // changes which encoder an index means.
    cbFormat = combo(this, "cbFormat", {QStringLiteral("MP3"), QStringLiteral("OGG"), QStringLiteral("AAC+"),
                                        QStringLiteral("FLAC"), QStringLiteral("OPUS")},
                     QStringLiteral("MP3"));
    QStringList rates;
    for (int r : {16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320})
        rates << QString::number(r);
    cbBitrate = combo(this, "cbBitrate", rates, QStringLiteral("256"));
    // Editable so any bitrate can be typed; numberOr turns text that does not parse into 256 at
    // render time.
    cbBitrate->setEditable(true);
    QStringList freqs;
    for (int f : {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 192000})
        freqs << QString::number(f);
    cbSampleFreq = combo(this, "cbSampleFreq", freqs, QStringLiteral("44100"));
    // The channel count comes from the index: mono 0 gives 1, stereo 1 gives 2.
    cbChannels = combo(this, "cbChannels", {QStringLiteral("mono"), QStringLiteral("stereo")}, QStringLiteral("stereo"));

    auto *settings = new QHBoxLayout;
    auto *encoder = new QLabel(QStringLiteral("Encoder"), this);
    encoder->setObjectName(QStringLiteral("Label1"));
    auto *kbps = new QLabel(QStringLiteral("kbps"), this);
    kbps->setObjectName(QStringLiteral("Label2"));
    settings->addWidget(encoder);
    settings->addWidget(cbFormat);
    settings->addWidget(cbBitrate);
    settings->addWidget(kbps);
    settings->addWidget(cbSampleFreq);
    settings->addWidget(cbChannels);
    settings->addStretch(1);

    auto *logLabel = new QLabel(QStringLiteral("Render log"), this);
    logLabel->setObjectName(QStringLiteral("Label3"));
    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);

    btRender = new QPushButton(QStringLiteral("Render"), this);
    btRender->setObjectName(QStringLiteral("btRender"));
    // As the default button, Enter starts a render.
    btRender->setDefault(true);
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btHelp = new QPushButton(QStringLiteral("?"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btHelp);
    buttons->addStretch(1);
    buttons->addWidget(btRender);
    buttons->addWidget(btClose);

    auto *v = new QVBoxLayout(this);
    v->addLayout(settings);
    v->addWidget(logLabel);
    v->addWidget(mLog, 1);
    v->addLayout(buttons);
    resize(560, 360);

    connect(btRender, &QPushButton::clicked, this, &TMixdownFrm::btRenderClick);
    // Close goes through reject and therefore through done, which drops the renderer.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btHelp, &QPushButton::clicked, this, [] {
        ShowHtmlHelp(orvanta::HelpTopicFile(GetHelpFileName(), QStringLiteral("::/mixdown-playlist-to-file.htm")));
    });
}

// Defined here, where TRenderer is a complete type, as unique_ptr needs for its destructor.
TMixdownFrm::~TMixdownFrm() = default;

void TMixdownFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Captions are translated after the base show, on every show.
    TranslateCaptions(this, QStringLiteral("Mixdown.Captions"), false);
    ApplyAuxFont(this);
}

void TMixdownFrm::done(int AResult)
{
    // Closing stops a render still running.
    FRenderer.reset();
    QDialog::done(AResult);
}

void TMixdownFrm::Log(const QString &AText)
{
    mLog->appendPlainText(AText);
}

void TMixdownFrm::btRenderClick()
{
    const TPlaylist *source = MixdownSourcePlaylist();
    // Checked before the save dialog, so an unsupported playlist never asks for a file name.
    if (!MixdownSupported(source)) {
        MyMessageBox(QString::fromUtf8(kMixdownUnsupported), QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONWARNING);
        return;
    }
    const int format = cbFormat->currentIndex();
    const QString ext = MixdownExtension(format);
    QFileDialog save(this);
    save.setObjectName(QStringLiteral("SaveDialog1"));
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setDefaultSuffix(ext);
    // With the default suffix, a name typed without an extension gets the chosen format's one.
    save.setNameFilter(QStringLiteral("*.") + ext);
    // Cancelling leaves the previous renderer and log as they were.
    if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty())
        return;
    const QString file = save.selectedFiles().constFirst();

    // The previous renderer is released before the log is cleared and a new one is built.
    FRenderer.reset();
    mLog->clear();
    Log(QStringLiteral("* Starting *"));
    // Fallbacks for text that does not parse: an edited bitrate of "abc" becomes 256, a sample
    // rate 44100.
    const int rate = numberOr(cbSampleFreq->currentText(), 44100);
    const int chans = cbChannels->currentIndex() + 1;
    const int bitrate = numberOr(cbBitrate->currentText(), 256);
    FRenderer = std::make_unique<TRenderer>(rate, chans, bitrate, format, file);
    // The report's second argument is ignored; every report becomes one log line.
    FRenderer->OnReportEvent = [this](const QString &AText, int) { Log(AText); };
    // Any std::exception from the render is logged instead of leaving the click handler.
    try {
        FRenderer->DoRender(*source);
    } catch (const std::exception &e) {
        Log(QString::fromUtf8(e.what()));
    }
}

void ShowMixdown(QWidget *AParent)
{
    // The dialog sits over AParent's top-level window, or has no parent when AParent is null.
    TMixdownFrm f(AParent ? AParent->window() : nullptr);
    f.exec();
}
