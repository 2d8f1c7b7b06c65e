/*
 * Adds hand-built controls to four settings pages whose bound rows the dialog already holds. Each
 * anchor row is found by object name, and a page gets none of its extra controls when any of its
 * anchors is missing. The constructor builds everything once. Load fills the outputs and HTTP
 * lists from PlayerIni, restores the silence action and monitor choice, and starts the status
 * timer; the dialog's hide event stops that timer. List edits (check boxes, add, edit, delete,
 * drag reorder) write to PlayerIni at once and then rebuild the list, while Apply writes the
 * silence action and monitor only when they differ from what Load showed.
 */
#include "settingsui/ui/broadcast_pages.h"

#include "settingsui/ui/form_rows.h"

#include "audio/device/audio_devlists.h"
#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/stats/ov_stats.h"
#include "broadcast/ui/frm_customencoders.h"
#include "broadcast/ui/frm_emailsettings.h"
#include "broadcast/ui/frm_encoderedit.h"
#include "broadcast/ui/frm_ftpsettings.h"
#include "broadcast/ui/frm_httprequest.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_httpreq.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_utils_msgbox.h"
#include "settingsui/dialog/broadcast_rows.h"
#include "settingsui/ui/frm_defaultartwork.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// kStatusMs is the status timer's interval. kActive is the green used both for an "active" output
// status and for the "Plugin installed" label.
constexpr int kStatusMs = 500;
const QColor kActive(0, 128, 0);

QPushButton *Button(const char *AName, const QString &ACaption, const QString &AHint = {})
{
    // The object name lets Find and the dialog's own code locate the button later.
    auto *b = new QPushButton(ACaption);
    b->setObjectName(QString::fromLatin1(AName));
    b->setToolTip(AHint);
    return b;
}

