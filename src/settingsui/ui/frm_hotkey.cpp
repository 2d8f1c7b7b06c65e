/*
 * Builds the non-modal hot keys window over a profile's THotKeyTable: one check box and key box
 * per row of kHotKeyRows, plus an All box. Check box clicks change the table, and Refresh redraws
 * every box from it. A click, or Space on a focused key box, starts a capture and shows the prompt
 * panel; the next key press then goes to the table. An event filter on the window and its children
 * sends key presses through HandleKey. When the profile is destroyed, the window stops editing and
 * closes, and ShowHotKeys keeps at most one window open.
 */
#include "settingsui/ui/frm_hotkey.h"

#include "settingsui/ui/mz_hot_key.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/settings/hot_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Guarded pointer that becomes null once the window deletes itself on close.
QPointer<TfrmHK> gHotKeysWindow;

struct THotKeyRow
{
    int Item;
    const char *Label; // the hidden label whose caption the check box takes; null for own captions
    const char *Caption;
};

// The window's rows, top to bottom; the second start key (item 9) sits beside item 1.
constexpr THotKeyRow kHotKeyRows[] = {
    {1, "Label1", "Play"},
    {2, "Label2", "Stop"},
    {8, "Label7", "Pause"},
    {3, "Label3", "Next track"},
    {4, "Label4", "Stop after track"},
    {5, "Label5", "Repeat track"},
    {6, "Label6", "Gain"},
    {11, "Label8", "Volume up"},
    {10, "Label9", "Volume down"},
    {7, "Label10", "Notepad"},
    {13, "Label11", "Pre-listen"},
    {14, "Label13", "Microphone"},
    {15, nullptr, "Focus active playlist"},
    {16, nullptr, "Insert stop command"},
    {17, nullptr, "Move under playing track"},
};

} // namespace

