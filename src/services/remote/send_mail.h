#pragma once

// Sending one e-mail text: through the maker's web relay or through an SMTP server. Called on worker
// threads; each call has its own client objects. Failures raise orvanta::EHttpError (relay) or
// orvanta::EMailError (SMTP) with the operator's text.

#include "core/items/basetype.h"

#include <QString>

#include <stdexcept>

namespace orvanta {

class EMailError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvanta

struct TEmailParams
{
    TEmailServiceType EmailService = esTBY;
    QString EmailSubject = QStringLiteral("Notification");
    QString EmailFrom; // the sender's address and display name
    QString EmailHost;
    int EmailPort = 25;
    QString EmailUser;
    QString EmailPassword;
    bool EmailUseTLS = false;
    QString EmailServiceKey;

    // From the player settings of the same names (main thread).
    void Init();
};

// ARecipients: comma-separated. The relay or SMTP by AParams.EmailService.
void SendMail(const QString &ARecipients, const QString &AText, const TEmailParams &AParams);
// One HTTPS GET to the relay's "/emailservice" with the URL-encoded key, recipients, subject, body and name.
void SendMailRelay(const QString &ASubject, const QString &ATo, const QString &ABody, const QString &AFromName,
                   const QString &AKey);
// One message per recipient. With AUseTLS: implicit TLS on port 465, STARTTLS required on any other port;
// TLS 1.2 or later with the server verified. A refused login raises "E-mail authentication error.".
void SendMailSmtp(const QString &ASubject, const QString &ARecipients, const QString &ABody,
                  const QString &AFromAddress, const QString &AFromName, const QString &AHost, const QString &AUser,
                  const QString &APassword, int APort, bool AUseTLS);

namespace orvanta {
// The relay's base address: the environment's ORVANTA_EMAIL_RELAY_URL when set, else the maker's.
QString MailRelayBaseUrl();
} // namespace orvanta
