/*
 * Shows a rendered HTML file in a browser pane and offers five actions: print, preview, export to
 * PDF, save the HTML under a new name, and open the template in the desktop's default handler. The
 * page is read once, in the constructor. Printing, preview and PDF output all go through PrintTo,
 * which prints a copy of the browser's document to any paged device. SaveAs instead copies the
 * source file's raw bytes. One QPrinter lives as long as the dialog, so print and preview share
 * their settings. AskSaveFile is a seam for the save-name prompt.
 */
#include "scheduler/ui/frm_print.h"

#include "core/ui/mz_dialogs.h"
#include "core/util/ini_file.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/ui/com_translate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::scheduler {

// FN is the page to display and TemplateFN the template; the printer is owned through a
// unique_ptr.
TPrintFrm::TPrintFrm(const QString &AFileName, const QString &ATemplateFileName, QWidget *AParent)
    : QDialog(AParent), FN(AFileName), TemplateFN(ATemplateFileName), FPrinter(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("PrintFrm"));
    setWindowTitle(QStringLiteral("Export/Print"));
    resize(684, 512);
    auto *main = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Print"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Preview"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button5 = new QPushButton(QStringLiteral("PDF..."));
    Button5->setObjectName(QStringLiteral("Button5"));
    Button4 = new QPushButton(QStringLiteral("Save"));
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(QStringLiteral("Template..."));
    Button3->setObjectName(QStringLiteral("Button3"));
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addWidget(Button5);
    bar->addWidget(Button4);
    bar->addStretch();
    bar->addWidget(Button3);
    main->addLayout(bar);
    WB = new QTextBrowser;
    WB->setObjectName(QStringLiteral("WB"));
    // Links inside the page are not followed.
    WB->setOpenLinks(false);
    WB->setOpenExternalLinks(false);
    main->addWidget(WB, 1);
    QFile f(FN);
    // If the file cannot be opened, the browser simply stays empty.
    if (f.open(QIODevice::ReadOnly)) {
        // The search path is the page's own folder, so relative image paths in the HTML resolve.
        WB->setSearchPaths({QFileInfo(FN).absolutePath()});
        WB->setHtml(decodeTextFile(f.readAll()));
    }

    // Returns an empty name on cancel. The filter offers PDF or HTML depending on APdf.
    AskSaveFile = [this](bool APdf) {
        return QFileDialog::getSaveFileName(this, QString(), QString(),
                                            APdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("HTML (*.html)"));
    };
    connect(Button1, &QPushButton::clicked, this, [this] { Print(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Preview(); });
    connect(Button5, &QPushButton::clicked, this, [this] {
        const QString fn = AskSaveFile(true);
        QString error;
        // An empty name means the user cancelled, so no error is shown.
        if (!fn.isEmpty() && !PrintToPdf(fn, &error))
            MyMessageBox(error, QStringLiteral("Error"), MB_ICONERROR);
    });
    connect(Button4, &QPushButton::clicked, this, [this] {
        const QString fn = AskSaveFile(false);
        if (!fn.isEmpty() && !SaveAs(fn))
            MyMessageBox(QStringLiteral("Unable to save file."), QStringLiteral("Error"), MB_ICONERROR);
    });
    connect(Button3, &QPushButton::clicked, this, [this] {
        // The displayed page is not reloaded here, so the message tells the user to reopen the
        // window.
        MyMessageBox(QStringLiteral("After the template file is edited, please close the Print window and open it again."),
                     QStringLiteral("Template"), MB_ICONINFORMATION);
        OpenWithDesktop(QUrl::fromLocalFile(TemplateFN));
    });
    TranslateCaptions(this, QStringLiteral("Print.Captions"), false);
}

TPrintFrm::~TPrintFrm() = default;

void TPrintFrm::PrintTo(QPagedPaintDevice &ADevice) const
{
    // Prints a clone so that the page layout printing applies lands on a copy, not on the document
    // the browser shows.
    std::unique_ptr<QTextDocument> doc(WB->document()->clone());
    doc->print(&ADevice);
}

void TPrintFrm::Print()
{
    QPrintDialog d(FPrinter.get(), this);
    d.setObjectName(QStringLiteral("PrintDialog"));
    if (d.exec() != QDialog::Accepted)
        return;
    PrintTo(*FPrinter);
    // Printer errors are read from the printer's state after printing.
    if (FPrinter->printerState() == QPrinter::Error)
        MyMessageBox(QStringLiteral("Unable to print the page."), QStringLiteral("Error"), MB_ICONERROR);
}

void TPrintFrm::Preview()
{
    QPrintPreviewDialog d(FPrinter.get(), this);
    d.setObjectName(QStringLiteral("PrintPreviewDialog"));
    // The preview may request repaints several times, for example after a page-setup change, and
    // each request prints a fresh copy.
    connect(&d, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *APrinter) { PrintTo(*APrinter); });
    d.exec();
}

bool TPrintFrm::PrintToPdf(const QString &APdfFile, QString *AError) const
{
    QPdfWriter pdf(APdfFile);
    // PDF output is always A4 with the title "Scheduler".
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setTitle(QStringLiteral("Scheduler"));
    PrintTo(pdf);
    // Success is judged only by the output file existing with a non-zero size after printing.
    if (QFileInfo(APdfFile).size() > 0)
        return true;
    if (AError)
        *AError = QStringLiteral("Unable to write %1").arg(APdfFile);
    return false;
}

bool TPrintFrm::SaveAs(const QString &AFileName) const
{
    // Copies the original file's bytes, not the browser's rendering, and returns false if the
    // source cannot be read.
    QFile f(FN);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return saveFileAtomically(AFileName, f.readAll());
}

void ShowPrintForm(const QString &AFileName, const QString &ATemplateFileName)
{
    // Centred over the window it was asked from, on that window's screen.
    TPrintFrm f(AFileName, ATemplateFileName, QApplication::activeWindow());
    f.exec();
}

} // namespace orvanta::scheduler
