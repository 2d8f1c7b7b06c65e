/*
 * Sends mail either through an SMTP server with libcurl or through an HTTP relay. SendMail chooses
 * the path from a TEmailParams snapshot that Init fills from the player settings. The SMTP path
 * builds a complete message for each recipient: header values are stripped of line breaks,
 * non-ASCII texts become encoded words, and addresses are cleaned into angle brackets. Each
 * message is uploaded through readUpload on one curl handle. The relay path sends every field
 * URL-encoded in the query of a single GET.
 */
#include "services/remote/send_mail.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_text.h"
#include "audio/stream/curl_easy.h"
#include "services/remote/http_client.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <cstring>

namespace {

// Header values never carry a line break: a subject or name from the settings cannot add headers.
QString headerText(const QString &S)
{
    QString out = S;
    // Example: "Alarm\r\nBcc: x" stays one header line, "Alarm  Bcc: x".
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// RFC 2047 encoded word when the text is not plain ASCII.
QByteArray encodedHeader(const QString &S)
{
    const QString clean = headerText(S);
    bool ascii = true;
    // Any unit above 126 switches the whole value to Base64 of its UTF-8. Otherwise every unit is
    // ASCII, so the Latin-1 conversion is byte for byte.
    for (QChar ch : clean)
        if (ch.unicode() > 126)
            ascii = false;
    if (ascii)
        return clean.toLatin1();
    return "=?UTF-8?B?" + clean.toUtf8().toBase64() + "?=";
}

// A mailbox in angle brackets: whatever could end the path is dropped.
QByteArray mailbox(const QString &AAddress)
{
    QByteArray out;
    // Inner spaces are dropped too, so "a b@c" becomes <ab@c>, and an empty address gives <>.
    for (const char c : AAddress.trimmed().toUtf8())
        if (c != '<' && c != '>' && c != '\r' && c != '\n' && c != ' ')
            out += c;
    return "<" + out + ">";
}

QByteArray buildMessage(const QString &ASubject, const QString &ATo, const QString &ABody, const QString &AFromAddress,
                        const QString &AFromName)
{
    QByteArray m;
    // The C locale gives English day and month names whatever the system language is.
    m += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "))
                        .toLatin1();
    // Example: UTC+5:30 is 330 minutes and is written +0530; UTC-3 is -180 and is written -0300.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    m += QStringLiteral("%1%2%3\r\n")
             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
             .toLatin1();
    m += "From: " + encodedHeader(AFromName) + " " + mailbox(AFromAddress) + "\r\n";
    m += "To: " + mailbox(ATo) + "\r\n";
    m += "Subject: " + encodedHeader(ASubject) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@orvanta>\r\n";
    m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    QString body = ABody;
    // CRLF and lone CR are first unified to LF, and every LF then becomes CRLF. A body with mixed
    // line ends therefore leaves with CRLF only.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m += body.toUtf8().replace("\n", "\r\n");
    // This CRLF ends the last body line even when the body has no line break of its own.
    m += "\r\n";
    return m;
}

// One message and how far readUpload has copied it. One is built per recipient and lives until
// that recipient's Perform returns.
struct TUpload
{
    QByteArray Data;
    qsizetype Pos = 0;
};

size_t readUpload(char *ABuf, size_t ASize, size_t ACount, void *AUser)
{
    auto *u = static_cast<TUpload *>(AUser);
    // At most the buffer curl offers is copied. Returning 0 once Pos reaches the end tells curl
    // that the upload is complete.
    const size_t n = std::min(ASize * ACount, size_t(u->Data.size() - u->Pos));
    std::memcpy(ABuf, u->Data.constData() + u->Pos, n);
    u->Pos += qsizetype(n);
    return n;
}

} // namespace

void TEmailParams::Init()
{
    // Without loaded settings the fields keep the values they already had.
    if (!PlayerIni)
        return;
    EmailService = PlayerIni->EmailService;
    EmailSubject = PlayerIni->EmailSubject;
    EmailFrom = PlayerIni->EmailFrom;
    EmailHost = PlayerIni->EmailHost;
    EmailPort = PlayerIni->EmailPort;
    EmailUser = PlayerIni->EmailUser;
    EmailPassword = PlayerIni->EmailPassword;
    EmailUseTLS = PlayerIni->EmailUseTLS;
    EmailServiceKey = PlayerIni->EmailServiceKey;
}

namespace orvanta {
QString MailRelayBaseUrl()
{
    // The environment variable, when set and not empty, replaces the built-in relay address.
    const QString custom = qEnvironmentVariable("ORVANTA_EMAIL_RELAY_URL");
    return custom.isEmpty() ? QStringLiteral("https://mail.orvanta.app") : custom;
}
} // namespace orvanta

void SendMail(const QString &ARecipients, const QString &AText, const TEmailParams &AParams)
{
    // Any service other than esSMTP goes to the relay. EmailFrom serves as both the sender address
    // and the sender name for SMTP, and as the name for the relay.
    if (AParams.EmailService == esSMTP)
        SendMailSmtp(AParams.EmailSubject, ARecipients, AText, AParams.EmailFrom, AParams.EmailFrom, AParams.EmailHost,
                     AParams.EmailUser, AParams.EmailPassword, AParams.EmailPort, AParams.EmailUseTLS);
    else
        SendMailRelay(AParams.EmailSubject, ARecipients, AText, AParams.EmailFrom, AParams.EmailServiceKey);
}

void SendMailRelay(const QString &ASubject, const QString &ATo, const QString &ABody, const QString &AFromName,
                   const QString &AKey)
{
    QString base = orvanta::MailRelayBaseUrl();
    // Trailing slashes are cut so that the path joins with exactly one slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Each value is URL-encoded from UTF-8, so an '&' or '=' in the body cannot start another
    // parameter.
    const QString query = QStringLiteral("?key=%1&to=%2&subject=%3&body=%4&fromname=%5")
                              .arg(URLEncode(AKey.toUtf8()), URLEncode(ATo.toUtf8()), URLEncode(ASubject.toUtf8()),
                                   URLEncode(ABody.toUtf8()), URLEncode(AFromName.toUtf8()));
    orvanta::HttpGet(base + QStringLiteral("/emailservice") + query);
}

void SendMailSmtp(const QString &ASubject, const QString &ARecipients, const QString &ABody,
                  const QString &AFromAddress, const QString &AFromName, const QString &AHost, const QString &AUser,
                  const QString &APassword, int APort, bool AUseTLS)
{
    orvanta::TCurlEasy t;
    CURL *c = t.Handle();
    // A handle that could not be created fails before any option is set.
    if (!c)
        throw orvanta::EMailError("E-mail client unavailable.");
    // Implicit TLS on 465; elsewhere STARTTLS, required whenever TLS is asked for.
    const bool implicitTls = AUseTLS && APort == 465;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"), AHost.trimmed())
                               .arg(APort)
                               .toUtf8();
    const QByteArray user = AUser.toUtf8();
    const QByteArray password = APassword.toUtf8();
    const QByteArray from = mailbox(AFromAddress);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(AUseTLS ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    // The transfer aborts if it stays below 1 byte/s for 60 s, or if the server gives no reply for
    // 60 s after a command.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // Without a user name no login is attempted and the password is not set.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    // Each recipient gets a message of its own; the connection is kept between them.
    for (const QString &part : ARecipients.split(QLatin1Char(','))) {
        const QString to = part.trimmed();
        if (to.isEmpty())
            continue;
        // The To header names only this one recipient.
        TUpload upload{buildMessage(ASubject, to, ABody, AFromAddress, AFromName)};
        const QByteArray rcpt = mailbox(to);
        curl_slist *rcpts = curl_slist_append(nullptr, rcpt.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpts);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.Data.size()));
        const CURLcode rc = t.Perform();
        // The recipient list is detached from the handle before it is freed, so the next pass
        // never finds the handle pointing at freed memory.
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
        curl_slist_free_all(rcpts);
        // A failure ends the loop, so later recipients get no message. A denied login has its own
        // text, and any other failure carries curl's error text.
        if (rc == CURLE_LOGIN_DENIED)
            throw orvanta::EMailError("E-mail authentication error.");
        if (rc != CURLE_OK)
            throw orvanta::EMailError(t.ErrorText().toStdString());
    }
}
