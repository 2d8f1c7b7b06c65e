/*
 * Adds the controls of some settings pages that sit beside their bound rows, runs the check before
 * OK and does the work after the rows are written. ControlPageFooter builds a button row for pages
 * 10, 12 and 13, and PrepareControlPages sets up link labels and initial visibility once the pages
 * exist. These functions find their controls in ADialog by object name, so the names used here
 * must match those of the bound rows. CheckControlPages runs before the dialog closes.
 * ApplyControlPages runs after the rows were written and gets the written names and their values.
 */
#include "settingsui/ui/control_pages.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "scheduler/commands/sched_commands.h"
#include "settingsui/dialog/control_rows.h"
#include "settingsui/dialog/remote_password.h"
#include "settingsui/ui/form_rows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The two weather key edits, shown and hidden together; the first one alone tells whether they are
// visible.
const char *const kWeatherKeys[] = {"edOwmApiKey", "edAccuKey"};

// The object name lets other code find the button with findChild.
QPushButton *Button(const char *AName, const char *ACaption)
{
    auto *b = new QPushButton(QString::fromUtf8(ACaption));
    b->setObjectName(QString::fromLatin1(AName));
    return b;
}

// Does nothing when the dialog has no password edit.
void ShowPassword(QWidget *ADialog, bool AShow)
{
    if (auto *e = ADialog->findChild<QLineEdit *>(QStringLiteral("edRemotePassword")))
        e->setEchoMode(AShow ? QLineEdit::Normal : QLineEdit::Password);
}

// SetRowVisible hides the whole form row, so the label and the appended "Get API key" link go with
// the edit.
void SetWeatherKeysVisible(QWidget *ADialog, bool AVisible)
{
    for (const char *name : kWeatherKeys)
        if (auto *edit = ADialog->findChild<QWidget *>(QString::fromLatin1(name)))
            SetRowVisible(edit, AVisible);
}

// The weather services' pages where a station gets its own key.
void AddKeyLinks(QWidget *ADialog)
{
    const struct
    {
        const char *Edit, *Link, *Url;
    } links[] = {{"edOwmApiKey", "lbOwmApi", "https://home.openweathermap.org/api_keys"},
                 {"edAccuKey", "lbAccuApi", "https://developer.accuweather.com/user/me/apps"}};
    // An edit that is not on the dialog gets no link, so no label is left without a row.
    for (const auto &l : links) {
        auto *edit = ADialog->findChild<QWidget *>(QString::fromLatin1(l.Edit));
        if (!edit)
            continue;
        auto *link = new QLabel(QStringLiteral("<a href=\"%1\">Get API key</a>").arg(QString::fromLatin1(l.Url)));
        link->setObjectName(QString::fromLatin1(l.Link));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The label is the connection's context, so the connection ends when the label is
        // destroyed.
        QObject::connect(link, &QLabel::linkActivated, link, [](const QString &AUrl) { QDesktopServices::openUrl(QUrl(AUrl)); });
        // The link is placed in the edit's own form row, which is why hiding that row hides the
        // link too.
        AppendToField(edit, link);
    }
}

// Only the first key is checked, which holds because SetWeatherKeysVisible always changes both
// rows at once.
bool WeatherKeysVisible(QWidget *ADialog)
{
    auto *edit = ADialog->findChild<QWidget *>(QString::fromLatin1(kWeatherKeys[0]));
    return edit && !edit->isHidden();
}

} // namespace

// Lambdas use ADialog as their context, so they are disconnected when the dialog is destroyed;
// ADialog is captured by pointer and read only when clicked.
QWidget *ControlPageFooter(int APage, QWidget *ADialog)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    switch (APage) {
    case 10: {
        QPushButton *keys = Button("btHotKeys", "Hot Keys...");
        QObject::connect(keys, &QPushButton::clicked, ADialog, [ADialog] {
            // No settings windows service means the click does nothing.
            if (ISettingsWindows *w = orvanta::SettingsWindows())
                w->ShowHotKeys(ADialog);
        });
        row->addWidget(keys);
        break;
    }
    case 12: {
        QPushButton *generate = Button("btRemoteGenerate", "Generate");
        auto *show = new QCheckBox(QStringLiteral("Show password"));
        show->setObjectName(QStringLiteral("chRemoteShowPass"));
        QObject::connect(generate, &QPushButton::clicked, ADialog, [ADialog] {
            if (auto *e = ADialog->findChild<QLineEdit *>(QStringLiteral("edRemotePassword")))
                e->setText(GenerateRemotePassword());
        });
        // Toggling the box switches the password edit between masked and plain text.
        QObject::connect(show, &QCheckBox::toggled, ADialog, [ADialog](bool AOn) { ShowPassword(ADialog, AOn); });
        row->addWidget(generate);
        row->addWidget(show);
        break;
    }
    case 13: {
        QPushButton *settings = Button("btWeatherSettings", "Settings");
        QObject::connect(settings, &QPushButton::clicked, ADialog,
                         [ADialog] { SetWeatherKeysVisible(ADialog, !WeatherKeysVisible(ADialog)); });
        row->addWidget(settings);
        break;
    }
    default:
        // Deleting the box also deletes its layout, since nothing was added for this page.
        delete box;
        return nullptr;
    }
    // The stretch after the widgets keeps them at the left of the row.
    row->addStretch(1);
    return box;
}

void PrepareControlPages(QWidget *ADialog)
{
    AddKeyLinks(ADialog);
    ShowPassword(ADialog, false);
    SetWeatherKeysVisible(ADialog, false);
}

bool CheckControlPages(QWidget *ADialog)
{
    const auto *enable = ADialog->findChild<QCheckBox *>(QStringLiteral("chAPIEnable"));
    auto *password = ADialog->findChild<QLineEdit *>(QStringLiteral("edRemotePassword"));
    // True lets OK go on: controls missing, API not enabled, or a password already set.
    if (!enable || !password || !enable->isChecked() || !password->text().isEmpty())
        return true;
    if (MyMessageBox(QStringLiteral("Remote control cannot be enabled without a password. Generate one now?"),
                     QStringLiteral("Remote Control"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) == orvanta::IDYES) {
        // After "Yes" the new password is filled in and shown, but false is still returned, so the
        // user sees it and presses OK again.
        password->setText(GenerateRemotePassword());
        // Checking the box fires toggled, which unmasks the password through ShowPassword.
        if (auto *show = ADialog->findChild<QCheckBox *>(QStringLiteral("chRemoteShowPass")))
            show->setChecked(true);
    }
    return false;
}

void ApplyControlPages(const QStringList &AWritten, const TControlValues &AValues, TSettingsDialogRun &ARun)
{
    // Only when the volume value was given and is off; a missing key leaves Volume as it is.
    if (Profile && AValues.contains(QStringLiteral("cbcvolume")) && !AValues.value(QStringLiteral("cbcvolume")).toBool())
        Profile->Volume = 1000;
    // The delay reaches the scheduler only when that row was written and the services object is a
    // TSchedulerCommands.
    if (AWritten.contains(QStringLiteral("flDTMFDelay")))
        if (auto *c = dynamic_cast<orvanta::scheduler::TSchedulerCommands *>(orvanta::SchedulerServices()))
            c->Dtmf().SetDelay(int(std::lround(AValues.value(QStringLiteral("flDTMFDelay")).toDouble() * 1000.0)));
    // The flag is left for the dialog run to act on after the dialog closes.
    if (NeedsDtmfRestart(AWritten))
        ARun.NeedReinitDtmf = true;
}
