#pragma once

// The request on the program's command line: "file" NAME plays a file at once, "list" NAME loads a playlist
// file into the current playlist, "profile" NAME loads a profile of the profile folder. The keyword is
// compared exactly (case-sensitive); anything else asks for nothing.

#include <QString>

namespace orvanta {

enum class TCommandLineKind { None, File, List, Profile };

struct TCommandLineRequest
{
    TCommandLineKind Kind = TCommandLineKind::None;
    // The file, playlist or profile file, made absolute.
    QString Name;
    // Set when a request was refused; Kind is then None.
    QString Error;
};

// AProfileFolder: the folder profiles live in ("Profile" in the data folder). A profile name gets ".prf"
// unless it ends so (ignoring case); a name that leads outside the folder is refused. Relative file and
// playlist names are taken from the working folder.
TCommandLineRequest ParseCommandLineRequest(const QString &AP1, const QString &AP2, const QString &AProfileFolder);

} // namespace orvanta
