#pragma once

// The Track line of the library reply, written as UTF-8 straight into the caller's buffer. Values are escaped
// as EscapeXml does (the five entities, CR, LF and TAB as character references, characters XML does not
// allow left out), so the line is byte for byte the one built through QString.

#include "library/db/library_rows.h"

#include <cstddef>

namespace orvanta::remote {

// Room the line of ARow can take at most.
std::size_t LibraryTrackXmlBound(const TLibraryRow &ARow);
// Writes the line (no line end) at ADest, which has LibraryTrackXmlBound bytes; returns its end.
char *WriteLibraryTrackXml(char *ADest, const TLibraryRow &ARow);

} // namespace orvanta::remote
