// One window holding every in-house control, for a look at them together.
#include "controls/bar.h"
#include "controls/dm_common.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_accessible_controls.h"
#include "controls/mz_button.h"
#include "controls/mz_level_graph.h"
#include "controls/mz_page_control.h"
#include "controls/mz_panel.h"
#include "controls/mz_picture.h"
#include "controls/mz_progress_bar.h"
#include "controls/mz_track.h"
#include "controls/mz_url_label.h"

#include "shots.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

// A bold section heading. The parent takes ownership of the label.
QLabel *caption(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->move(x, y);
    return l;
}

// A round transport-button face with a play triangle.
QPixmap transportFace(const QColor &ring, const QColor &fill)
{
    // A 48×48 transparent face: a ring 3 pixels wide inside 3 to 45, filled, with a white triangle
    // pointing right.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ring, 3));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 42, 42));
    QPainterPath tri;
    tri.moveTo(19, 14);
    tri.lineTo(35, 24);
    tri.lineTo(19, 34);
    tri.closeSubpath();
    p.fillPath(tri, Qt::white);
    return pm;
}

QPixmap micGlyph()
{
    // A 16×16 white glyph: a rounded bar, a lower half-arc (Qt angles are in sixteenths of a
    // degree, so 180 * 16 is 180 degrees) and a short stem.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(5, 1, 6, 10), 3, 3);
    p.setPen(QPen(Qt::white, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 4, 10, 9), 180 * 16, 180 * 16);
    p.drawLine(QPointF(8, 13), QPointF(8, 15));
    return pm;
}

QByteArray coverPicture()
{
    // Draws a 320×180 gradient with a caption and encodes it as JPEG in memory, so the picture
    // helpers below receive real file bytes.
    QImage img(320, 180, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 320, 180);
    g.setColorAt(0, QColor(0xE9, 0x5F, 0x2B));
    g.setColorAt(1, QColor(0x6A, 0x1B, 0x9A));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("ON AIR"));
    // The painter is ended before the image is encoded, so the drawing is complete when the image
    // is saved.
    p.end();
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return data;
}