// "Audio files|*.mp3;*.wav" as a file dialog filter.
QString DialogFilter(const QString &AFilter)
{
    // "Audio files|*.mp3;*.wav" gives "Audio files (*.mp3 *.wav)". Text without '|' comes back
    // unchanged, and any parts after the second are dropped.
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return AFilter;
    return parts[0] + QStringLiteral(" (") + QString(parts[1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
           QLatin1Char(')');
}

// Deletes the listener statistics of an output; the database running or, when stopped, its file.
void DeleteListenerStats(const QString &AEncoderID)
{
    // The running services' database is preferred. The file is opened directly only when there is
    // no such database, and only if PlayerIni exists and the file is already there, so no empty
    // stats file gets created.
    TBroadcastServices *services = orvanta::InstalledBroadcastServices();
    if (Tdm_stats *db = services ? services->StatsDatabase() : nullptr) {
        db->DeleteDataForEncoder(AEncoderID);
        return;
    }
    if (!PlayerIni || !QFileInfo::exists(DataFolder + QStringLiteral("EncoderStats.db")))
        return;
    // Start and Stop bracket the one deletion, so the file is not left open.
    Tdm_stats db(PlayerIni);
    db.Start(DataFolder);
    db.DeleteDataForEncoder(AEncoderID);
    db.Stop();
}

// A list's "Add", "Edit" and "Delete" buttons in a row, room after them.
struct TListButtons
{
    QPushButton *Add, *Edit, *Delete;
    QHBoxLayout *Row;
};

TListButtons ListButtons(const char *AAdd, const char *AEdit, const char *ADelete)
{
    // Each button's tooltip is its own caption.
    TListButtons b{Button(AAdd, QStringLiteral("Add"), QStringLiteral("Add")),
                   Button(AEdit, QStringLiteral("Edit"), QStringLiteral("Edit")),
                   Button(ADelete, QStringLiteral("Delete"), QStringLiteral("Delete")), new QHBoxLayout};
    for (QPushButton *button : {b.Add, b.Edit, b.Delete})
        b.Row->addWidget(button);
    b.Row->addStretch(1);
    return b;
}

bool Ask(const QString &AText)
{
    // True only for a Yes answer. The box's caption is "Delete", whatever AText asks.
    return MyMessageBox(AText, QStringLiteral("Delete"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) == orvanta::IDYES;
}

} // namespace

// The event filter on the dialog lets a hide stop the status timer. Each Build step may return
// without creating its controls, which is why later code tests those pointers before using them.
TBroadcastPages::TBroadcastPages(QDialog *ADialog)
    : QObject(ADialog),
      FDialog(ADialog)
{
    setObjectName(QStringLiteral("BroadcastPages"));
    tmrStatusChecker = new QTimer(this);
    tmrStatusChecker->setObjectName(QStringLiteral("tmrStatusChecker"));
    tmrStatusChecker->setInterval(kStatusMs);
    connect(tmrStatusChecker, &QTimer::timeout, this, &TBroadcastPages::RefreshStatus);
    ADialog->installEventFilter(this);
    BuildSilence();
    BuildBroadcast();
    BuildLogFiles();
    BuildVideo();
}

void TBroadcastPages::BuildSilence()
{
    auto *bar = Find<QSlider>("tbTime");
    auto *threshold = Find<QWidget>("uQThreshold");
    auto *list = Find<QLineEdit>("edList");
    // All three anchors must exist, or the Silence page gets none of its extra controls.
    if (!bar || !threshold || !list)
        return;
    Label5 = new QLabel;
    Label5->setObjectName(QStringLiteral("Label5"));
    // The label is sized for "00 m 00 s" so the row does not shift as the interval text changes.
    Label5->setMinimumWidth(Label5->fontMetrics().horizontalAdvance(QStringLiteral("00 m 00 s")));
    AppendToField(bar, Label5);
    connect(bar, &QSlider::valueChanged, this, [this](int AValue) { Label5->setText(SilenceIntervalText(AValue)); });

    auto *group = new QGroupBox(QStringLiteral("При обнаружении тишины"));
    group->setObjectName(QStringLiteral("Label6"));
    auto *v = new QVBoxLayout(group);
    // The button ids 0 to 2 are what Load maps the stored action onto, and Apply maps them back by
    // adding 1.
    FAction = new QButtonGroup(this);
    const char *const captions[] = {"Перейти к следующему треку", "Начать плейлист заново",
                                    "Загрузить  аварийный плейлист"};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(captions[i]));
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        FAction->addButton(r, i);
        v->addWidget(r);
    }
    InsertRowAfter(threshold, QString(), group);

    AttachOpenPicker(list, "Button4", QStringLiteral("M3U Playlist (*.m3u *.m3u8)"));
}

void TBroadcastPages::AttachOpenPicker(QLineEdit *AEdit, const char *AButton, const QString &AFilter)
{
    QPushButton *browse = Button(AButton, QStringLiteral("..."));
    AppendToField(AEdit, browse);
    // A cancelled picker leaves the edit as it was.
    connect(browse, &QPushButton::clicked, this, [this, AEdit, AFilter] {
        // The picker starts in the folder of the path currently in the edit.
        const QString file = QFileDialog::getOpenFileName(FDialog, QString(), QFileInfo(AEdit->text()).path(), AFilter);
        if (!file.isEmpty())
            AEdit->setText(file);
    });
}

