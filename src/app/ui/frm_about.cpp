/*
 * Builds the About box in code at fixed positions, fills in the version on its first show and
 * refreshes the uptime line from a timer. A static QPointer records the box while ShowAboutDialog
 * runs it modally, so OpenAboutDialog can reach it, and it reads null once the box is gone.
 * Ctrl+Shift+F1 turns on a grid overlay that paintEvent draws. Debug builds add keys that raise a
 * crash signal or throw an error.
 */
#include "app/ui/frm_about.h"

#include "controls/mz_url_label.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_files.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace {
QPointer<TAboutFrm> &openBox()
{
    static QPointer<TAboutFrm> box;
    return box;
}

QLabel *label(QWidget *AParent, const char *AName, int AX, int AY)
{
    auto *l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->move(AX, AY);
    return l;
}
} // namespace

TAboutFrm::TAboutFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("AboutFrm"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(409, 284);

    Label6 = label(this, "Label6", 14, 4);
    Label6->setText(QStringLiteral("Orvanta"));
    Label6->setFont(QFont(QStringLiteral("Tahoma"), 26, QFont::Bold));
    Label6->adjustSize();

    Label4 = label(this, "Label4", 216, 21);
    Label4->setFont(QFont(QStringLiteral("Verdana"), 13));
    Label4->setStyleSheet(QStringLiteral("color:#000000;"));

    Label12 = label(this, "Label12", 14, 236);
    Label12->setText(QStringLiteral("Uptime: ..."));
    Label12->setMinimumWidth(380);

    MzURLLabel1 = new TMzURLLabel(this);
    MzURLLabel1->setObjectName(QStringLiteral("MzURLLabel1"));
    MzURLLabel1->setText(QStringLiteral("orvanta.app"));
    MzURLLabel1->setURL(QStringLiteral("https://orvanta.app/"));
    MzURLLabel1->move(16, 145);
    MzURLLabel1->adjustSize();

    MzURLLabel2 = new TMzURLLabel(this);
    MzURLLabel2->setObjectName(QStringLiteral("MzURLLabel2"));
    MzURLLabel2->setText(QStringLiteral("support@orvanta.app"));
    MzURLLabel2->setURL(QStringLiteral("mailto:support@orvanta.app?subject=Orvanta"));
    MzURLLabel2->move(151, 145);
    MzURLLabel2->adjustSize();

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setGeometry(316, 248, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The first tick comes 50 ms after the box is shown, so the uptime appears almost at once;
    // Timer1Timer then slows it to once a second.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TAboutFrm::Timer1Timer);
    TranslateCaptions(this, QStringLiteral("About.Captions"), false);
}

QString TAboutFrm::UptimeText(qint64 AUptime, qint64 ATotalUptime, int ALaunches)
{
    // The two-string arg fills %1 and %2 in one pass, both durations using the day suffix; the
    // next arg then fills %3, the lowest marker left, with the launch count.
    const QString d = LangStrings[51];
    return QStringLiteral("Uptime: %1  Total Uptime: %2  Launches: %3")
        .arg(FormatDuration(AUptime, d), FormatDuration(ATotalUptime, d))
        .arg(ALaunches);
}

void TAboutFrm::Timer1Timer()
{
    // Setting the interval on each tick changes only the first step: after the 50 ms tick, every
    // later tick comes 1000 ms apart.
    Timer1->setInterval(1000);
    Label12->setText(UptimeText(GetUptime(), GetTotalUptime(), GetLaunchCount()));
}

void TAboutFrm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The version text, the styles and the timer start are applied only on the first show, so a
    // later show neither restarts nor restyles anything.
    if (FShownOnce)
        return;
    FShownOnce = true;
    ApplyStandardFont(this);
    Label12->setStyleSheet(QStringLiteral("color:#555555;"));
    Label4->setText(GetFileVersionStr(QCoreApplication::applicationFilePath()) + QStringLiteral(" x64"));
    Label4->adjustSize();
    Timer1->start();
}

void TAboutFrm::keyPressEvent(QKeyEvent *AEvent)
{
    // Only Ctrl, Shift and Alt are compared, so an extra modifier such as the keypad flag does not
    // prevent a match.
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // The grid stays on until the box is closed; no key turns it off.
    if (AEvent->key() == Qt::Key_F1 && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        FGrid = true;
        repaint();
        return;
    }
#ifndef NDEBUG
    // Tests of the crash reporter, in debug builds only.
    if (mods == Qt::ControlModifier && AEvent->key() == Qt::Key_F9) {
        std::raise(SIGSEGV);
        return;
    }
    if (mods == Qt::ControlModifier && AEvent->key() == Qt::Key_F8)
        throw EDivByZero();
#endif
    // Escape, Return and Enter go to QDialog, which rejects on Escape and presses the default OK
    // button on Return or Enter.
    if (AEvent->key() == Qt::Key_Escape || AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        QDialog::keyPressEvent(AEvent);
        return;
    }
    // Any other key is ignored, so it passes on to the parent widget.
    AEvent->ignore();
}

void TAboutFrm::paintEvent(QPaintEvent *AEvent)
{
    QDialog::paintEvent(AEvent);
    if (!FGrid)
        return;
    QPainter p(this);
    p.setPen(Qt::black);
    // Vertical lines are drawn twice, at every 4th and then every 2nd pixel column, and horizontal
    // lines at every 2nd row; the outlined text is drawn over this grid.
    for (int step : {4, 2})
        for (int x = 0; x < width(); x += step)
            p.drawLine(x, 0, x, height());
    for (int y = 0; y < height(); y += 2)
        p.drawLine(0, y, width(), y);
    QPainterPath path;
    const QFont font(QStringLiteral("Tahoma"), 16, QFont::Bold);
    const QStringList lines = {QStringLiteral("Orvanta"), GetFileVersionStr() + QStringLiteral(" x64"),
                               QStringLiteral("On air, unattended.")};
    // The text baselines are 40 pixels apart from 60: 60, 100 and 140.
    for (int i = 0; i < lines.size(); ++i)
        path.addText(20, 60 + i * 40, font, lines.at(i));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

TAboutFrm *OpenAboutDialog()
{
    return openBox();
}

void ShowAboutDialog(QWidget *AParent)
{
    auto *box = new TAboutFrm(AParent);
    // The box is recorded only while exec runs and is cleared before the delete, so
    // OpenAboutDialog never returns a box that is being destroyed.
    openBox() = box;
    box->exec();
    openBox() = nullptr;
    delete box;
}