std::unique_ptr<QWidget> buildGallery()
{
    // The window has no parent, and every control is parented to one of its panels, so all are
    // deleted with the returned window.
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("GalleryForm"));
    w->setWindowTitle(QStringLiteral("Controls"));
    w->resize(980, 640);
    // Without auto-fill, the Window colour set in the palette below would not be painted.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF4, 0xF6));
    w->setPalette(pal);

    // Track bars.
    auto *bars = new TMzPanel(w.get());
    bars->setGeometry(10, 10, 470, 150);
    bars->SetFrameColor(0x808080);
    caption(bars, QStringLiteral("Track bars"), 10, 6);
    auto *gain = new TLBar(bars);
    gain->setObjectName(QStringLiteral("lbGain"));
    gain->setCaption(QStringLiteral("Gain"));
    gain->setUnit(QStringLiteral("dB"));
    gain->setLabelSpacing(8);
    gain->setShowSign(true);
    gain->setPrec(1);
    gain->setMinValue(-24);
    gain->setMaxValue(12);
    gain->setGeometry(130, 34, 220, 26);
    // A value inside the −24 to 12 range, with the sign and one decimal turned on above.
    gain->setValueF(-12.5f);
    auto *delay = new TLBar(bars);
    delay->setObjectName(QStringLiteral("lbChangeDelay"));
    delay->setCaption(QStringLiteral("Change delay"));
    delay->setUnit(QStringLiteral("sec"));
    delay->setLabelSpacing(8);
    delay->setPrec(2);
    delay->setMinValue(0.01f);
    delay->setMaxValue(1.0f);
    delay->setGeometry(130, 70, 220, 26);
    delay->setValueF(0.1f);
    auto *plain = new TTBar(bars);
    plain->setObjectName(QStringLiteral("tbMainGain"));
    plain->setRange(0, 100);
    plain->setValue(70);
    plain->setTickPosition(QSlider::TicksBelow);
    plain->setGeometry(130, 106, 220, 34);
    new QLabel(QStringLiteral("Main gain"), bars);
    // No pointer to the Main gain label is kept, so it is found through findChildren and moved
    // there.
    bars->findChildren<QLabel *>().last()->move(60, 112);

    // Transport area in the main window's dark look.
    auto *transport = new TMzPanel(w.get());
    transport->setGeometry(490, 10, 480, 150);
    QPalette dark = transport->palette();
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2F, 0x36));
    dark.setColor(QPalette::WindowText, QColor(0xE8, 0xEA, 0xED));
    transport->setPalette(dark);
    transport->SetFrameColor(0x00B0FF);
    transport->setFrameTop(false);
    caption(transport, QStringLiteral("Picture buttons, colour buttons, picture slider"), 10, 6);
    // The same button in three looks: normal, held down (index 1) and with the caption "1" (index
    // 2).
    const QString names[] = {QStringLiteral("btnPlay"), QStringLiteral("btnPlayDown"), QStringLiteral("btnStopAfter")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new TMzButton(transport);
        b->setObjectName(names[i]);
        b->setHint(QStringLiteral("Play"));
        b->setImg_Normal(transportFace(QColor(0x9A, 0xA3, 0xAE), QColor(0x45, 0x4C, 0x57)));
        b->setImg_Over(transportFace(QColor(0xFF, 0xFF, 0xFF), QColor(0x55, 0x5E, 0x6B)));
        b->setImg_Down(transportFace(QColor(0x4C, 0xAF, 0x50), QColor(0x2E, 0x7D, 0x32)));
        b->setGeometry(12 + i * 58, 32, 48, 48);
        if (i == 1)
            b->SetDown(true);
        if (i == 2)
            b->SetCaption(QStringLiteral("1"));
    }
    // Two colour buttons side by side, the second held down.
    for (int i = 0; i < 2; ++i) {
        auto *mic = new TMzButton2(transport);
        mic->setObjectName(i == 0 ? QStringLiteral("btnMic") : QStringLiteral("btnMicOn"));
        mic->setColorNormal(0x57534C);
        mic->setColorHover(0x6B5E55);
        mic->setColorDown(0x2828C6);
        mic->setColorHoverDown(0x3939E5);
        mic->setFrameColor(0x808080);
        mic->setImage(micGlyph());
        mic->setCaption(QStringLiteral("MIC"));
        mic->setGeometry(200 + i * 90, 44, 80, 26);
        mic->SetDown(i == 1);
    }
    auto *volume = new TMzTrack(transport);
    volume->setObjectName(QStringLiteral("VolumeSlider"));
    LoadVolumeSliderImages(*volume);
    volume->setColor(0x362F2B);
    volume->setGeometry(12, 100, 200, 19);
    volume->SetPosition(700);
    // The second slider gets no images, so it shows the look without pictures.
    auto *unskinned = new TMzTrack(transport);
    unskinned->setObjectName(QStringLiteral("VolumeSliderNoPictures"));
    unskinned->setGeometry(230, 100, 120, 16);

    // Level meter and progress bars.
    auto *meters = new TMzPanel(w.get());
    meters->setGeometry(10, 170, 300, 250);
    meters->SetFrameColor(0x808080);
    caption(meters, QStringLiteral("Level meter, progress bars"), 10, 6);
    auto *meter = new TMzLevelGraph2(meters);
    meter->setObjectName(QStringLiteral("LevelGraph"));
    meter->setBackColor(0x303030);
    meter->setFrameColor(orvanta::rgbToColorRef(0x80, 0x80, 0x80));
    meter->setLevelFrameColor(0x303030);
    meter->setGradLow(0x005B00);
    meter->setGradHigh(0x0000E1);
    meter->SetMax_dB(3);
    QPalette meterPal = meter->palette();
    meterPal.setColor(QPalette::WindowText, QColor(0xC8, 0xC8, 0xC8));
    meter->setPalette(meterPal);
    QFont small = meter->font();
    small.setPixelSize(9);
    meter->setFont(small);
    meter->setGeometry(14, 30, 70, 210);
    meter->SetLevelL(0.8f);
    meter->SetLevelR(0.5f);
    auto *smooth = new TMzLevelGraph2(meters);
    smooth->setObjectName(QStringLiteral("LevelGraphSmooth"));
    smooth->setBackColor(0x303030);
    smooth->setLevelFrameColor(0x303030);
    smooth->SetSmoothLevel(true);
    smooth->setFont(small);
    smooth->setPalette(meterPal);
    smooth->setGeometry(94, 30, 70, 210);
    smooth->SetLevelL(0.3f);
    smooth->SetLevelR(1.0f);
    // Each progress bar sits 24 pixels below the last. With a maximum of 1000, pct × 10 fills pct
    // percent.
    int y = 40;
    for (int pct : {25, 60, 100}) {
        auto *bar = new TMzProgressBar(meters);
        bar->setObjectName(QStringLiteral("ProgressBar%1").arg(pct));
        bar->SetFrameSize(1);
        bar->SetFrameColor(orvanta::rgbToColorRef(0x60, 0x60, 0x60));
        bar->SetMax(1000);
        bar->SetPos(pct * 10);
        if (pct == 60)
            bar->SetProgressColor(orvanta::rgbToColorRef(0x1E, 0x88, 0xE5));
        bar->setGeometry(178, y, 110, 12);
        y += 24;
    }

    // Page hosts.
    auto *pages = new TMzPanel(w.get());
    pages->setGeometry(320, 170, 300, 250);
    pages->SetFrameColor(0x808080);
    caption(pages, QStringLiteral("Page controls"), 10, 6);
    auto *host = new TMzPageControl2(pages);
    host->setObjectName(QStringLiteral("pcPlaylists"));
    host->setGeometry(10, 30, 280, 100);
    for (const char *text : {"Page one: playlist", "Page two: work zone"}) {
        // AddTab creates and returns the page. Each page gets a box frame and a label.
        TMyTabSheet2 *page = host->AddTab();
        page->setFrameShape(QFrame::Box);
        auto *l = new QLabel(QString::fromLatin1(text), page);
        l->move(10, 10);
    }
    // Index 1 shows the second page instead of the first.
    host->SetPageIndex(1);
    auto *switcher = new TMzPageControl(pages);
    switcher->setObjectName(QStringLiteral("pcOptions"));
    switcher->addTab(new QLabel(QStringLiteral("  Options page 0 (tabs hidden)")), QStringLiteral("A"));
    switcher->addTab(new QLabel(QStringLiteral("  Options page 1")), QStringLiteral("B"));
    switcher->setGeometry(10, 140, 280, 60);
    // Loaded is called only after both pages have been added.
    switcher->Loaded();
    auto *link = new TMzURLLabel(pages);
    link->setObjectName(QStringLiteral("lnkHelp"));
    link->setText(QStringLiteral("Open the station's help page"));
    link->setURL(QStringLiteral("https://example.org/help"));
    link->move(10, 215);

    // Accessible edits.
    auto *edits = new TMzPanel(w.get());
    edits->setGeometry(630, 170, 340, 250);
    edits->SetFrameColor(0x808080);
    caption(edits, QStringLiteral("Accessible edit controls"), 10, 6);
    auto *lName = new QLabel(QStringLiteral("Station name:"), edits);
    lName->move(10, 36);
    auto *edit = new TMzEdit(edits);
    edit->setObjectName(QStringLiteral("edStationName"));
    edit->setText(QStringLiteral("Radio Orvanta"));
    // The edit, combo box and number box are each tied to the label on their left. The memo has no
    // label and is named directly.
    edit->setAssociateLabel(lName);
    edit->setGeometry(120, 32, 205, 24);
    auto *lFormat = new QLabel(QStringLiteral("Format:"), edits);
    lFormat->move(10, 70);
    auto *combo = new TMzComboBox(edits);
    combo->setObjectName(QStringLiteral("cbFormat"));
    combo->addItems({QStringLiteral("MP3 128 kbit/s"), QStringLiteral("AAC")});
    combo->setAssociateLabel(lFormat);
    combo->setGeometry(120, 66, 205, 24);
    auto *lFade = new QLabel(QStringLiteral("Fade (ms):"), edits);
    lFade->move(10, 104);
    auto *number = new TMzNumberBox(edits);
    number->setObjectName(QStringLiteral("nbFade"));
    number->setDecimals(0);
    number->setRange(0, 10000);
    number->setValue(1500);
    number->setAssociateLabel(lFade);
    number->setGeometry(120, 100, 100, 24);
    auto *memo = new TMzMemo(edits);
    memo->setObjectName(QStringLiteral("mmNotes"));
    memo->setAccessibleNameText(QStringLiteral("Notes"));
    memo->setPlainText(QStringLiteral("Notes for the next presenter.\nCheck the jingles at the top of the hour."));
    memo->setGeometry(10, 134, 315, 100);

    // Shared images, picture loading and the input dialog.
    auto *images = new TMzPanel(w.get());
    images->setGeometry(10, 430, 960, 200);
    images->SetFrameColor(0x808080);
    caption(images, QStringLiteral("Shared images, picture loading, one-line input dialog"), 10, 6);
    // The icon source is a local. Each QLabel keeps its own pixmap, so the labels still show the
    // icons after dm is destroyed at return.
    TdmCommon dm;
    // One 24×24 icon per entry, 28 pixels apart, each with its entry name as tooltip.
    int x = 12;
    for (const TdmCommon::Entry &e : TdmCommon::entries()) {
        auto *icon = new QLabel(images);
        icon->setPixmap(dm.icImages(e.name).pixmap(24, 24));
        icon->setToolTip(e.name);
        icon->setGeometry(x, 32, 24, 24);
        x += 28;
    }
    const QByteArray cover = coverPicture();
    // ResizePictureToPng returns an optional. When it is empty, value_or gives an empty array,
    // which decodes to a null image and an empty label.
    const auto square = ResizePictureToPng(&cover, 120);
    auto *art = new QLabel(images);
    art->setObjectName(QStringLiteral("imgArtwork"));
    art->setPixmap(QPixmap::fromImage(QImage::fromData(square.value_or(QByteArray()))));
    art->setGeometry(12, 66, 120, 120);
    const auto loaded = LoadGraphicFromStream(cover);
    auto *stretched = new QLabel(images);
    // A failed load passes nullptr, the same input as the placeholder below.
    stretched->setPixmap(QPixmap::fromImage(StretchGraphicToBitmap(loaded ? &*loaded : nullptr, 160, 60)));
    stretched->setGeometry(142, 66, 160, 60);
    auto *placeholder = new QLabel(images);
    placeholder->setPixmap(QPixmap::fromImage(StretchGraphicToBitmap(nullptr, 60, 60)));
    placeholder->setGeometry(312, 66, 60, 60);

    // The dialog is never shown. grab() renders it off screen, and a title bar is drawn around it
    // by hand.
    TRenameFrm dlg(nullptr);
    dlg.setWindowTitle(QStringLiteral("Rename tab"));
    dlg.edString()->setText(QStringLiteral("Morning show"));
    dlg.resize(dlg.size());
    auto *dlgShot = new QLabel(images);
    // Two pixels wider for a 1-pixel border on each side, and 22 taller for the top border, a
    // 20-pixel title strip and the bottom border. The dialog is drawn at (1, 21).
    QPixmap frame(dlg.size() + QSize(2, 22));
    frame.fill(QColor(0x90, 0x90, 0x90));
    {
        QPainter p(&frame);
        p.fillRect(QRect(1, 1, frame.width() - 2, 20), QColor(0x3C, 0x44, 0x50));
        p.setPen(Qt::white);
        p.drawText(QRect(8, 1, frame.width() - 16, 20), Qt::AlignVCenter, dlg.windowTitle());
        p.drawPixmap(1, 21, dlg.grab());
    }
    dlgShot->setPixmap(frame);
    // Right-aligned 12 pixels inside the 960-wide panel.
    dlgShot->setGeometry(960 - 12 - frame.width(), 80, frame.width(), frame.height());
    return w;
}

} // namespace

namespace orvanta::shots {

QString gallery(const QString &dir)
{
    std::unique_ptr<QWidget> w = buildGallery();
    // The window is shown before grab(), so it is laid out and painted as on screen.
    w->show();
    const QString path = dir + QStringLiteral("/gallery.png");
    // Returns the file path on success and an empty string if the PNG cannot be written.
    return w->grab().toImage().save(path, "PNG") ? path : QString();
}

} // namespace orvanta::shots
