#pragma once

#include <QString>

// A new remote-control password: ten characters of A-Z, a-z and 0-9 from the system's cryptographic source.
QString GenerateRemotePassword();
