/*
 * Builds the "Plugin Location" dialog and ties it to the plug-in settings. Each show refills both
 * fields from the current settings, OK writes the second field back into the system ini's folder
 * list, and Cancel writes nothing. The first field only shows the program's own plug-in folder.
 * Each "open folder" link opens its field's folder on the desktop; the second one first offers to
 * create a missing folder.
 */
#include "frames/ui/frm_pluginfolders.h"

#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "audio/dsp/ov_plugins.h"
#include "core/settings/basetype_settings.h"
#include "core/util/mz_utils_msgbox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// A label whose only content is a link. The "#" target is never followed, because the dialog
// handles linkActivated itself and decides which folder to open.
QLabel *linkLabel(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(QStringLiteral("<a href=\"#\">open folder</a>"), AParent);
    l->setObjectName(QLatin1String(AName));
    l->setCursor(Qt::PointingHandCursor);
    // The link can be followed with the mouse or the keyboard, while the label text itself stays
    // neither selectable nor editable.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

void openFolder(const QString &AFolder)
{
    OpenWithDesktop(QUrl::fromLocalFile(AFolder));
}

} // namespace

TPluginFoldersFrm::TPluginFoldersFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("PluginFolders"));
    setWindowTitle(QStringLiteral("Plugin Location"));
    auto *g = new QGridLayout(this);
    auto *label1 = new QLabel(QStringLiteral("Winamp DSP plugins"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    Label27 = linkLabel(this, "Label27");
    auto *label3 = new QLabel(QStringLiteral("LV2 plugins"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button2 = new QPushButton(QStringLiteral("..."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Label2 = linkLabel(this, "Label2");
    g->addWidget(label1, 0, 0, 1, 2);
    g->addWidget(Label27, 0, 2, Qt::AlignRight);
    g->addWidget(Edit1, 1, 0, 1, 2);
    g->addWidget(Button1, 1, 2);
    g->addWidget(label3, 2, 0, 1, 2);
    g->addWidget(Label2, 2, 2, Qt::AlignRight);
    g->addWidget(Edit2, 3, 0, 1, 2);
    g->addWidget(Button2, 3, 2);
    auto *buttons = new QHBoxLayout();
    Button3 = new QPushButton(QStringLiteral("OK"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setDefault(true);
    Button4 = new QPushButton(QStringLiteral("Cancel"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    g->addLayout(buttons, 4, 0, 1, 3);
    // Both edits span columns 0 and 1, so this minimum width of 320 pixels keeps long paths
    // readable.
    g->setColumnMinimumWidth(0, 320);

    connect(Button2, &QPushButton::clicked, this, [this] {
        // The picker starts at the folder typed so far. Cancelling it returns an empty string,
        // which leaves the field as it was.
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), Edit2->text().trimmed());
        if (!dir.isEmpty())
            Edit2->setText(dir);
    });
    connect(Label27, &QLabel::linkActivated, this, [this] { openFolder(Edit1->text()); });
    connect(Label2, &QLabel::linkActivated, this, [this] { OpenPluginFolder(); });
    connect(Button3, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    TranslateCaptions(this, QStringLiteral("PluginFolders.Captions"), false);
}

void TPluginFoldersFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The font hook is optional. When present, it is applied on each show, before the fields are
    // filled.
    if (PluginFontProc())
        PluginFontProc()(this);
    // Both fields are read from the settings on every show, so edits dropped with Cancel do not
    // reappear the next time.
    Edit1->setText(GetPluginsFolder());
    // The settings hold a list, shown one entry per line, and an empty list gives an empty field.
    // Without a system ini, the field keeps whatever it held before.
    if (const TSystemIniBase *ini = GetPluginsSystemIni())
        Edit2->setText(ini->VSTFolder.join(QLatin1Char('\n')).trimmed());
}

bool TPluginFoldersFrm::OpenPluginFolder()
{
    const QString folder = Edit2->text().trimmed();
    // An empty field ends here without any question and also returns false.
    if (folder.isEmpty())
        return false;
    // mkpath creates every missing level, so for "a/b" it makes both "a" and "a/b".
    if (!QDir(folder).exists()) {
        if (MyMessageBox(QStringLiteral("Directory does not exist, create?"), QStringLiteral("Create directory"),
                         orvanta::MB_YESNO | orvanta::MB_ICONQUESTION) != orvanta::IDYES)
            return false;
        // Created as the user, with no shell: a folder the user cannot create is reported, not forced.
        if (!QDir().mkpath(folder)) {
            ShowErrorBox(QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(folder)));
            return false;
        }
    }
    openFolder(folder);
    return true;
}

void TPluginFoldersFrm::OkClick()
{
    if (TSystemIniBase *ini = GetPluginsSystemIni()) {
        QString folder = Edit2->text().trimmed();
        // The folder is stored with exactly one trailing slash: "/usr/lib/lv2" becomes
        // "/usr/lib/lv2/", while "/usr/lib/lv2/" is kept as it is. An empty field clears the list
        // rather than storing an empty entry.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        ini->VSTFolder = folder.isEmpty() ? QStringList() : QStringList{folder};
    }
    // accept runs even without a system ini, so OK always closes the dialog.
    accept();
}
