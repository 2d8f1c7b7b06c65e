#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>

// A label that looks like a hyperlink and opens its URL when clicked (unless the owner handles the click).
class TMzURLLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE setURL)
public:
    using Opener = std::function<bool(const QUrl &)>;

    explicit TMzURLLabel(QWidget *parent = nullptr);

    QString URL() const { return FURL; }
    void setURL(const QString &url) { FURL = url; }

    // Opens the URL through the desktop. Only web and mail links are opened: anything else (a local
    // program, a file, an empty text) is refused with false.
    bool openURL();
    static bool isOpenableUrl(const QUrl &url);

    // Replaces the desktop's URL handler (for embedding and tests).
    void setOpener(Opener opener) { FOpener = std::move(opener); }

    void UpdateLinkColor();

Q_SIGNALS:
    void OnClick();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QString FURL;
    Opener FOpener;
};
