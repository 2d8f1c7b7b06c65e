/*
 * Implements the web tab frame and the text browser it can host. TTextWebView fetches http and
 * https pages through a QNetworkAccessManager made on first use, keeps each body in FPages under
 * the requested URL, and then calls setSource so that loadResource serves the page from memory;
 * file URLs go straight to QTextBrowser. TWebBrowserFr builds the address bar and a hint panel.
 * Navigate makes the browser through CreateBrowser, checks the typed address with CheckWebAddress
 * and opens it; when FUseEdge is set, CreateBrowser shows the hint panel instead of a browser.
 * History goes to and from the profile's BrowserHistory text, and the free functions create, save
 * and restore the frame on a tab page.
 */
#include "frames/ui/fr_webbrowser.h"

#include "core/ui/mz_dialogs.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/tabs/web_history.h"
#include "frames/ui/tab_page_frame.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Text of the hint panel, joined with newlines in the constructor, where each empty string becomes
// a blank line; it is shown only while FUseEdge is set.
const QStringList kHintLines = {
    QStringLiteral("The web browser could not be initialized."),
    QString(),
    QStringLiteral("Please install Qt WebEngine (package qt6-webengine-dev) and build with it:"),
    QStringLiteral("https://doc.qt.io/qt-6/qtwebengine-index.html"),
    QString(),
    QStringLiteral("For more information please see this link"),
    QStringLiteral("https://doc.qt.io/qt-6/qtwebengine-platform-notes.html"),
};

// Every address error and every load failure ends here, including LoadFailed from the text view,
// as a modal box with an OK button and an error icon.
void ShowWebError(const QString &AText)
{
    MyMessageBox(AText, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
}

} // namespace

TTextWebView::TTextWebView(QWidget *AParent) : QTextBrowser(AParent)
{
    setObjectName(QStringLiteral("TextWebView"));
    // Link clicks are not followed by QTextBrowser itself; the anchorClicked handler resolves each
    // link against the current source, so a relative href becomes absolute, and opens it only when
    // CheckWebAddress accepts it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &ALink) {
        const TWebAddress addr = CheckWebAddress(source().resolved(ALink).toString());
        if (addr.Ok)
            Open(QUrl(addr.Url));
        else
            Q_EMIT LoadFailed(addr.Error);
    });
}

void TTextWebView::Open(const QUrl &AUrl)
{
    const QString scheme = AUrl.scheme().toLower();
    // The scheme is lower-cased so that "FILE:" also matches. A page already in FPages is shown
    // without a new request, which also covers going back to a page that was fetched before.
    if (scheme == QLatin1String("file") || FPages.contains(AUrl)) {
        setSource(AUrl);
        return;
    }
    if (!FNet)
        FNet = new QNetworkAccessManager(this);
    // Only the newest request counts: when requests overlap, a reply for an earlier URL is dropped
    // in the handler because FPending no longer equals its URL.
    FPending = AUrl;
    QNetworkRequest req(AUrl);
    // Qt follows redirects under this policy except those that go from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = FNet->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply, AUrl] {
        // deleteLater runs before any early return, so the reply is freed on every path once the
        // handler has finished.
        reply->deleteLater();
        if (FPending != AUrl)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            Q_EMIT LoadFailed(reply->errorString());
            return;
        }
        // A redirect may end on another scheme: only the allowed ones are shown.
        const QUrl final = reply->url();
        if (!CheckWebAddress(final.toString()).Ok) {
            Q_EMIT LoadFailed(CheckWebAddress(final.toString()).Error);
            return;
        }
        // The body is stored under the requested URL, not the final one, because loadResource is
        // asked for the name that is passed to setSource next.
        FPages.insert(AUrl, reply->readAll());
        setSource(AUrl, QTextDocument::HtmlResource);
    });
}

// An http or https resource comes only from FPages, and anything not fetched through Open, such as
// an image on a page, yields an empty QVariant. Other absolute schemes are refused, while file and
// relative names go to the base class.
QVariant TTextWebView::loadResource(int AType, const QUrl &AName)
{
    const QString scheme = AName.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return FPages.contains(AName) ? QVariant(FPages.value(AName)) : QVariant();
    if (scheme != QLatin1String("file") && !AName.isRelative())
        return QVariant();
    return QTextBrowser::loadResource(AType, AName);
}

