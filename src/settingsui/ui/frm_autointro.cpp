/*
 * Two dialogs over the profile's auto-intro rules. TAutoIntroFrm shows FList, a rule list over the
 * profile's AutoJingles, as checkable, draggable rows. Add, edit, delete, move and the check boxes
 * change the profile's rules at once, and FillList rebuilds the rows from FList after each change.
 * TAutoIntroRuleFrm loads one rule, or defaults for a new one, through a TAutoIntroRuleForm, and
 * on OK checks the form and stores it. Closing the list dialog by any route stores the enable flag
 * and saves the profile.
 */
#include "settingsui/ui/frm_autointro.h"

#include "settingsui/ui/dialog_button_row.h"

#include "core/items/ov_filetypes.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/settings/help_pages.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_msgbox.h"
#include "library/ui/mz_tags_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>



namespace {

// Conditions store the field's index, and TranslateLists looks up the keys "CF0", "CF1" and so on.
// The order here is therefore the index meaning in every stored rule.
const QStringList kAutoIntroFields{QStringLiteral("Artist"), QStringLiteral("Genre"), QStringLiteral("Comment"),
                          QStringLiteral("File name"), QStringLiteral("Year"), QStringLiteral("BPM"),
                          QStringLiteral("Rating"), QStringLiteral("Duration")};
// These are stored by index as well, with the translation keys "CR0" to "CR6".
const QStringList kAutoIntroRules{QStringLiteral("Starts with"), QStringLiteral("Ends with"), QStringLiteral("Contains"),
                         QStringLiteral("Not contains"), QStringLiteral("Equals"), QStringLiteral("Not equals"),
                         QStringLiteral("In range")};

QPushButton *autoIntroHelpButton(QWidget *AParent)
{
    auto *b = new QPushButton(QStringLiteral("?"), AParent);
    b->setObjectName(QStringLiteral("btnHelp"));
    b->setAutoDefault(false);
    // The connection uses AParent as its context, so it ends with the dialog.
    QObject::connect(b, &QPushButton::clicked, AParent,
                     [] { ShowHtmlHelp(orvanta::HelpTopicFile(GetHelpFileName(), QStringLiteral("::/auto-intro.htm"))); });
    return b;
}

QComboBox *autoIntroListBox(QWidget *AParent, const QString &AName, const QStringList &AItems, bool AEditable = false)
{
    auto *c = new QComboBox(AParent);
    c->setObjectName(AName);
    c->addItems(AItems);
    c->setEditable(AEditable);
    return c;
}

} // namespace