void TBroadcastPages::BuildBroadcast()
{
    auto *enable = Find<QCheckBox>("cbBroadcast");
    auto *intro = Find<QLineEdit>("edBroadcastIntro");
    auto *onAir = Find<QCheckBox>("chShowOnAir");
    auto *proxy = Find<QLineEdit>("edBroadcastProxy");
    auto *logo = Find<QLineEdit>("edStationLogo");
    auto *period = Find<QComboBox>("cbTitleUpdatePeriod");
    if (!enable || !intro || !onAir || !proxy || !logo || !period)
        return;

    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Encoders:"));
    caption->setObjectName(QStringLiteral("lbEncoders"));
    lvEncoders = new QTreeWidget;
    lvEncoders->setObjectName(QStringLiteral("lvEncoders"));
    lvEncoders->setHeaderLabels({QStringLiteral("On"), QStringLiteral("Format"), QStringLiteral("Status")});
    lvEncoders->setRootIsDecorated(false);
    lvEncoders->setColumnWidth(0, 40);
    lvEncoders->setColumnWidth(1, 320);
    lvEncoders->setMinimumHeight(140);
    // Items can be dragged, but eventFilter swallows every drop on the viewport and turns it into
    // MoveOutput, so the tree never reorders items itself.
    lvEncoders->setDragDropMode(QAbstractItemView::InternalMove);
    // The viewport is kept only so eventFilter can recognise which object received a drop.
    FEncoderViewport = lvEncoders->viewport();
    FEncoderViewport->installEventFilter(this);
    const TListButtons buttons = ListButtons("BitBtn1", "BitBtn2", "BitBtn3");
    v->addWidget(caption);
    v->addWidget(lvEncoders);
    v->addLayout(buttons.Row);
    InsertRowAfter(enable, QString(), box);
    connect(buttons.Add, &QPushButton::clicked, this, [this] { AddOrEditOutput(false); });
    connect(buttons.Edit, &QPushButton::clicked, this, [this] { AddOrEditOutput(true); });
    connect(lvEncoders, &QTreeWidget::itemDoubleClicked, this, [this] { AddOrEditOutput(true); });
    connect(buttons.Delete, &QPushButton::clicked, this, &TBroadcastPages::DeleteOutput);
    // itemChanged also fires while the code fills the list; bInUpdateList lets OutputChanged
    // ignore those signals.
    connect(lvEncoders, &QTreeWidget::itemChanged, this, &TBroadcastPages::OutputChanged);

    AttachOpenPicker(intro, "btSelectIntro", DialogFilter(BuildPlayableFileFilter()));

    // The advanced panel: the proxy and the custom encoders, hidden until asked for.
    QPushButton *advanced = Button("btBrAdvanced", QStringLiteral("Advanced"));
    QPushButton *custom = Button("btCustomEncoders", QStringLiteral("Custom encoders..."));
    InsertRowAfter(onAir, QString(), advanced);
    InsertRowAfter(proxy, QString(), custom);
    SetRowVisible(proxy, false);
    SetRowVisible(custom, false);
    // Both rows follow the custom button's visibility, so each click flips the panel between shown
    // and hidden.
    connect(advanced, &QPushButton::clicked, this, [proxy, custom] {
        const bool show = custom->isHidden();
        SetRowVisible(proxy, show);
        SetRowVisible(custom, show);
    });
    connect(custom, &QPushButton::clicked, this, [this] {
        if (!PlayerIni)
            return;
        TCustomEncodersFrm dlg(PlayerIni, nullptr);
        dlg.FStrConfirm = LangStrings[31];
        dlg.exec();
        // The list is rebuilt whatever the dialog returned, because its text comes from the
        // outputs it may have changed.
        RebuildOutputs();
    });

    AttachOpenPicker(logo, "btStationLogo", QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp)"));
    connect(period, &QComboBox::currentIndexChanged, this, &TBroadcastPages::UpdateTitlePeriod);
}

