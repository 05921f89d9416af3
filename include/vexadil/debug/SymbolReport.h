#pragma once

// Developer tools that measure how much of a library's interface other components import, from lists of decorated
// symbol names of the form `?Method@Class@@...`.

#include <vexadil/Export.h>

#include <iosfwd>

/// Turns two raw listings into sorted lists of unique names. A name is the last line of a record: of two lines in the
/// first listing, of four in the second. An empty line abandons its record.
VEXADIL_API void SortRawSymbols(std::istream& first, std::istream& second, std::ostream& firstOut,
                                std::ostream& secondOut);

/// Reports the share of each class's methods that is imported, least first; with `details` each method too.
/// Lines that cannot be understood are named in the report.
VEXADIL_API void ImportedAndExportedSymbols(std::istream& imported, std::istream& exported, std::ostream& report,
                                            bool details);