TAutoIntroRuleFrm::TAutoIntroRuleFrm(TProfile &AProfile, int AIndex, QWidget *AParent)
    : QDialog(AParent)
    , FProfile(AProfile)
{
    setObjectName(QStringLiteral("AutoIntroRuleFrm"));
    setWindowTitle(QStringLiteral("Rule"));
    // An index outside the list leaves InAJ null. The editor then starts from new-rule defaults,
    // and accept appends a rule.
    if (AIndex >= 0 && AIndex < AProfile.AutoJingles->Count())
        InAJ = AProfile.AutoJingles->Items(AIndex);
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    form->addRow(QStringLiteral("Name"), edName);
    auto *source = new QHBoxLayout;
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    btnPath = new QToolButton(this);
    btnPath->setObjectName(QStringLiteral("btnPath"));
    btnPath->setText(QStringLiteral("..."));
    btnPath->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnPath);
    menu->addAction(QStringLiteral("Select folder..."), this, [this] {
        QString d = edPath->text();
        // SelectFolder starts at the current text, updates d in place and returns whether a folder
        // was chosen. Cancelling leaves the field unchanged.
        if (SelectFolder(this, d))
            edPath->setText(d);
    });
    menu->addAction(QStringLiteral("Select playlist..."), this, [this] {
        const QFileInfo fi(edPath->text());
        const bool m3u = fi.suffix().compare(QLatin1String("m3u"), Qt::CaseInsensitive) == 0
                         || fi.suffix().compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
        // If the field holds a playlist, the dialog opens on that file; otherwise it opens on the
        // parent path. For example, "/a/b.m3u" opens at "/a/b.m3u", while the folder "/a/b" opens
        // at "/a".
        const QString f = QFileDialog::getOpenFileName(this, QString(), m3u ? fi.filePath() : fi.path(),
                                                       orvanta::QtNameFilter(QStringLiteral("Playlist|*.m3u;*.m3u8")));
        if (!f.isEmpty())
            edPath->setText(f);
    });
    menu->addAction(QStringLiteral("Select file..."), this, [this] {
        const QFileInfo fi(edPath->text());
        // An existing file is preselected; any other text is passed as the starting directory.
        const QString f = QFileDialog::getOpenFileName(this, QString(), fi.isFile() ? fi.filePath() : edPath->text(),
                                                       orvanta::QtNameFilter(BuildPlayableFileFilter()));
        if (!f.isEmpty())
            edPath->setText(f);
    });
    btnPath->setMenu(menu);
    source->addWidget(edPath);
    source->addWidget(btnPath);
    form->addRow(QStringLiteral("Source"), source);
    auto *prob = new QHBoxLayout;
    uProbability = new QSpinBox(this);
    uProbability->setObjectName(QStringLiteral("uProbability"));
    uProbability->setRange(1, 100);
    prob->addWidget(uProbability);
    prob->addWidget(new QLabel(QStringLiteral("%"), this));
    prob->addStretch();
    form->addRow(QStringLiteral("Probability"), prob);

    auto *conditions = new QGridLayout;
    outer->addLayout(conditions);
    // Builds one condition line across the grid's four columns. The second line's object names get
    // the suffix "2", and toggling either check box refreshes which controls are enabled.
    const auto conditionRow = [&](int ARow, QCheckBox *&ACheck, QComboBox *&AField, QComboBox *&ARule, QLineEdit *&AText,
                                  const QString &ASuffix) {
        ACheck = new QCheckBox(QStringLiteral("Condition"), this);
        ACheck->setObjectName(QStringLiteral("chCondition") + ASuffix);
        AField = autoIntroListBox(this, QStringLiteral("cbConditionField") + ASuffix, kAutoIntroFields);
        ARule = autoIntroListBox(this, QStringLiteral("cbConditionRule") + ASuffix, kAutoIntroRules);
        AText = new QLineEdit(this);
        AText->setObjectName(QStringLiteral("edConditionText") + ASuffix);
        conditions->addWidget(ACheck, ARow, 0);
        conditions->addWidget(AField, ARow, 1);
        conditions->addWidget(ARule, ARow, 2);
        conditions->addWidget(AText, ARow, 3);
        connect(ACheck, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    };
    conditionRow(0, chCondition, cbConditionField, cbConditionRule, edConditionText, QString());
    conditionRow(1, chCondition2, cbConditionField2, cbConditionRule2, edConditionText2, QStringLiteral("2"));

    auto *pos = new QHBoxLayout;
    pos->addWidget(new QLabel(QStringLiteral("Position on track"), this));
    cbPosType = autoIntroListBox(this, QStringLiteral("cbPosType"), {QStringLiteral("Start at"), QStringLiteral("End at")});
    // Editable, because the position is either one of the two entries or a typed time.
    cbPos = autoIntroListBox(this, QStringLiteral("cbPos"), {QStringLiteral("Intro"), QStringLiteral("Fade in")}, true);
    pos->addWidget(cbPosType);
    pos->addWidget(cbPos);
    pos->addWidget(new QLabel(QStringLiteral("sec"), this));
    pos->addStretch();
    outer->addLayout(pos);

    chSkipFileTypes = new QCheckBox(QStringLiteral("Skip file types"), this);
    chSkipFileTypes->setObjectName(QStringLiteral("chSkipFileTypes"));
    outer->addWidget(chSkipFileTypes);
    auto *tags = new QHBoxLayout;
    chTagsFilter = new QCheckBox(QStringLiteral("Must contain tags"), this);
    chTagsFilter->setObjectName(QStringLiteral("chTagsFilter"));
    TagsList1 = new TTagsList(this);
    TagsList1->setObjectName(QStringLiteral("TagsList1"));
    TagsList1->SetAddButtonCaption(QStringLiteral("..."));
    TagsList1->SetDelButtonCaption(QStringLiteral("\u00D7"));
    TagsList1->setMinimumWidth(160);
    // Without a data folder there is no tag list: the chips keep the area's colour, the editor refuses to open.
    if (!DataFolder.isEmpty())
        TagsList1->SetTagsFN(GetTagsListFileName());
    cbTagsType = autoIntroListBox(this, QStringLiteral("cbTagsType"), {QStringLiteral("All"), QStringLiteral("Any")});
    tags->addWidget(chTagsFilter);
    tags->addWidget(TagsList1, 1);
    tags->addWidget(cbTagsType);
    outer->addLayout(tags);
    connect(chTagsFilter, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    chSkipAfterFileTypes = new QCheckBox(QStringLiteral("Skip after file types"), this);
    chSkipAfterFileTypes->setObjectName(QStringLiteral("chSkipAfterFileTypes"));
    outer->addWidget(chSkipAfterFileTypes);
    connect(chSkipAfterFileTypes, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    clFileTypes = new QListWidget(this);
    clFileTypes->setObjectName(QStringLiteral("clFileTypes"));
    clFileTypes->setFlow(QListView::TopToBottom);
    clFileTypes->setWrapping(true);
    clFileTypes->setResizeMode(QListView::Adjust);
    clFileTypes->setMaximumHeight(90);
    // The loop starts at index 2, so the profile's first two file types are never offered. Load
    // and Values match file types by name, so the list rows need not line up with the profile's
    // indices.
    for (int i = 2; i < AProfile.FileTypes->Count(); ++i) {
        auto *it = new QListWidgetItem(AProfile.FileTypes->Items(i)->Name, clFileTypes);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    outer->addWidget(clFileTypes);

    outer->addLayout(settingsDialogButtonRow(this, btnOK, &btnCancel, autoIntroHelpButton(this)));

    TranslateCaptions(this, QStringLiteral("AutoIntroRule.Captions"), false);
    // TranslateLists copies the first condition's caption to the second, so it must run after
    // TranslateCaptions.
    TranslateLists();
    ApplyStandardFont(this);
    // FromRule reads the rule with the current locale, and accept stores it with the same locale,
    // so number formats round-trip.
    Load(InAJ ? orvanta::TAutoIntroRuleForm::FromRule(*InAJ, QLocale()) : orvanta::TAutoIntroRuleForm::ForNewRule(AProfile.AutoJingles->Count()));
}

void TAutoIntroRuleFrm::TranslateLists()
{
    // The second condition is copied even when the language file fails to load, so both lines
    // always carry the same caption.
    chCondition2->setText(chCondition->text());
    TMzMemIniFile lang;
    if (!lang.load(GetLangFileName()))
        return;
    const QString section = QStringLiteral("AutoIntroRule.Captions");
    const auto entries = [&](QComboBox *ABox, const char *AKey) {
        for (int i = 0; i < ABox->count(); ++i)
            ABox->setItemText(i, lang.ReadString(section, QString::fromLatin1(AKey) + QString::number(i), ABox->itemText(i)));
    };
    entries(cbConditionField, "CF");
    entries(cbConditionRule, "CR");
    entries(cbPosType, "PR");
    entries(cbPos, "PV");
    entries(cbTagsType, "TagType");
    // The second condition's combos copy the translated texts of the first rather than reading the
    // file again.
    for (int i = 0; i < cbConditionField->count(); ++i)
        cbConditionField2->setItemText(i, cbConditionField->itemText(i));
    for (int i = 0; i < cbConditionRule->count(); ++i)
        cbConditionRule2->setItemText(i, cbConditionRule->itemText(i));
}

void TAutoIntroRuleFrm::Load(const orvanta::TAutoIntroRuleForm &AForm)
{
    // An out-of-range index clears the selection. For example, a stored field 9 with eight fields
    // leaves the box empty instead of showing the wrong field.
    const auto index = [](QComboBox *ABox, int AIndex) { ABox->setCurrentIndex(AIndex >= 0 && AIndex < ABox->count() ? AIndex : -1); };
    edName->setText(AForm.Name);
    edPath->setText(AForm.Path);
    uProbability->setValue(AForm.Probability);
    chCondition->setChecked(AForm.Cond1.On);
    index(cbConditionField, AForm.Cond1.Field);
    index(cbConditionRule, AForm.Cond1.Rule);
    edConditionText->setText(AForm.Cond1.Text);
    chCondition2->setChecked(AForm.Cond2.On);
    index(cbConditionField2, AForm.Cond2.Field);
    index(cbConditionRule2, AForm.Cond2.Rule);
    edConditionText2->setText(AForm.Cond2.Text);
    chTagsFilter->setChecked(AForm.TagsFilter);
    TagsList1->SetTagsString(AForm.TagsList);
    index(cbTagsType, AForm.TagsType);
    chSkipFileTypes->setChecked(AForm.SkipFileTypes);
    chSkipAfterFileTypes->setChecked(AForm.SkipAfterFileTypes);
    for (int i = 0; i < clFileTypes->count(); ++i)
        clFileTypes->item(i)->setCheckState(AForm.SkipTypes.contains(clFileTypes->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    index(cbPosType, AForm.PosType);
    // A typed time has no entry, so the selection is cleared and the text put in the edit field.
    if (AForm.PosIndex == orvanta::TAutoIntroRuleForm::kPosTyped) {
        cbPos->setCurrentIndex(-1);
        cbPos->setEditText(AForm.PosText);
    } else {
        cbPos->setCurrentIndex(AForm.PosIndex);
    }
    // setChecked emits toggled only when the state changes, so an initially unchecked box would
    // never trigger UpdateEnabled; it is therefore called here explicitly.
    UpdateEnabled();
}

// chSkipFileTypes enables nothing. The file-type list follows only chSkipAfterFileTypes.
void TAutoIntroRuleFrm::UpdateEnabled()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cbConditionField, cbConditionRule, edConditionText})
        w->setEnabled(chCondition->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{cbConditionField2, cbConditionRule2, edConditionText2})
        w->setEnabled(chCondition2->isChecked());
    TagsList1->setEnabled(chTagsFilter->isChecked());
    cbTagsType->setEnabled(chTagsFilter->isChecked());
    clFileTypes->setEnabled(chSkipAfterFileTypes->isChecked());
}

orvanta::TAutoIntroRuleForm TAutoIntroRuleFrm::Values() const
{
    orvanta::TAutoIntroRuleForm f;
    f.Name = edName->text();
    f.Path = edPath->text();
    f.Probability = uProbability->value();
    // The values go in the order On, Field, Rule, Text. A cleared combo gives -1 as its index.
    f.Cond1 = {chCondition->isChecked(), cbConditionField->currentIndex(), cbConditionRule->currentIndex(), edConditionText->text()};
    f.Cond2 = {chCondition2->isChecked(), cbConditionField2->currentIndex(), cbConditionRule2->currentIndex(), edConditionText2->text()};
    f.TagsFilter = chTagsFilter->isChecked();
    // The rules compare plain names: the tags go back tab-separated, without the chip control's quoting.
    QStringList tags;
    // Blank tags are dropped, so an empty chip does not add an empty field to the tab-separated
    // string.
    for (const QString &t : TagsList1->Tags())
        if (!t.trimmed().isEmpty())
            tags << t;
    f.TagsList = tags.join(QLatin1Char('\t'));
    f.TagsType = cbTagsType->currentIndex();
    f.SkipFileTypes = chSkipFileTypes->isChecked();
    f.SkipAfterFileTypes = chSkipAfterFileTypes->isChecked();
    for (int i = 0; i < clFileTypes->count(); ++i)
        if (clFileTypes->item(i)->checkState() == Qt::Checked)
            f.SkipTypes << clFileTypes->item(i)->text();
    f.PosType = cbPosType->currentIndex();
    // A typed text that is no list entry is a time.
    const int pos = cbPos->findText(cbPos->currentText());
    // findText also finds translated entries, because it searches the current texts. For example,
    // typing "12" gives -1, which matches no entry, so PosIndex becomes kPosTyped while PosText
    // keeps "12".
    f.PosIndex = pos == orvanta::TAutoIntroRuleForm::kPosIntro || pos == orvanta::TAutoIntroRuleForm::kPosFadeIn ? pos : orvanta::TAutoIntroRuleForm::kPosTyped;
    f.PosText = cbPos->currentText();
    return f;
}

// Nothing is written before Check passes. On an error the dialog stays open and the profile is
// unchanged.
void TAutoIntroRuleFrm::accept()
{
    const orvanta::TAutoIntroRuleForm f = Values();
    const QString error = f.Check();
    if (!error.isEmpty()) {
        MyMessageBox(error, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONWARNING);
        return;
    }
    // A new rule is added only here, after the check, so cancelling or an error never leaves an
    // empty rule in the profile.
    TAutoJingle *target = InAJ ? InAJ : FProfile.AutoJingles->Add();
    f.Store(*target, QLocale());
    QDialog::accept();
}

TAutoIntroFrm::TAutoIntroFrm(TProfile &AProfile, QWidget *AParent)
    : QDialog(AParent)
    , FProfile(AProfile)
    , FList(*AProfile.AutoJingles)
{
    setObjectName(QStringLiteral("AutoIntroFrm"));
    setWindowTitle(QStringLiteral("Auto Intro"));
    setMinimumSize(200, 255);
    auto *outer = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    const auto tool = [&](QToolButton *&AButton, const char *AName, const QString &AHint, const QString &AText, QStyle::StandardPixmap AIcon) {
        AButton = new QToolButton(this);
        AButton->setObjectName(QString::fromLatin1(AName));
        AButton->setToolTip(AHint);
        AButton->setText(AText);
        AButton->setIcon(style()->standardIcon(AIcon));
        tools->addWidget(AButton);
    };
    tool(btAdd, "btAdd", QStringLiteral("Add"), QStringLiteral("+"), QStyle::SP_FileDialogNewFolder);
    tool(btDelete, "btDelete", QStringLiteral("Delete"), QStringLiteral("-"), QStyle::SP_TrashIcon);
    tool(btEdit, "btEdit", QStringLiteral("Edit"), QStringLiteral("Edit"), QStyle::SP_FileDialogDetailedView);
    tool(btMoveUp, "btMoveUp", QStringLiteral("Up"), QStringLiteral("Up"), QStyle::SP_ArrowUp);
    tool(btMoveDown, "btMoveDown", QStringLiteral("Down"), QStringLiteral("Down"), QStyle::SP_ArrowDown);
    btMoveUp->setProperty("Tag", -1);
    btMoveDown->setProperty("Tag", 1);
    tools->addStretch();
    outer->addLayout(tools);
    lvRules = new QListWidget(this);
    lvRules->setObjectName(QStringLiteral("lvRules"));
    lvRules->setSelectionMode(QAbstractItemView::SingleSelection);
    // InternalMove lets rows be dragged. The drop itself is taken over in eventFilter, so the
    // profile decides the order.
    lvRules->setDragDropMode(QAbstractItemView::InternalMove);
    // Drops arrive at the viewport, not at the list widget itself, so the filter sits there.
    lvRules->viewport()->installEventFilter(this);
    outer->addWidget(lvRules);
    chAutoIntroRules = new QCheckBox(QStringLiteral("Enable auto intro"), this);
    chAutoIntroRules->setObjectName(QStringLiteral("chAutoIntroRules"));
    outer->addWidget(chAutoIntroRules);
    // There is no Cancel button, because the changes are already in the profile.
    outer->addLayout(settingsDialogButtonRow(this, btnOK, nullptr, autoIntroHelpButton(this)));

    connect(btAdd, &QToolButton::clicked, this, [this] { EditRule(-1); });
    connect(btEdit, &QToolButton::clicked, this, [this] {
        if (SelectedRow() >= 0)
            EditRule(SelectedRow());
    });
    connect(lvRules, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *AItem) { EditRule(lvRules->row(AItem)); });
    connect(btDelete, &QToolButton::clicked, this, [this] {
        // The question comes before the selection check, so with no row selected the user is asked
        // but nothing is deleted.
        if (MyMessageBox(LangStrings[31], QStringLiteral("Clear"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) == orvanta::IDYES
            && SelectedRow() >= 0) {
            FList.Delete(SelectedRow());
            FillList();
        }
    });
    connect(btMoveUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(btMoveDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    // FillList sets check states, which also emits itemChanged. FUpdatingList keeps those changes
    // from being written back to FList.
    connect(lvRules, &QListWidget::itemChanged, this, [this](QListWidgetItem *AItem) {
        if (!FUpdatingList)
            FList.SetEnabled(lvRules->row(AItem), AItem->checkState() == Qt::Checked);
    });

    TranslateCaptions(this, QStringLiteral("AutoIntro.Captions"), false);
    ApplyAuxFont(this);
    FillList();
    // The enable flag is not part of FList; it is written back in done.
    chAutoIntroRules->setChecked(AProfile.AutoJinglesEnabled);
}

void TAutoIntroFrm::FillList()
{
    FUpdatingList = true;
    // Rebuilding drops the selection, so callers that need the selection restore it afterwards.
    lvRules->clear();
    const QStringList names = FList.Names();
    for (int i = 0; i < names.size(); ++i) {
        auto *it = new QListWidgetItem(names.at(i), lvRules);
        // Rows accept no drops onto themselves, so a drag can only mark a position, never nest one
        // item in another.
        it->setFlags((it->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        it->setCheckState(FList.IsEnabled(i) ? Qt::Checked : Qt::Unchecked);
    }
    FUpdatingList = false;
}

int TAutoIntroFrm::SelectedRow() const
{
    const QList<QListWidgetItem *> sel = lvRules->selectedItems();
    // With single selection, the first selected item is the only one.
    return sel.isEmpty() ? -1 : lvRules->row(sel.first());
}

void TAutoIntroFrm::EditRule(int AIndex)
{
    TAutoIntroRuleFrm editor(FProfile, AIndex, this);
    editor.exec();
    // The list is rebuilt even after Cancel; the editor changes the profile only on OK.
    FillList();
}

void TAutoIntroFrm::MoveSelected(int ADelta)
{
    const int from = SelectedRow();
    if (from < 0)
        return;
    // A negative result means nothing was moved, such as moving the first rule up, and the list is
    // left as it is.
    const int to = FList.Move(from, ADelta);
    if (to < 0)
        return;
    FillList();
    // The rule is selected again at its new row, because the rebuild cleared the selection.
    lvRules->clearSelection();
    lvRules->setCurrentRow(to);
    lvRules->scrollToItem(lvRules->item(to));
}

bool TAutoIntroFrm::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // A dropped row moves its rule in the profile; the list then shows the profile again.
    if (AObject == lvRules->viewport() && AEvent->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(AEvent);
        // With single selection, the selected row is the one being dragged. A drop on empty space
        // or from another widget moves nothing.
        const int from = SelectedRow();
        QListWidgetItem *target = lvRules->itemAt(drop->position().toPoint());
        if (from >= 0 && target && drop->source() == lvRules)
            FList.MoveTo(from, lvRules->row(target));
        // The drop is accepted with IgnoreAction so the view does not move the item itself.
        // FillList then redraws from the profile whether or not a move happened.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        FillList();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

void TAutoIntroFrm::done(int AResult)
{
    // done runs on every close, whether OK, Esc or the close box, so the flag is always stored. If
    // no callback is set and there is no file name, the change stays in memory only.
    FProfile.AutoJinglesEnabled = chAutoIntroRules->isChecked();
    if (SaveProfile)
        SaveProfile();
    else if (!ProfileFileName.isEmpty())
        FProfile.Save(ProfileFileName, false);
    QDialog::done(AResult);
}

void ShowAutoIntroRules(QWidget *AParent)
{
    // Without a loaded profile there are no rules to show.
    if (!Profile)
        return;
    TAutoIntroFrm w(*Profile, AParent);
    w.exec();
}
