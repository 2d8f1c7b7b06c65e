/*
 * Modal picker of the available DSPs. On first show it reads the two family switches from the
 * plugins system ini and fills the list from TDSPManager::CreateAvailableDSPList. The list is
 * rebuilt after a family switch changes or after the LV2 folders change. OK or a double-click sets
 * SelectedDSP to the chosen entry, or to nullptr, and accepts. Turning a family off asks for
 * confirmation first, and each accepted change is written straight into the ini.
 */
#include "frames/ui/frm_dsplist.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_plugins.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_dspitems.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/ui/frm_pluginfolders.h"
#include "frames/ui/mz_confirm_checkbox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TDSPListFrm::TDSPListFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("DSPAdd"));
    setWindowTitle(QStringLiteral("DSP"));
    auto *v = new QVBoxLayout(this);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    v->addWidget(ListView1, 1);
    Label45 = new TMzConfirmCheckBox(QStringLiteral("Winamp DSP plug-ins"), this);
    Label45->setObjectName(QStringLiteral("Label45"));
    // That family has no peer on this system: its stored switch is kept but cannot be turned on.
    Label45->setEnabled(false);
    chVstplugins = new TMzConfirmCheckBox(QStringLiteral("LV2 plug-ins"), this);
    chVstplugins->setObjectName(QStringLiteral("chVstplugins"));
    auto *switches = new QHBoxLayout();
    switches->addWidget(Label45);
    switches->addWidget(chVstplugins);
    switches->addStretch(1);
    v->addLayout(switches);
    auto *buttons = new QHBoxLayout();
    Button3 = new QPushButton(QStringLiteral("Plugin folders..."), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("Refresh list"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // The refresh button is hidden but stays connected to RefreshList.
    Button4->setVisible(false);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    resize(420, 320);

    // Builds one handler per check box. It asks only while the box is checked, that is, before it
    // is turned off, and Cancel sets AAllow to false.
    auto confirm = [](const QString &AText, const QString &ACaption) {
        return [AText, ACaption](TMzConfirmCheckBox *ABox, bool &AAllow) {
            // Switching on asks nothing.
            if (ABox->isChecked())
                AAllow = MyMessageBox(AText, ACaption, orvanta::MB_OKCANCEL | orvanta::MB_ICONWARNING) ==
                         orvanta::IDOK;
        };
    };
    Label45->OnBeforeChange = confirm(QStringLiteral("All Winamp DSP plugins will be stopped. Are you sure?"),
                                      QStringLiteral("Turn off Winamp plugins"));
    chVstplugins->OnBeforeChange = confirm(QStringLiteral("All LV2 plugins will be stopped. Are you sure?"),
                                           QStringLiteral("Turn off LV2 plugins"));
    // Both toggles go through FamilySwitched, which ignores them until the first show has
    // finished.
    connect(Label45, &QCheckBox::toggled, this, [this] { FamilySwitched(Label45); });
    connect(chVstplugins, &QCheckBox::toggled, this, [this] { FamilySwitched(chVstplugins); });
    connect(Button1, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { RefreshList(); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { OkClick(); });
    TranslateCaptions(this, QStringLiteral("DSPAdd.Captions"), false);
}

TDSPListFrm::~TDSPListFrm() = default;

void TDSPListFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The boxes are set from the ini before FInit is true, so these programmatic toggles neither
    // write the ini back nor refresh the list.
    if (FInit)
        return;
    if (PluginFontProc())
        PluginFontProc()(this);
    if (const TSystemIniBase *ini = GetPluginsSystemIni()) {
        Label45->setChecked(ini->AllowWinampPlugins);
        chVstplugins->setChecked(ini->AllowVstPlugins);
    }
    FInit = true;
    RefreshList();
}

void TDSPListFrm::RefreshList()
{
    // The old selection points into the list about to be replaced, so it is cleared first.
    SelectedDSP = nullptr;
    ListView1->clear();
    FL = TDSPManager::CreateAvailableDSPList();
    // List rows follow FL item by item; OkClick relies on this to map a row to an FL entry.
    for (int i = 0; i < FL->Count(); ++i)
        ListView1->addItem(FL->Items(i)->DispName);
}

void TDSPListFrm::FamilySwitched(TMzConfirmCheckBox *ABox)
{
    if (!FInit)
        return;
    TSystemIniBase *ini = GetPluginsSystemIni();
    if (!ini)
        return;
    // Any box other than Label45 is taken to be the LV2 switch.
    if (ABox == Label45)
        ini->AllowWinampPlugins = ABox->isChecked();
    else
        ini->AllowVstPlugins = ABox->isChecked();
    RefreshList();
}

void TDSPListFrm::OkClick()
{
    // A current row alone is not enough: its item must also be selected. Otherwise SelectedDSP is
    // nullptr and the dialog still accepts, so callers must check it.
    const int row = ListView1->currentRow();
    SelectedDSP = FL && row >= 0 && row < FL->Count() && ListView1->currentItem() &&
                          ListView1->currentItem()->isSelected()
                      ? FL->Items(row)
                      : nullptr;
    accept();
}

void TDSPListFrm::Button3Click()
{
    TSystemIniBase *ini = GetPluginsSystemIni();
    if (!ini)
        return;
    // Compared as folders: a trailing "/" makes no other folder.
    auto folder = [ini] {
        // The folder list is joined into one string, and only its end is stripped of slashes. For
        // example, "/usr/lib/lv2/" and "/USR/LIB/LV2" count as unchanged, so nothing is reloaded.
        QString f = ini->VSTFolder.join(QLatin1Char('\n')).trimmed();
        while (f.endsWith(QLatin1Char('/')))
            f.chop(1);
        return f;
    };
    const QString old = folder();
    TPluginFoldersFrm dlg(this);
    // A cancelled folders dialog changes nothing.
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (old.compare(folder(), Qt::CaseInsensitive) == 0)
        return;
    // Dropping the list stops the running plug-ins; the refresh lists the new folder.
    const bool allow = ini->AllowVstPlugins;
    ini->AllowVstPlugins = false;
    RefreshPluginList();
    // The user's LV2 switch is restored before the list is rebuilt, so the reload leaves that
    // setting as it was.
    ini->AllowVstPlugins = allow;
    RefreshList();
}
