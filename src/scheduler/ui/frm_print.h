#pragma once

// The "Export/Print" window: a generated HTML page shown in a text browser (no scripts run, no link is
// followed), printed to a PDF file, saved as HTML, and its template opened in the desktop's editor.

#include <QDialog>

#include <functional>

class QPushButton;
class QTextBrowser;

namespace orvanta::scheduler {

class TPrintFrm : public QDialog
{
    Q_OBJECT
public:
    TPrintFrm(const QString &AFileName, const QString &ATemplateFileName, QWidget *AParent = nullptr);

    QString FN;
    QString TemplateFN;
    // Renders the shown page into a PDF file; false with AError.
    bool PrintToPdf(const QString &APdfFile, QString *AError = nullptr) const;
    // Copies the page to AFileName (replacing it); false when the copy fails.
    bool SaveAs(const QString &AFileName) const;

    std::function<QString(bool APdf)> AskSaveFile;

    QTextBrowser *WB;
    QPushButton *Button1; // Print
    QPushButton *Button4; // Save
    QPushButton *Button3; // Template...
};

void ShowPrintForm(const QString &AFileName, const QString &ATemplateFileName);

} // namespace orvanta::scheduler
