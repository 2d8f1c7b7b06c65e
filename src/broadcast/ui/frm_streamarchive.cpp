/*
 * Edits the stream archive's recording settings in a modal dialog. FormShow loads the player
 * settings into the controls on every show. It decodes the stored encoder command line into
 * format, bitrate and channels. cbFormatChange and edFolderChange keep the bitrate, sample-rate
 * and example-name controls in line with the chosen format and path template. OK (Button1Click)
 * writes everything back, rebuilds the encoder command line and may stop to ask before
 * overwriting. Every read and write goes through the global PlayerIni and is skipped when it is
 * null.
 */
#include "broadcast/ui/frm_streamarchive.h"

#include "broadcast/archive/sa_commandline.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Adds the items in the given order. Callers rely on item indexes matching stored values: source
// 0–3, format 0–4, channels 0–1.
QComboBox *namedCombo(QWidget *AParent, const char *AName, const QString &AAccessible, const QStringList &AItems, bool AEditable = false)
{
    auto *c = new QComboBox(AParent);
    c->setObjectName(QLatin1String(AName));
    c->setAccessibleName(AAccessible);
    c->addItems(AItems);
    c->setEditable(AEditable);
    return c;
}

// Parses the trimmed text as an integer, or returns ADefault when it is not a whole number. For
// example, " 96 " gives 96 and "96k" gives ADefault.
int intOr(const QString &S, int ADefault)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

} // namespace