void TBroadcastPages::BuildLogFiles()
{
    auto *folder = Find<QLineEdit>("edSaveLogTo");
    auto *useHttp = Find<QCheckBox>("cbUseHttp");
    auto *exportFile = Find<QLineEdit>("edExportFile");
    auto *artworkFile = Find<QLineEdit>("edArtworkFN");
    auto *ftp = Find<QCheckBox>("cbFTPOn");
    auto *exportTitle = Find<QCheckBox>("chExportTitle");
    if (!folder || !useHttp || !exportFile || !artworkFile || !ftp || !exportTitle)
        return;

    QPushButton *selectDir = Button("Button10", QStringLiteral("..."), QStringLiteral("Select dir"));
    folder->setToolTip(QStringLiteral("Output folder"));
    AppendToField(folder, selectDir);
    // The folder picker starts from GetReportFolder(), not from the edit's text; cancelling leaves
    // the edit as it was.
    connect(selectDir, &QPushButton::clicked, this, [this, folder] {
        QString dir = GetReportFolder();
        if (SelectFolder(FDialog, dir))
            folder->setText(dir);
    });

    auto *box = new QGroupBox(QStringLiteral("HTTP Request (GET)"));
    box->setObjectName(QStringLiteral("GroupBox10"));
    auto *v = new QVBoxLayout(box);
    lvHTTPRequests = new QListWidget;
    lvHTTPRequests->setObjectName(QStringLiteral("lvHTTPRequests"));
    lvHTTPRequests->setMinimumHeight(80);
    const TListButtons buttons = ListButtons("BitBtn4", "BitBtn5", "BitBtn6");
    QPushButton *email = Button("btnEmailSettings", QStringLiteral("E-mail settings..."));
    // The e-mail button joins the same row, after the stretch.
    buttons.Row->addWidget(email);
    v->addWidget(lvHTTPRequests);
    v->addLayout(buttons.Row);
    InsertRowAfter(useHttp, QString(), box);
    connect(buttons.Add, &QPushButton::clicked, this, [this] { AddOrEditTarget(false); });
    connect(buttons.Edit, &QPushButton::clicked, this, [this] { AddOrEditTarget(true); });
    connect(lvHTTPRequests, &QListWidget::itemDoubleClicked, this, [this] { AddOrEditTarget(true); });
    connect(buttons.Delete, &QPushButton::clicked, this, &TBroadcastPages::DeleteTarget);
    connect(lvHTTPRequests, &QListWidget::itemChanged, this, &TBroadcastPages::TargetChanged);
    connect(email, &QPushButton::clicked, this, [this] { ShowEmailSettings(FDialog); });

    QPushButton *selectExport = Button("Button11", QStringLiteral("..."));
    AppendToField(exportFile, selectExport);
    connect(selectExport, &QPushButton::clicked, this, [this, exportFile] {
        // Joins the folder of the current export setting with the file name typed in the edit. For
        // example, "/var/out/now.txt" and "title.txt" give "/var/out/title.txt".
        const QString start = QFileInfo(GetNowPlayingExportFileName()).path() + QLatin1Char('/') +
                              QFileInfo(exportFile->text()).fileName();
        const QString file = QFileDialog::getSaveFileName(FDialog, QString(), start, QStringLiteral("All Files (*)"));
        if (!file.isEmpty())
            exportFile->setText(file);
    });
    QPushButton *selectArtwork = Button("btExportArtworkSelect", QStringLiteral("..."));
    AppendToField(artworkFile, selectArtwork);
    connect(selectArtwork, &QPushButton::clicked, this, [this, artworkFile] {
        const QString start = QFileInfo(GetArtworkExportFileName()).path() + QLatin1Char('/') +
                              QFileInfo(artworkFile->text()).fileName();
        const QString file = QFileDialog::getSaveFileName(FDialog, QString(), start, QStringLiteral("All Files (*)"));
        if (file.isEmpty())
            return;
        const QFileInfo fi(file);
        // The chosen extension is replaced with ".png". completeBaseName keeps inner dots, so
        // "a.b.jpg" becomes "a.b.png".
        artworkFile->setText(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".png"));
    });
    QPushButton *ftpSettings = Button("btFTPSettings", QStringLiteral("FTP settings..."));
    AppendToField(ftp, ftpSettings);
    connect(ftpSettings, &QPushButton::clicked, this, [this] { ShowFTPSettings(FDialog); });
    QPushButton *artwork = Button("btDefaultArtwork", QStringLiteral("Default artwork..."));
    InsertRowAfter(ftp, QString(), artwork);
    connect(artwork, &QPushButton::clicked, this, [this] { ShowDefaultArtwork(FDialog); });
    connect(exportTitle, &QCheckBox::toggled, this, &TBroadcastPages::UpdateExportEnabling);
}

