#include "settingsui/ui/style_page.h"

#include "controls/frm_myinputquery.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "settingsui/style/style_files.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

void Refill(QComboBox *AList, const QString &ASelect)
{
    AList->clear();
    AList->addItems(StyleFileNames(DataFolder));
    AList->setCurrentIndex(AList->findText(ASelect));
}

void Warn(const QString &AText)
{
    MyMessageBox(AText, QStringLiteral("Style"), orvanta::MB_OK | orvanta::MB_ICONWARNING);
}

} // namespace

QWidget *StyleFilesRow(QWidget *ADialog)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    auto *list = new QComboBox;
    list->setObjectName(QStringLiteral("cbStyle"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("btSaveOVStyle"));
    auto *remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("BitBtn10"));
    row->addWidget(new QLabel(QStringLiteral("Style")));
    row->addWidget(list, 1);
    row->addWidget(save);
    row->addWidget(remove);
    Refill(list, Profile ? Profile->CurrentStyleName : QString());
    QObject::connect(save, &QPushButton::clicked, ADialog, [ADialog, list] {
        QString name = list->currentText();
        if (!Profile || !MyInputQuery(QStringLiteral("Style name"), QString(), name, ADialog))
            return;
        const QString error = SaveProfileStyle(*Profile, DataFolder, name);
        if (!error.isEmpty())
            return Warn(error);
        Refill(list, name);
    });
    QObject::connect(remove, &QPushButton::clicked, ADialog, [list] {
        const QString name = list->currentText();
        if (name.isEmpty())
            return;
        const QString error = DeleteStyleFile(DataFolder, name);
        if (!error.isEmpty())
            return Warn(error);
        Refill(list, QString());
    });
    return box;
}