TStreamArchiveFrm::TStreamArchiveFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("StreamArchiveFrm"));
    setWindowTitle(QStringLiteral("Stream Archive"));
    // The folder picker is a replaceable function, so the browse step can run without the system
    // dialog. Button17Click treats an empty function like a cancel.
    PickFolder = [this](QString &AFolder) { return SelectFolder(this, AFolder); };

    auto *top = new QVBoxLayout(this);
    chStreamArchive = new QCheckBox(QStringLiteral("Save stream to a file"), this);
    chStreamArchive->setObjectName(QStringLiteral("chStreamArchive"));
    QFont bold = chStreamArchive->font();
    bold.setBold(true);
    chStreamArchive->setFont(bold);
    top->addWidget(chStreamArchive);
    auto *src = new QHBoxLayout;
    auto *lbEncSrc = new QLabel(QStringLiteral("Source:"), this);
    lbEncSrc->setObjectName(QStringLiteral("lbEncSrc"));
    // The item index is stored as SASource on OK and restored from it on show: 0 is the mix, 1–3
    // are the inputs.
    cbEncSrc = namedCombo(this, "cbEncSrc", QStringLiteral("Source"),
                          {QStringLiteral("Audio mix"), QStringLiteral("Input 1"), QStringLiteral("Input 2"), QStringLiteral("Input 3")});
    src->addWidget(lbEncSrc);
    src->addWidget(cbEncSrc, 1);
    top->addLayout(src);

    auto *gbsaCodec = new QGroupBox(QStringLiteral("Codec"), this);
    gbsaCodec->setObjectName(QStringLiteral("gbsaCodec"));
    auto *codec = new QHBoxLayout(gbsaCodec);
    // This index order is shared with ParseArchiveCommandLine, BuildArchiveEncoderCommandLine and
    // ArchiveExtension. cbFormatChange also tests 3 (FLAC) and 4 (OPUS) by index.
    cbFormat = namedCombo(gbsaCodec, "cbFormat", QStringLiteral("Format"),
                          {QStringLiteral("MP3"), QStringLiteral("OGG"), QStringLiteral("AAC"), QStringLiteral("FLAC"), QStringLiteral("OPUS")});
    // Editable, so any bitrate can be typed. OK parses the text with intOr and falls back to 64.
    cbBitrate = namedCombo(gbsaCodec, "cbBitrate", QStringLiteral("Bitrate"),
                           {QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32"), QStringLiteral("40"), QStringLiteral("48"),
                            QStringLiteral("56"), QStringLiteral("64"), QStringLiteral("80"), QStringLiteral("96"), QStringLiteral("112"),
                            QStringLiteral("128"), QStringLiteral("160"), QStringLiteral("192"), QStringLiteral("224"),
                            QStringLiteral("256"), QStringLiteral("320")},
                           true);
    cbBitrate->setCurrentText(QStringLiteral("64"));
    lbl121 = new QLabel(QStringLiteral("kbps"), gbsaCodec);
    lbl121->setObjectName(QStringLiteral("lbl121"));
    // Index + 1 is the channel count: mono is 1, stereo is 2.
    cbChannels = namedCombo(gbsaCodec, "cbChannels", QStringLiteral("Channels"), {QStringLiteral("mono"), QStringLiteral("stereo")});
    cbSampleFreq = namedCombo(gbsaCodec, "cbSampleFreq", QStringLiteral("Sample rate"),
                              {QStringLiteral("8000"), QStringLiteral("11025"), QStringLiteral("22050"), QStringLiteral("32000"),
                               QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("88200"), QStringLiteral("96000"),
                               QStringLiteral("192000")});
    // Only a default; FormShow changes it when the stored rate is one of the listed items.
    cbSampleFreq->setCurrentText(QStringLiteral("22050"));
    for (QWidget *w : {static_cast<QWidget *>(cbFormat), static_cast<QWidget *>(cbBitrate), static_cast<QWidget *>(lbl121),
                       static_cast<QWidget *>(cbChannels), static_cast<QWidget *>(cbSampleFreq)})
        codec->addWidget(w);
    top->addWidget(gbsaCodec);

    auto *gbsaSave = new QGroupBox(QStringLiteral("Save"), this);
    gbsaSave->setObjectName(QStringLiteral("gbsaSave"));
    auto *save = new QVBoxLayout(gbsaSave);
    auto *path = new QHBoxLayout;
    auto *lblLabel58 = new QLabel(QStringLiteral("Path:"), gbsaSave);
    lblLabel58->setObjectName(QStringLiteral("lblLabel58"));
    // Shown until FormShow replaces it with the stored path. The % codes are expanded by
    // ExpandArchiveFileName.
    edFolder = new QLineEdit(QStringLiteral("C:\\log\\%y-%m-%d_%t"), gbsaSave);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    edFolder->setAccessibleName(QStringLiteral("Path"));
    Button17 = new QPushButton(QStringLiteral("..."), gbsaSave);
    Button17->setObjectName(QStringLiteral("Button17"));
    path->addWidget(lblLabel58);
    path->addWidget(edFolder, 1);
    path->addWidget(Button17);
    save->addLayout(path);
    auto *lblLabel72 = new QLabel(
        QStringLiteral("(%y - year, %m - month, %d - day, %hh - hour, %nn - minute, %ss - second, %t - time)"), gbsaSave);
    lblLabel72->setObjectName(QStringLiteral("lblLabel72"));
    lblLabel72->setWordWrap(true);
    save->addWidget(lblLabel72);
    auto *ex = new QHBoxLayout;
    lblLabel73 = new QLabel(QStringLiteral("Example:"), gbsaSave);
    lblLabel73->setObjectName(QStringLiteral("lblLabel73"));
    lblLabel73->setFont(bold);
    lbl74l = new QLabel(QStringLiteral("---"), gbsaSave);
    lbl74l->setObjectName(QStringLiteral("lbl74l"));
    // edFolderChange shortens the example to the label's current width, so this minimum sets how
    // much of it shows.
    lbl74l->setMinimumWidth(300);
    ex->addWidget(lblLabel73);
    ex->addSpacing(6);
    ex->addWidget(lbl74l, 1);
    save->addLayout(ex);
    auto *split = new QHBoxLayout;
    chSplitRecs = new QCheckBox(QStringLiteral("Split records into"), gbsaSave);
    chSplitRecs->setObjectName(QStringLiteral("chSplitRecs"));
    uSplitMin = new QSpinBox(gbsaSave);
    uSplitMin->setObjectName(QStringLiteral("uSplitMin"));
    uSplitMin->setAccessibleName(QStringLiteral("Split records (minutes)"));
    // Allows 1 to 600 minutes; a stored interval outside this range is clamped by the spin box
    // when loaded.
    uSplitMin->setRange(1, 600);
    auto *Label77 = new QLabel(QStringLiteral("minute segments"), gbsaSave);
    Label77->setObjectName(QStringLiteral("Label77"));
    split->addWidget(chSplitRecs);
    split->addWidget(uSplitMin);
    split->addWidget(Label77);
    split->addStretch(1);
    save->addLayout(split);
    top->addWidget(gbsaSave);

    chSAMicOnly = new QCheckBox(QStringLiteral("Record only when the mic is on."), this);
    chSAMicOnly->setObjectName(QStringLiteral("chSAMicOnly"));
    top->addWidget(chSAMicOnly);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);

    // A format change re-runs the example as well, because the file extension depends on the
    // format.
    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TStreamArchiveFrm::cbFormatChange);
    connect(edFolder, &QLineEdit::textChanged, this, &TStreamArchiveFrm::edFolderChange);
    connect(Button17, &QPushButton::clicked, this, &TStreamArchiveFrm::Button17Click);
    connect(Button1, &QPushButton::clicked, this, &TStreamArchiveFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The designed client area, grown where the fonts need more.
    resize(std::max(499, sizeHint().width()), std::max(306, sizeHint().height()));
}

void TStreamArchiveFrm::showEvent(QShowEvent *AEvent)
{
    // Loads before the base showEvent so the dialog appears already filled. It runs on every show,
    // which discards unsaved edits from an earlier showing.
    FormShow();
    QDialog::showEvent(AEvent);
}