void TBroadcastPages::BuildVideo()
{
    auto *fullscreen = Find<QCheckBox>("chVideoFullscreen");
    auto *enable = Find<QCheckBox>("chEnableVideo");
    if (!fullscreen || !enable)
        return;
    cbVideoMonitors = new QComboBox;
    cbVideoMonitors->setObjectName(QStringLiteral("cbVideoMonitors"));
    // The combo is filled in LoadVideo rather than here, so the screens are listed again each time
    // the dialog is loaded.
    AppendToField(fullscreen, cbVideoMonitors);

    auto *group = new QGroupBox(QStringLiteral("Video playback engine"));
    group->setObjectName(QStringLiteral("gbVideoPlayback"));
    auto *v = new QVBoxLayout(group);
    auto *about = new QLabel(
        QStringLiteral("In order to improve video playback support, please install Video Playback Plugin (libVLC)"));
    about->setObjectName(QStringLiteral("lbVideoPlugin"));
    about->setWordWrap(true);
    // Both labels are built here; LoadVideo shows one of them and hides the other.
    lbPluginInstalled = new QLabel(QStringLiteral("Plugin installed."));
    lbPluginInstalled->setObjectName(QStringLiteral("lbPluginInstalled"));
    QPalette green = lbPluginInstalled->palette();
    green.setColor(QPalette::WindowText, kActive);
    lbPluginInstalled->setPalette(green);
    // Debian's libVLC stands for the plug-in: the packages are named where a download would be offered.
    lbVideoPackages = new QLabel(QStringLiteral("Install the packages libvlc5 and vlc-plugin-base to play video."));
    lbVideoPackages->setObjectName(QStringLiteral("lbVideoPackages"));
    lbVideoPackages->setWordWrap(true);
    lbVideoPackages->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(about);
    v->addWidget(lbPluginInstalled);
    v->addWidget(lbVideoPackages);
    InsertRowAfter(enable, QString(), group);
}

void TBroadcastPages::Load()
{
    RebuildOutputs();
    RebuildTargets();
    if (auto *bar = Find<QSlider>("tbTime"); bar && Label5)
        Label5->setText(SilenceIntervalText(bar->value()));
    if (FAction) {
        const int action = Profile ? Profile->QAction : 1;
        // A stored action of 2 selects button 1 and 3 selects button 2; every other value,
        // including 1 and any out-of-range value, selects button 0. Without a profile the action
        // counts as 1. FLoadedAction records the shown button so that Apply can tell whether the
        // operator changed it.
        FLoadedAction = action == 2 ? 1 : action == 3 ? 2 : 0;
        FAction->button(FLoadedAction)->setChecked(true);
    }
    UpdateExportEnabling();
    UpdateTitlePeriod();
    LoadVideo();
    // The timer is started again on every Load, because a hide of the dialog stops it.
    tmrStatusChecker->start();
}

void TBroadcastPages::LoadVideo()
{
    if (!cbVideoMonitors)
        return;
    cbVideoMonitors->clear();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QSize size = screens[i]->size();
        // Rows are numbered from 1, as in "Monitor 1 (1920x1080)", while the combo index stays
        // 0-based.
        cbVideoMonitors->addItem(QString::asprintf("Monitor %d (%dx%d)", i + 1, size.width(), size.height()));
    }
    const int stored = PlayerIni ? PlayerIni->iVideoMonitorNum : 0;
    // A stored index outside the current screen count shows the first monitor. For example, a
    // stored 2 with two screens shows "Monitor 1".
    FLoadedMonitor = stored >= 0 && stored < cbVideoMonitors->count() ? stored : 0;
    cbVideoMonitors->setCurrentIndex(FLoadedMonitor);
    const bool installed = IsVideoPluginInstalled();
    lbPluginInstalled->setVisible(installed);
    lbVideoPackages->setVisible(!installed);
}