TWebBrowserFr::TWebBrowserFr(QWidget *AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("WebBrowserFr"));
    setProperty("orvantaFrame", true);
    auto *panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    // A fixed 26-pixel toolbar; the button helper gives every button the same 24x22 auto-raise
    // shape with a standard style icon.
    panel2->setFixedHeight(26);
    const auto button = [&](const char *AName, const QString &AHint, QStyle::StandardPixmap AIcon) {
        auto *b = new QToolButton(panel2);
        b->setObjectName(QLatin1String(AName));
        b->setToolTip(AHint);
        b->setIcon(style()->standardIcon(AIcon));
        b->setFixedSize(24, 22);
        b->setAutoRaise(true);
        return b;
    };
    btBack = button("btBack", QStringLiteral("Back"), QStyle::SP_ArrowBack);
    btForward = button("btForward", QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    btReset = button("btReset", QStringLiteral("Reset"), QStyle::SP_BrowserReload);
    cbURL = new QComboBox(panel2);
    cbURL->setObjectName(QStringLiteral("cbURL"));
    cbURL->setEditable(true);
    // With NoInsert, Return never adds the typed text to the list; the entries come only from the
    // history functions.
    cbURL->setInsertPolicy(QComboBox::NoInsert);
    cbURL->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *bar = new QHBoxLayout(panel2);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    bar->addWidget(btBack);
    bar->addWidget(btForward);
    bar->addWidget(btReset);
    bar->addWidget(cbURL, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *body = new QVBoxLayout(Panel1);
    body->setContentsMargins(0, 0, 0, 0);
    // The hint stays hidden until CreateBrowser runs with FUseEdge set. The text view is later
    // added to the same Panel1 layout.
    FHint = new QWidget(Panel1);
    auto *hintLay = new QVBoxLayout(FHint);
    hintLay->setContentsMargins(0, 0, 0, 0);
    mBrowserHint = new QPlainTextEdit(FHint);
    mBrowserHint->setObjectName(QStringLiteral("mBrowserHint"));
    mBrowserHint->setReadOnly(true);
    mBrowserHint->setLineWrapMode(QPlainTextEdit::NoWrap);
    mBrowserHint->setPlainText(kHintLines.join(u'\n'));
    btDesktop = new QPushButton(QStringLiteral("Open in the desktop browser"), FHint);
    btDesktop->setObjectName(QStringLiteral("btDesktop"));
    hintLay->addWidget(mBrowserHint, 1);
    hintLay->addWidget(btDesktop, 0, Qt::AlignLeft);
    body->addWidget(FHint);
    FHint->hide();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(panel2);
    lay->addWidget(Panel1, 1);

    connect(btBack, &QToolButton::clicked, this, &TWebBrowserFr::btBackClick);
    connect(btForward, &QToolButton::clicked, this, &TWebBrowserFr::btForwardClick);
    connect(btReset, &QToolButton::clicked, this, &TWebBrowserFr::btResetClick);
    // Taken as the key goes down, once: the combo box would pass a Return on to its edit a second time.
    cbURL->lineEdit()->installEventFilter(this);
    cbURL->installEventFilter(this);
    connect(btDesktop, &QPushButton::clicked, this, &TWebBrowserFr::OpenInDesktop);
    TranslateCaptions(this, QStringLiteral("WebBrowser.Captions"), false);
    TranslateProperty(this, GetLangFileName(), QStringLiteral("WebBrowser.Hints"), QStringLiteral("Hint"), false);
}

bool TWebBrowserFr::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The box has the focus and hands keys to its edit directly, past the edit's filters: both are watched.
    if ((AWatched == cbURL || AWatched == cbURL->lineEdit()) && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cbURLEnter();
            // Returning true consumes the key, so the combo box does not handle Return a second
            // time.
            return true;
        }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

void TWebBrowserFr::Init()
{
    // Without PlayerIni the first engine is chosen, which in this build means the hint panel.
    SetUseEdge(PlayerIni ? PlayerIni->UseEdgeBrowser : true);
    LoadHistory();
}

void TWebBrowserFr::SetUseEdge(bool AValue)
{
    // A repeated value keeps the current browser. A change frees it, and the next navigation makes
    // the engine that was chosen.
    if (AValue == FUseEdge)
        return;
    FreeBrowser();
    FUseEdge = AValue;
}

void TWebBrowserFr::SetLastNavAddress(const QString &AValue)
{
    FLastNavAddress = AValue;
    cbURL->setEditText(AValue);
    // A hidden frame only shows the address; loading waits until Enter or Reset.
    if (isVisible() && !AValue.isEmpty())
        Navigate();
}

void TWebBrowserFr::CreateBrowser()
{
    // FEdgeFailed is set and any text view is hidden, so the hint panel is the only thing shown in
    // Panel1.
    if (FUseEdge) {
        // This build has no Qt WebEngine: the first engine cannot start.
        FEdgeFailed = true;
        FHint->show();
        if (FTextView)
            FTextView->hide();
        return;
    }
    if (FTextView)
        return;
    FHint->hide();
    FTextView = new TTextWebView(Panel1);
    Panel1->layout()->addWidget(FTextView);
    // sourceChanged keeps the address box in step with links, Back and Forward.
    connect(FTextView, &QTextBrowser::sourceChanged, this, &TWebBrowserFr::NavigationDone);
    connect(FTextView, &TTextWebView::LoadFailed, this, &ShowWebError);
    FTextView->show();
}

void TWebBrowserFr::FreeBrowser()
{
    delete FTextView;
    FTextView = nullptr;
    // The failure flag and the hint are reset as well, so after an engine switch CreateBrowser
    // starts from nothing.
    FEdgeFailed = false;
    FHint->hide();
}

void TWebBrowserFr::Navigate()
{
    CreateBrowser();
    const TWebAddress addr = CheckWebAddress(cbURL->currentText());
    if (!addr.Ok)
        ShowWebError(addr.Error);
    else if (FTextView && !FUseEdge)
        FTextView->Open(QUrl(addr.Url));
    // The typed text is kept even when the check fails or no text view exists, so a saved tab
    // keeps what the user entered.
    FLastNavAddress = cbURL->currentText();
}

void TWebBrowserFr::NavigationDone(const QUrl &AUrl)
{
    cbURL->setEditText(AUrl.toString());
    FLastNavAddress = cbURL->currentText();
}

void TWebBrowserFr::cbURLEnter()
{
    Navigate();
    // History comes after Navigate because AddToHistory records FLastNavAddress, which Navigate
    // has just set.
    AddToHistory();
}

void TWebBrowserFr::btBackClick()
{
    if (FTextView)
        FTextView->backward();
}

void TWebBrowserFr::btForwardClick()
{
    if (FTextView)
        FTextView->forward();
}

void TWebBrowserFr::btResetClick()
{
    CreateBrowser();
    // With no view or no page loaded yet, the box text is navigated in full; otherwise reload
    // reads the current source again through loadResource.
    if (!FTextView || FTextView->source().isEmpty())
        Navigate();
    else
        FTextView->reload();
}

void TWebBrowserFr::AddToHistory()
{
    // clear() also empties the edit text, so the text is saved first and written back. The signal
    // blocker keeps the refill from firing the combo box's change signals.
    const QString text = cbURL->currentText();
    const QStringList lines = AddWebHistory(Profile ? Profile->BrowserHistory : QString(), FLastNavAddress);
    {
        const QSignalBlocker block(cbURL);
        cbURL->clear();
        cbURL->addItems(lines);
        cbURL->setEditText(text);
    }
    // Without a profile the merged lines are still shown but are not stored.
    if (Profile)
        Profile->BrowserHistory = WebHistoryText(lines);
}

// The same refill as AddToHistory, this time from the stored history text alone.
void TWebBrowserFr::LoadHistory()
{
    const QString text = cbURL->currentText();
    const QSignalBlocker block(cbURL);
    cbURL->clear();
    if (Profile)
        cbURL->addItems(WebHistoryLines(Profile->BrowserHistory));
    cbURL->setEditText(text);
}

void TWebBrowserFr::OpenInDesktop()
{
    // The same check as Navigate, so the desktop browser only receives accepted addresses.
    const TWebAddress addr = CheckWebAddress(cbURL->currentText());
    if (!addr.Ok) {
        ShowWebError(addr.Error);
        return;
    }
    OpenWithDesktop(QUrl(addr.Url));
}

TWebBrowserFr *CreateWebBrowserTabFrame(QWidget *APage)
{
    auto *fr = new TWebBrowserFr(APage);
    // The frame is placed first and Init runs after it, so the history is read into an existing
    // address box.
    PlaceOnTabPage(APage, fr, 0);
    fr->Init();
    return fr;
}

void SaveWebTabState(QWidget *APage, TPlaylistTab &ATab)
{
    // A page without a web frame leaves FileName untouched.
    if (TWebBrowserFr *fr = TabPageFrame<TWebBrowserFr>(APage))
        ATab.FileName = fr->LastNavAddress();
}

void LoadWebTabState(QWidget *APage, const TPlaylistTab &ATab)
{
    if (!APage)
        return;
    TWebBrowserFr *fr = TabPageFrame<TWebBrowserFr>(APage);
    if (!fr)
        fr = CreateWebBrowserTabFrame(APage);
    else
        fr->Init();
    fr->SetLastNavAddress(ATab.FileName);
}
