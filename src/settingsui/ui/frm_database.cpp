/*
 * Builds the MySQL and SQLite dialogs that choose where the track database lives; both read and
 * write SystemIni. TMySqlFrm loads the stored connection into four edits and can run a TMySqlTrial
 * on the typed values. Its OK passes only when the database name passes CheckDatabaseName, and
 * ShowMySql then stores what was typed. TSQLiteFrm shows two read-only file paths to pick from,
 * and ShowSQLite stores only that choice.
 */
#include "settingsui/ui/frm_database.h"

#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "settingsui/database/database_values.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using orvanta::settingsui::named;

namespace {
const QString kMySqlCaption = QStringLiteral("MySQL");
}

TMySqlFrm::TMySqlFrm(QWidget *AParent) : QDialog(AParent), FTrial(new TMySqlTrial(this))
{
    setObjectName(QStringLiteral("MySqlFrm"));
    setWindowTitle(kMySqlCaption);
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The label's object name is "lb" plus the edit name without its first two characters, so
    // edHost gives lbHost.
    const auto edit = [this, form](const char *AName, const QString &ALabel) {
        auto *e = named(new QLineEdit(this), AName);
        e->setMinimumWidth(220);
        auto *l = new QLabel(ALabel, this);
        l->setObjectName(QStringLiteral("lb") + QLatin1String(AName + 2));
        form->addRow(l, e);
        return e;
    };
    edHost = edit("edHost", QStringLiteral("Host"));
    edUser = edit("edUser", QStringLiteral("Username"));
    edPass = edit("edPass", QStringLiteral("Password"));
    edPass->setEchoMode(QLineEdit::Password);
    edDatabase = edit("edDatabase", QStringLiteral("Database name"));
    v->addLayout(form);
    auto *buttons = orvanta::settingsui::dialogButtons(this, &btOK, &btCancel);
    btTest = named(new QPushButton(QStringLiteral("Test"), this), "btTest");
    btTest->setAutoDefault(false);
    buttons->insertWidget(0, btTest);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    const TMySqlValues stored = TMySqlValues::Load(*SystemIni);
    edHost->setText(stored.Host);
    edUser->setText(stored.User);
    edPass->setText(stored.Pass);
    edDatabase->setText(stored.Database);
    // OK is routed to Confirm instead of accept, so a refused database name keeps the dialog open.
    disconnect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btOK, &QPushButton::clicked, this, &TMySqlFrm::Confirm);
    connect(btTest, &QPushButton::clicked, this, &TMySqlFrm::Test);
    // The trial's answer re-enables Test, restores the cursor that Test changed, and shows the
    // text as information or as an error according to AOk.
    connect(FTrial, &TMySqlTrial::Finished, this, [this](bool AOk, const QString &AText) {
        btTest->setEnabled(true);
        unsetCursor();
        MyMessageBox(AText, kMySqlCaption, AOk ? orvanta::MB_ICONINFORMATION : orvanta::MB_ICONERROR);
    });
    TranslateCaptions(this, QStringLiteral("MySQL.Captions"), false);
}

// The trial must end before the object it reports to.
TMySqlFrm::~TMySqlFrm() { delete FTrial; }

void TMySqlFrm::showEvent(QShowEvent *AEvent)
{
    ApplyStandardFont(this);
    QDialog::showEvent(AEvent);
}

TMySqlValues TMySqlFrm::Typed() const
{
    return {edHost->text(), edUser->text(), edPass->text(), edDatabase->text()};
}

void TMySqlFrm::Test()
{
    // When Start returns false nothing here changes. Otherwise Test stays disabled and the busy
    // cursor shows until Finished arrives.
    if (!FTrial->Start(Typed()))
        return;
    btTest->setEnabled(false);
    setCursor(Qt::BusyCursor);
}

// A database name the connection would refuse is not stored; the dialog stays open.
void TMySqlFrm::Confirm()
{
    // An empty text means the name is acceptable. Otherwise the text is shown and focus goes to
    // the database field.
    const QString nameError = Typed().CheckDatabaseName();
    if (!nameError.isEmpty()) {
        MyMessageBox(QStringLiteral("Error: ") + nameError, kMySqlCaption, orvanta::MB_ICONERROR);
        edDatabase->setFocus();
        return;
    }
    accept();
}

TSQLiteFrm::TSQLiteFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("SQLiteFrm"));
    setWindowTitle(QStringLiteral("SQLite"));
    auto *v = new QVBoxLayout(this);
    auto *box = named(new QGroupBox(QStringLiteral("Database file location"), this), "gbLocation");
    auto *b = new QVBoxLayout(box);
    const TSQLiteValues values = TSQLiteValues::Load(*SystemIni);
    // Each call adds a radio button with a read-only path edit under it and hands the edit back
    // through AEdit; the paths are shown, not edited.
    const auto choice = [this, box, b](const char *AName, const char *AEditName, const QString &ACaption,
                                       const QString &APath, QLineEdit **AEdit) {
        auto *r = named(new QRadioButton(ACaption, box), AName);
        b->addWidget(r);
        *AEdit = named(new QLineEdit(APath, box), AEditName);
        (*AEdit)->setReadOnly(true);
        (*AEdit)->setMinimumWidth(360);
        b->addWidget(*AEdit);
        return r;
    };
    rbShared = choice("rbShared", "edSharedPath", QStringLiteral("Shared database"), values.SharedPath, &edSharedPath);
    rbDedicated = choice("rbDedicated", "edDedicatedPath", QStringLiteral("Dedicated database"), values.DedicatedPath,
                         &edDedicatedPath);
    (values.Dedicated ? rbDedicated : rbShared)->setChecked(true);
    v->addWidget(box);
    v->addLayout(orvanta::settingsui::dialogButtons(this, &btOK, &btCancel));
    setFixedSize(sizeHint());
    TranslateCaptions(this, QStringLiteral("SQLite.Captions"), false);
}

void TSQLiteFrm::showEvent(QShowEvent *AEvent)
{
    ApplyStandardFont(this);
    QDialog::showEvent(AEvent);
}

void TSQLiteFrm::Store() const
{
    // Reloads the stored values and changes only Dedicated, so the stored paths are written back
    // as they were.
    TSQLiteValues v = TSQLiteValues::Load(*SystemIni);
    v.Dedicated = !rbShared->isChecked();
    v.Store(*SystemIni);
}

bool ShowMySql(QWidget *AOwner)
{
    TMySqlFrm f(AOwner);
    // Cancel or closing returns false and stores nothing. The typed values are read from the
    // dialog, which still exists after exec returns.
    if (f.exec() != QDialog::Accepted)
        return false;
    f.Typed().Store(*SystemIni);
    return true;
}

bool ShowSQLite(QWidget *AOwner)
{
    TSQLiteFrm f(AOwner);
    if (f.exec() != QDialog::Accepted)
        return false;
    f.Store();
    return true;
}