void TBroadcastPages::Apply(const QStringList &AWritten, TSettingsDialogRun &ARun)
{
    // AWritten holds the object names of the rows written at OK. These flags tell the run which
    // encoder settings it must act on.
    if (AWritten.contains(QStringLiteral("cbEncSrc")))
        ARun.EncoderSrcChanged = true;
    if (AWritten.contains(QStringLiteral("edTitleFormat")))
        ARun.EncoderTitleFormatChanged = true;
    // A stored value the operator left is kept, even one outside the choices.
    if (FAction && Profile && FAction->checkedId() >= 0 && FAction->checkedId() != FLoadedAction)
        Profile->QAction = FAction->checkedId() + 1;
    // The monitor is written only when the choice differs from the one shown. A first-monitor
    // fallback from an out-of-range stored value is therefore not saved unless the operator picks
    // another monitor.
    if (cbVideoMonitors && PlayerIni && cbVideoMonitors->currentIndex() >= 0 &&
        cbVideoMonitors->currentIndex() != FLoadedMonitor)
        PlayerIni->iVideoMonitorNum = cbVideoMonitors->currentIndex();
}

bool TBroadcastPages::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FDialog && AEvent->type() == QEvent::Hide)
        tmrStatusChecker->stop();
    // Every drop on the viewport is consumed with IgnoreAction. A move is scheduled only when the
    // drag came from this list and landed on an item while an item was current; for example,
    // dragging row 0 onto row 2 calls MoveOutput(0, 2).
    if (AEvent->type() == QEvent::Drop && AWatched == FEncoderViewport) {
        auto *drop = static_cast<QDropEvent *>(AEvent);
        QTreeWidgetItem *target = lvEncoders->itemAt(drop->position().toPoint());
        QTreeWidgetItem *selected = lvEncoders->currentItem();
        if (drop->source() == lvEncoders && target && selected) {
            const int from = lvEncoders->indexOfTopLevelItem(selected);
            const int to = lvEncoders->indexOfTopLevelItem(target);
            // After the drag has ended: the list is rebuilt.
            QTimer::singleShot(0, this, [this, from, to] { MoveOutput(from, to); });
        }
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TBroadcastPages::RebuildOutputs()
{
    if (!lvEncoders || !PlayerIni)
        return;
    // setCheckState below emits itemChanged, and this flag keeps OutputChanged from treating those
    // emissions as operator clicks.
    bInUpdateList = true;
    lvEncoders->clear();
    {
        // The outputs are read under the broadcast lock, which is released at the end of the
        // block.
        orvanta::BroadcastLocker lock;
        for (int i = 0; i < PlayerIni->BOutputs->Count(); ++i) {
            const TBroadcastOutput *o = PlayerIni->BOutputs->Items(i);
            // The status column reads "n/a" until the next timer tick fills it.
            auto *item = new QTreeWidgetItem(lvEncoders, {QString(), OutputRowText(*o, i), QStringLiteral("n/a")});
            // Clearing the drop flag stops items from accepting drops as children, so the list
            // stays flat.
            item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
            item->setCheckState(0, o->bEnabled ? Qt::Checked : Qt::Unchecked);
        }
    }
    bInUpdateList = false;
}

void TBroadcastPages::RefreshStatus()
{
    if (!lvEncoders || !PlayerIni)
        return;
    bInUpdateList = true;
    {
        orvanta::BroadcastLocker lock;
        PlayerIni->UpdateEncoderStatus();
        // The loop is bounded by both counts, so an output list and tree of different lengths are
        // walked only as far as both go.
        for (int i = 0; i < PlayerIni->BOutputs->Count() && i < lvEncoders->topLevelItemCount(); ++i) {
            const QString status = OutputStatusText(PlayerIni->BOutputs->Items(i)->Status);
            QTreeWidgetItem *item = lvEncoders->topLevelItem(i);
            item->setText(2, status);
            // "active" shows in green and "connecting" in red. Any other status clears the
            // foreground role so the default colour returns.
            if (status == QLatin1String("active"))
                item->setForeground(2, kActive);
            else if (status == QLatin1String("connecting"))
                item->setForeground(2, QColor(Qt::red));
            else
                item->setData(2, Qt::ForegroundRole, QVariant());
        }
    }
    bInUpdateList = false;
}

void TBroadcastPages::OutputChanged(QTreeWidgetItem *AItem, int AColumn)
{
    // Only column 0, the check box, carries an operator change to store.
    if (bInUpdateList || AColumn != 0 || !PlayerIni)
        return;
    const int i = lvEncoders->indexOfTopLevelItem(AItem);
    const bool on = AItem->checkState(0) == Qt::Checked;
    const auto *broadcast = Find<QCheckBox>("cbBroadcast");
    IBroadcastServices *services = orvanta::BroadcastServices();
    orvanta::BroadcastLocker lock;
    // The index is checked again under the lock, against the current number of outputs.
    if (i < 0 || i >= PlayerIni->BOutputs->Count())
        return;
    TBroadcastOutput *o = PlayerIni->BOutputs->Items(i);
    const bool was = o->bEnabled;
    if (was == on)
        return;
    o->bEnabled = on;
    if (!services)
        return;
    // Unchecking stops the encoder. Checking starts it only while the page's broadcast box is
    // checked; otherwise only the flag is stored.
    if (was)
        services->StopEncoder(i);
    else if (broadcast && broadcast->isChecked())
        services->StartEncoder(i);
}

void TBroadcastPages::AddOrEditOutput(bool AEdit)
{
    if (!PlayerIni)
        return;
    // An Idx of -1 makes the editor add a new output. Edit uses the first selected row, and does
    // nothing when no row is selected.
    int idx = -1;
    if (AEdit) {
        const QList<QTreeWidgetItem *> selected = lvEncoders->selectedItems();
        if (selected.isEmpty())
            return;
        idx = lvEncoders->indexOfTopLevelItem(selected.first());
    }
    const auto editor = std::make_unique<TEncoderEditFrm>(FDialog);
    editor->Idx = idx;
    editor->BroadcastSettings = PlayerIni;
    editor->sConfirm->setText(LangStrings[47]);
    editor->HelpFilePath = GetHelpFileName();
    editor->LangFilePath = GetLangFileName();
    editor->LangFileSect = QStringLiteral("Settings.Captions");
    // The list is rebuilt only when the editor is accepted.
    if (editor->exec() == QDialog::Accepted)
        RebuildOutputs();
}

void TBroadcastPages::DeleteOutput()
{
    const QList<QTreeWidgetItem *> selected = lvEncoders->selectedItems();
    if (!PlayerIni || selected.isEmpty())
        return;
    const int i = lvEncoders->indexOfTopLevelItem(selected.first());
    if (!Ask(LangStrings[31] + QStringLiteral("\n\nThe output's listener statistics are deleted at once, even if "
                                              "the settings are then cancelled.")))
        return;
    {
        IBroadcastServices *services = orvanta::BroadcastServices();
        orvanta::BroadcastLocker lock;
        if (i < 0 || i >= PlayerIni->BOutputs->Count())
            return;
        // The encoder is stopped while index i still refers to it, and its statistics go before
        // the output is deleted, while its EncoderID can still be read.
        if (services)
            services->StopEncoder(i);
        DeleteListenerStats(PlayerIni->BOutputs->Items(i)->EncoderID);
        PlayerIni->BOutputs->Delete(i);
    }
    RebuildOutputs();
}

void TBroadcastPages::MoveOutput(int AFrom, int ATo)
{
    if (!PlayerIni)
        return;
    {
        orvanta::BroadcastLocker lock;
        const int n = PlayerIni->BOutputs->Count();
        // Out-of-range and same-index moves return without touching the list.
        if (AFrom < 0 || ATo < 0 || AFrom >= n || ATo >= n || AFrom == ATo)
            return;
        PlayerIni->BOutputs->Move(AFrom, ATo);
    }
    RebuildOutputs();
}

void TBroadcastPages::RebuildTargets()
{
    if (!lvHTTPRequests || !PlayerIni)
        return;
    // Like bInUpdateList, this flag makes TargetChanged ignore the item changes made while the
    // list is filled.
    FUpdatingHTTP = true;
    lvHTTPRequests->clear();
    for (int i = 0; i < PlayerIni->HTTPReq->Count(); ++i) {
        const THTTPRequest *r = PlayerIni->HTTPReq->Items(i);
        auto *item = new QListWidgetItem(r->URL, lvHTTPRequests);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(r->Enabled ? Qt::Checked : Qt::Unchecked);
    }
    FUpdatingHTTP = false;
}

void TBroadcastPages::TargetChanged(QListWidgetItem *)
{
    if (FUpdatingHTTP || !PlayerIni)
        return;
    // Any single change rewrites every target's Enabled flag from the row at the same index, for
    // as many rows as both lists have.
    for (int i = 0; i < lvHTTPRequests->count() && i < PlayerIni->HTTPReq->Count(); ++i)
        PlayerIni->HTTPReq->Items(i)->Enabled = lvHTTPRequests->item(i)->checkState() == Qt::Checked;
}

void TBroadcastPages::AddOrEditTarget(bool AEdit)
{
    int idx = -1;
    if (AEdit) {
        const QList<QListWidgetItem *> selected = lvHTTPRequests->selectedItems();
        if (selected.isEmpty())
            return;
        idx = lvHTTPRequests->row(selected.first());
    }
    // The request dialog gets only the index; -1 means a new target.
    const auto dlg = std::make_unique<TFrmHttpRequest>(FDialog);
    dlg->Idx = idx;
    if (dlg->exec() == QDialog::Accepted)
        RebuildTargets();
}

void TBroadcastPages::DeleteTarget()
{
    const QList<QListWidgetItem *> selected = lvHTTPRequests->selectedItems();
    if (!PlayerIni || selected.isEmpty())
        return;
    const int i = lvHTTPRequests->row(selected.first());
    if (!Ask(QStringLiteral("Are you sure you want to delete selected HTTP request?")))
        return;
    // A row beyond the request count deletes nothing. The list is rebuilt either way, so it
    // matches PlayerIni again.
    if (i < PlayerIni->HTTPReq->Count())
        PlayerIni->HTTPReq->Delete(i);
    RebuildTargets();
}

void TBroadcastPages::UpdateExportEnabling()
{
    const auto *exportTitle = Find<QCheckBox>("chExportTitle");
    const bool on = exportTitle && exportTitle->isChecked();
    // The three buttons are enabled only while the export-title box is checked; if that box is not
    // found, they are disabled.
    for (const char *name : {"Button11", "btExportArtworkSelect", "btFTPSettings"})
        if (auto *w = Find<QWidget>(name))
            w->setEnabled(on);
}

void TBroadcastPages::UpdateTitlePeriod()
{
    const auto *period = Find<QComboBox>("cbTitleUpdatePeriod");
    // The period row is shown only when the combo's second entry, index 1, is selected.
    if (auto *box = Find<QWidget>("nbMetaUpdatePeriod"); box && period)
        SetRowVisible(box, period->currentIndex() == 1);
}
