#pragma once

// The web tab: an address box with the shared history, Back, Forward and Reset, and a browser made on the
// first navigation. The first engine (the setting UseEdgeBrowser) needs Qt WebEngine, which this build
// leaves out, so it shows why and offers the desktop browser; the second is Qt's text browser for simple
// pages, without scripts. Only http, https and file addresses load.

#include <QFrame>
#include <QHash>
#include <QTextBrowser>
#include <QUrl>

class QComboBox;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TPlaylistTab;

// The text browser: http and https pages are fetched first and then shown from memory.
class TTextWebView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TTextWebView(QWidget *AParent);
    void Open(const QUrl &AUrl);

Q_SIGNALS:
    void LoadFailed(const QString &AError);

protected:
    QVariant loadResource(int AType, const QUrl &AName) override;

private:
    QNetworkAccessManager *FNet = nullptr;
    QHash<QUrl, QByteArray> FPages;
    QUrl FPending;
};

class TWebBrowserFr : public QFrame
{
    Q_OBJECT
public:
    explicit TWebBrowserFr(QWidget *AParent = nullptr);

    // The engine from the player setting; the history from the profile.
    void Init();
    bool UseEdge() const { return FUseEdge; }
    void SetUseEdge(bool AValue);
    QString LastNavAddress() const { return FLastNavAddress; }
    // Shows the address, and loads it when the frame is on the screen.
    void SetLastNavAddress(const QString &AValue);
    // The browser made so far (nullptr before the first navigation or with the first engine).
    TTextWebView *TextView() const { return FTextView; }

    QToolButton *btBack = nullptr;
    QToolButton *btForward = nullptr;
    QToolButton *btReset = nullptr;
    QComboBox *cbURL = nullptr;
    QWidget *Panel1 = nullptr;
    QPlainTextEdit *mBrowserHint = nullptr;
    QPushButton *btDesktop = nullptr;

    void btBackClick();
    void btForwardClick();
    void btResetClick();
    // Enter in the address box.
    void cbURLEnter();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void CreateBrowser();
    void FreeBrowser();
    void Navigate();
    void AddToHistory();
    void LoadHistory();
    void OpenInDesktop();
    void NavigationDone(const QUrl &AUrl);

    bool FUseEdge = true;
    bool FEdgeFailed = false;
    QString FLastNavAddress;
    TTextWebView *FTextView = nullptr;
    QWidget *FHint = nullptr;
};

// The zone handler's seam. A web tab's page ends with exactly one frame, the one the save reads.
TWebBrowserFr *CreateWebBrowserTabFrame(QWidget *APage);
// FileName := the address of the page's web frame (nothing without one).
void SaveWebTabState(QWidget *APage, TPlaylistTab &ATab);
// The page's web frame (made when missing) initialised again and given FileName.
void LoadWebTabState(QWidget *APage, const TPlaylistTab &ATab);
