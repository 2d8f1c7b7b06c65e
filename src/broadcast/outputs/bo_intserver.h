#pragma once

// The built-in server's listeners: the listener limit, the counts and the log "Log/internalserver.txt".

#include <QString>

#include <cstdint>
#include <string>

// Called by the server on each listener's connect and disconnect; false refuses the listener.
bool ServeInternalClient(std::uint32_t AEncoder, bool AConnect, const std::string &AClient, std::string *AHeaders);

class TIntServerLog
{
public:
    // Appends "yyyy-mm-dd hh:nn:ss<TAB>text" to the data folder's "Log/internalserver.txt"; never raises.
    static void Log(const QString &AText);
};
