/*
 * TStatsPause stops the broadcast statistics when built and restarts them when destroyed, each
 * only when BroadcastServices returns an object; ZipErrorText turns a libzip error code into its
 * text.
 */
#include "player/backup/backup_common.h"

#include "services/broadcast/broadcast_services.h"

#include <zip.h>

namespace orvanta {

TStatsPause::TStatsPause()
{
    if (IBroadcastServices *b = BroadcastServices())
        b->StopStats();
}

TStatsPause::~TStatsPause()
{
    if (IBroadcastServices *b = BroadcastServices())
        b->StartStats();
}

QString ZipErrorText(int ACode)
{
    zip_error_t e;
    zip_error_init_with_code(&e, ACode);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

} // namespace orvanta
