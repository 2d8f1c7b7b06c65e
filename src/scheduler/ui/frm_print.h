#pragma once

// The "Export/Print" window: a generated HTML page shown in a text browser (no scripts run, no link is
// followed), printed through the printer dialog, previewed, written to a PDF file, saved as HTML, and its
// template opened in the desktop's editor. Print, preview and PDF all render the page the browser shows.

#include <QDialog>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QPrintDialog;
class QPrintPreviewDialog;
class QPushButton;
class QTextBrowser;

namespace orvanta::scheduler {

class TPrintFrm : public QDialog
{
    Q_OBJECT
public:
    TPrintFrm(const QString &AFileName, const QString &ATemplateFileName, QWidget *AParent = nullptr);
    ~TPrintFrm() override;

    QString FN;
    QString TemplateFN;
    // Renders the shown page into a PDF file; false with AError.
    bool PrintToPdf(const QString &APdfFile, QString *AError = nullptr) const;
    // Copies the page to AFileName (replacing it); false when the copy fails.
    bool SaveAs(const QString &AFileName) const;
    // "Print": the printer dialog, then the page on the chosen printer (or file).
    void Print();
    // "Preview": the print preview of the page on the window's printer.
    void Preview();
    // Renders the page on a printer or a PDF writer.
    void PrintTo(QPagedPaintDevice &ADevice) const;
    // The printer that print and preview use; it keeps the operator's choices while the window is open.
    QPrinter &Printer() const { return *FPrinter; }

    std::function<QString(bool APdf)> AskSaveFile;

    QTextBrowser *WB;
    QPushButton *Button1; // Print
    QPushButton *Button2; // Preview
    QPushButton *Button5; // PDF...
    QPushButton *Button4; // Save
    QPushButton *Button3; // Template...

private:
    std::unique_ptr<QPrinter> FPrinter;
};

void ShowPrintForm(const QString &AFileName, const QString &ATemplateFileName);

} // namespace orvanta::scheduler