TfrmHK::TfrmHK(TProfile &AProfile, QWidget *APopupParent)
    : QDialog(APopupParent)
    , FTable(AProfile)
{
    setObjectName(QStringLiteral("frmHK"));
    setWindowTitle(QStringLiteral("Hot keys"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    CheckBox0 = new QCheckBox(QStringLiteral("All"), this);
    CheckBox0->setObjectName(QStringLiteral("CheckBox0"));
    outer->addWidget(CheckBox0);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // Item 13 gets a grey box that takes no focus and has no click handler, so no capture can
    // start from it.
    const auto keyBox = [this](int AItem) {
        auto *box = new TMzHotKey(this);
        box->setObjectName(QStringLiteral("MzHotKey%1").arg(AItem));
        box->setProperty("Tag", AItem);
        box->setMinimumHeight(24);
        KeyBoxes.insert(AItem, box);
        if (AItem == 13) {
            box->SetColor(Qt::lightGray);
            box->setFocusPolicy(Qt::NoFocus);
        } else {
            connect(box, &TMzHotKey::Clicked, this, [this, AItem] { StartCapture(AItem); });
        }
        box->installEventFilter(this);
        return box;
    };
    for (const THotKeyRow &def : kHotKeyRows) {
        if (def.Label) {
            auto *label = new QLabel(QString::fromLatin1(def.Caption), this);
            label->setObjectName(QString::fromLatin1(def.Label));
            label->hide();
        }
        auto *check = new QCheckBox(QString::fromLatin1(def.Caption), this);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(def.Item));
        check->setProperty("Tag", def.Item);
        check->installEventFilter(this);
        CheckBoxes.insert(def.Item, check);
        const int item = def.Item;
        connect(check, &QCheckBox::clicked, this, [this, item](bool AOn) {
            // Every handler, and Refresh, checks FProfileGone before touching FTable.
            if (FProfileGone)
                return;
            FTable.SetActive(item, AOn);
            Refresh();
        });
        grid->addWidget(check, row, 0);
        grid->addWidget(keyBox(item), row, 1);
        if (item == 1)
            grid->addWidget(keyBox(9), row, 2);
        ++row;
    }
    // Item 9 has no check box of its own and shares item 1's, so Refresh sets that one box from
    // each of the two items in turn.
    CheckBoxes.insert(9, CheckBoxes.value(1));
    connect(CheckBox0, &QCheckBox::clicked, this, [this](bool AOn) {
        if (FProfileGone)
            return;
        FTable.SetAllActive(AOn);
        Refresh();
    });

    HKPanel = new QFrame(this);
    HKPanel->setObjectName(QStringLiteral("HKPanel"));
    HKPanel->setFrameShape(QFrame::Box);
    HKPanel->setAutoFillBackground(true);
    auto *panelLayout = new QVBoxLayout(HKPanel);
    for (const char *text : {"Press a new key...", "or ESC to cancel"}) {
        auto *l = new QLabel(QString::fromLatin1(text), HKPanel);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        panelLayout->addWidget(l);
    }
    HKPanel->hide();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnOK->installEventFilter(this);
    // With WA_DeleteOnClose set, closing also deletes the window.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
    outer->addWidget(btnOK, 0, Qt::AlignRight);
    CheckBox0->installEventFilter(this);
    installEventFilter(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Another profile loaded: the window has nothing left to edit.
    connect(&AProfile, &QObject::destroyed, this, [this] {
        FProfileGone = true;
        close();
    });
    Refresh();
}

void TfrmHK::showEvent(QShowEvent *AEvent)
{
    ApplyAuxFont(this);
    // The check boxes take the (translated) captions of the hidden labels.
    for (const THotKeyRow &def : kHotKeyRows)
        if (def.Label)
            if (auto *l = findChild<QLabel *>(QString::fromLatin1(def.Label)))
                CheckBoxes.value(def.Item)->setText(l->text());
    QDialog::showEvent(AEvent);
}

void TfrmHK::Refresh()
{
    if (FProfileGone)
        return;
    for (int item : orvanta::THotKeyTable::ShownItems()) {
        KeyBoxes.value(item)->SetCaption(FTable.KeyText(item));
        CheckBoxes.value(item)->setChecked(FTable.IsActive(item));
    }
}

void TfrmHK::StartCapture(int AItem)
{
    // If the table refuses the capture, no panel is shown.
    if (FProfileGone || !FTable.StartCapture(AItem))
        return;
    QSize size = HKPanel->sizeHint();
    // The panel is centred and at least two thirds of the window wide. A 300 by 400 window with a
    // 150 by 40 hint gives a 200 by 40 panel at (50, 180).
    size.setWidth(std::max(size.width(), width() * 2 / 3));
    HKPanel->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    HKPanel->raise();
    HKPanel->show();
    KeyBoxes.value(AItem)->setFocus();
}

bool TfrmHK::HandleKey(QKeyEvent *AEvent)
{
    if (FProfileGone)
        return false;
    using R = orvanta::THotKeyTable::TKeyResult;
    const std::optional<int> vk = VirtualKeyFromQt(AEvent->key(), AEvent->modifiers().testFlag(Qt::KeypadModifier));
    if (!FTable.Capturing()) {
        // Outside a capture, Space on a focused key box other than item 13 starts its capture, and
        // Escape closes the window. Other keys go on to normal handling.
        if (AEvent->key() == Qt::Key_Space) {
            for (auto it = KeyBoxes.cbegin(); it != KeyBoxes.cend(); ++it)
                if (it.value()->hasFocus() && it.key() != 13) {
                    StartCapture(it.key());
                    return true;
                }
            return false;
        }
        if (AEvent->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        return false;
    }
    // A key with no mapping reaches the table as 0.
    const R r = FTable.KeyPressed(vk.value_or(0));
    // Only Cancelled and Assigned hide the panel; any other result keeps prompting. Refresh runs
    // in every case, and every key is consumed during a capture.
    if (r == R::Cancelled || r == R::Assigned)
        HKPanel->hide();
    Refresh();
    return true;
}

bool TfrmHK::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The window sees every key first.
    if (AEvent->type() == QEvent::KeyPress && (AObject == this || (qobject_cast<QWidget *>(AObject)
                                                                   && qobject_cast<QWidget *>(AObject)->window() == this)))
        return HandleKey(static_cast<QKeyEvent *>(AEvent));
    // While capturing, accepting the override makes the key arrive as a key press instead of
    // firing a shortcut.
    if (AEvent->type() == QEvent::ShortcutOverride && FTable.Capturing()) {
        AEvent->accept();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

void ShowHotKeys(QWidget *APopupParent)
{
    if (!Profile)
        return;
    // Closing deletes the open window, so at most one exists at a time.
    if (gHotKeysWindow)
        gHotKeysWindow->close();
    auto *w = new TfrmHK(*Profile, APopupParent);
    gHotKeysWindow = w;
    TranslateCaptions(w, QStringLiteral("Hotkey.Captions"), false);
    w->show();
}

// Null when no window is open.
TfrmHK *OpenHotKeysWindow()
{
    return gHotKeysWindow;
}
