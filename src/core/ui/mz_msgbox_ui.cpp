/*
 * Shows MyMessageBox requests as Qt message boxes: the MB_ flags pick the buttons, the icon and
 * the default button, and the button pressed is turned back into its ID answer. After
 * CloseModalWindows has run, no box is shown and the answer comes from the same button list as if
 * the box had been closed without a click.
 */
#include "core/ui/mz_msgbox_ui.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace orvanta {

namespace {

using TButton = std::pair<QMessageBox::StandardButton, int>;

// Each pair links a Qt button to the ID returned for it. The list order is the order the
// default-button index counts in. An unknown button type falls back to a lone OK.
std::vector<TButton> buttonsOf(int AFlags)
{
    switch (AFlags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconOf(int AFlags)
{
    switch (AFlags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int TWidgetMessageBoxUi::ShowMessageBox(const QString &AText, const QString &ACaption, int AFlags)
{
    const std::vector<TButton> buttons = buttonsOf(AFlags);
    QMessageBox::StandardButton pressed = QMessageBox::NoButton;
    if (!FEnding) {
        QMessageBox box(iconOf(AFlags), ACaption, AText);
        box.setWindowModality(Qt::ApplicationModal);
        for (const auto &[button, id] : buttons)
            box.addButton(button);
        // The MB_DEFMASK bits shifted right by 8 give a zero-based index into the list. For
        // example, MB_YESNOCANCEL with index 2 makes Cancel the default; an index past the list's
        // end leaves Qt's own choice.
        const size_t defIndex = size_t((AFlags & MB_DEFMASK) >> 8);
        if (defIndex < buttons.size())
            box.setDefaultButton(buttons[defIndex].first);
        box.exec();
        // When no box was shown, pressed stays NoButton and matches no entry below.
        pressed = box.standardButton(box.clickedButton());
    }
    for (const auto &[button, id] : buttons) {
        if (button == pressed)
            return id;
    }
    // Closed without a button: the way out a dialog of these buttons offers.
    for (const auto &[button, id] : buttons) {
        if (id == IDCANCEL)
            return id;
    }
    // Only types without Cancel get here. A lone OK answers IDOK; Yes/No and Abort/Retry/Ignore
    // answer IDCANCEL.
    return buttons.size() == 1 ? buttons.front().second : IDCANCEL;
}

void TWidgetMessageBoxUi::CloseModalWindows()
{
    // Set before the dialogs close, so a box asked for by code that runs while they close is
    // answered at once instead of shown.
    FEnding = true;
    // Innermost first: each one's event loop ends once control is back in it.
    while (QWidget *w = QApplication::activeModalWidget()) {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->hide();
        // A window that is still the active modal one after closing would keep the loop spinning,
        // so the loop stops there.
        if (QApplication::activeModalWidget() == w)
            break;
    }
}

} // namespace orvanta