void TStreamArchiveFrm::FormShow()
{
    TranslateCaptions(this, QStringLiteral("StreamArchive.Captions"), false);
    ApplyAuxFont(this);
    // Without player settings, only the captions and font are applied.
    if (!PlayerIni)
        return;
    const TPlayerIni &ini = *PlayerIni;
    // OverrideSAState forces recording on and microphone-only off, whatever the stored values are.
    chStreamArchive->setChecked(OverrideSAState || ini.StreamArchiveOn);
    chSAMicOnly->setChecked(!OverrideSAState && ini.StreamArchiveMicOnly);
    const TCodecParams p = ParseArchiveCommandLine(ini.SAEncoderCmdLine);
    cbFormat->setCurrentIndex(p.FormatIdx);
    cbBitrate->setCurrentText(QString::number(p.Bitrate));
    // Channels stored as 1 or 2 map to index 0 or 1.
    cbChannels->setCurrentIndex(p.Channels - 1);
    edFolder->setText(ini.SAPath);
    chSplitRecs->setChecked(ini.SASplitOn);
    uSplitMin->setValue(ini.SASplitInterval);
    // findText gives -1 for a rate not in the list, which leaves the current selection as it is.
    const int rate = cbSampleFreq->findText(QString::number(ini.SASampleRate));
    if (rate >= 0)
        cbSampleFreq->setCurrentIndex(rate);
    // Called explicitly because setCurrentIndex emits no signal when the index is unchanged. It
    // also runs after the stored rate is selected, so OPUS's forced 48000 overrides that rate.
    cbFormatChange();
    cbEncSrc->setCurrentIndex(ini.SASource);
}

void TStreamArchiveFrm::cbFormatChange()
{
    edFolderChange();
    // FLAC (index 3) hides the bitrate and its unit. The hidden bitrate is still read and stored
    // on OK.
    const bool flac = cbFormat->currentIndex() == 3;
    cbBitrate->setVisible(!flac);
    lbl121->setVisible(!flac);
    // OPUS (index 4) forces 48000 Hz and locks the combo. Choosing another format unlocks it but
    // keeps 48000.
    if (cbFormat->currentIndex() == 4) {
        cbSampleFreq->setCurrentText(QStringLiteral("48000"));
        cbSampleFreq->setEnabled(false);
    } else {
        cbSampleFreq->setEnabled(true);
    }
}

void TStreamArchiveFrm::edFolderChange()
{
    // The example is the expanded template plus the format's extension. The tooltip always holds
    // the full text.
    FExample = ExpandArchiveFileName(edFolder->text(), ArchiveExtension(cbFormat->currentIndex()));
    lbl74l->setToolTip(FExample);
    const QFontMetrics fm(lbl74l->font());
    QString shown = FExample;
    // Leading folders give way to "..." until the name fits.
    QStringList parts = QString(FExample).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    while (fm.horizontalAdvance(shown) > lbl74l->width() && parts.size() > 2) {
        parts.removeAt(1);
        shown = parts.first() + QStringLiteral("/.../") + parts.mid(1).join(QLatin1Char('/'));
    }
    lbl74l->setText(shown);
}

void TStreamArchiveFrm::Button17Click()
{
    QString folder;
    // A cancelled or missing picker leaves the path unchanged.
    if (!PickFolder || !PickFolder(folder))
        return;
    // Keeps the template's last component and puts it under the picked folder. For example,
    // "C:\log\%y-%m-%d_%t" with folder "D:\rec" gives "D:\rec\%y-%m-%d_%t".
    const QString t = QString(edFolder->text()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = t.mid(t.lastIndexOf(QLatin1Char('/')) + 1);
    // Uses a backslash if either the old path or the picked folder contains one, otherwise a
    // forward slash.
    const QString sep = edFolder->text().contains(QLatin1Char('\\')) || folder.contains(QLatin1Char('\\')) ? QStringLiteral("\\") : QStringLiteral("/");
    edFolder->setText(folder + sep + name);
}

void TStreamArchiveFrm::Button1Click()
{
    // Without player settings, OK does nothing and the dialog stays open.
    if (!PlayerIni)
        return;
    TPlayerIni &ini = *PlayerIni;
    ini.StreamArchiveOn = chStreamArchive->isChecked();
    ini.StreamArchiveMicOnly = chSAMicOnly->isChecked();
    // An unparsable bitrate falls back to 64 and an unparsable sample rate to 22050. The channel
    // index + 1 gives 1 or 2.
    ini.SAEncoderCmdLine = BuildArchiveEncoderCommandLine(cbFormat->currentIndex(), intOr(cbBitrate->currentText(), 64),
                                                          cbChannels->currentIndex() + 1);
    ini.SASampleRate = intOr(cbSampleFreq->currentText(), 22050);
    ini.SAPath = edFolder->text();
    ini.SASplitOn = chSplitRecs->isChecked();
    ini.SASplitInterval = uSplitMin->value();
    ini.SASource = cbEncSrc->currentIndex();
    // The settings are already written at this point. Answering anything but Yes returns without
    // accept(), so the dialog stays open with the new values stored.
    if (chStreamArchive->isChecked()) {
        const QString fn = ExpandArchiveFileName(edFolder->text(), ArchiveExtension(cbFormat->currentIndex()));
        // The name is expanded again here, so the check uses the file name as it would be at this
        // moment.
        if (QFileInfo::exists(fn) &&
            MyMessageBox(LangStrings[38], QStringLiteral("Overwrite"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) != orvanta::IDYES)
            return;
    }
    accept();
}
