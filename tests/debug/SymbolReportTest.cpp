/*
 * Checks the report that sorts decorated symbol names by class and ranks the classes by how much
 * of them is imported, and the step that turns raw listings into sorted names. Streams hold the
 * input and output, so no real files are needed.
 */
#include <support/Host.h>

#include <vexadil/debug/SymbolReport.h>

#include <fstream>
#include <sstream>

namespace {

TEST(SymbolReport, RanksClassesByTheirImportedShare) {
    std::istringstream imported("??0Bar@@QEAA@XZ\r\n?Foo@@YAXXZ\n\n??\n?\nplain\n??_7Bar@@6B@\n");
    std::istringstream exported("??0Bar@@QEAA@XZ\n?Get@?$YlmMeta@VBar@@@@SA\n?Run@Bar@@\n?Go@?$Box@H@@\n?Cut@Bar");
    std::ostringstream report;
    ImportedAndExportedSymbols(imported, exported, report, true);
    // Malformed names are reported and left out of the counts. Bar has 2 methods and 1 YlmMeta
    // entry, of which 1 is imported, so 1 of 3 gives 33 percent; classes come in rising order of
    // that share.
    EXPECT_EQ(report.str(), " No @ to end class name: ??\n"
                            " No @ to end method name: ?\n"
                            " No ? at start: plain\n"
                            " Skipping symbol with ??_: ??_7Bar@@6B@\n"
                            " ? following method but not YlmMeta: ?Go@?$Box@H@@\n"
                            " No @ to end class name: ?Cut@Bar\n"
                            " ?$Box percent 0 methods 1 imported 0 YlmMeta 0 imported 0\n"
                            "      Go          E   \n"
                            " Bar percent 33 methods 2 imported 1 YlmMeta 1 imported 0\n"
                            "      Constructor0E  I\n"
                            "      Run         E   \n"
                            "      YlmMeta<Get>E   \n"
                            " non-class functions : percent 100 methods 1 imported 1 YlmMeta 0 imported 0\n"
                            "      Foo            I\n");
}

TEST(SymbolReport, SortsRawListingsAndBearsAMissingFile) {
    // In the first listing a name stands on every second line, and b occurs twice but is written
    // once. In the second a name follows each run of 1, 2 and 3.
    std::istringstream first("1\nb\n2\n\n3\na\n4\nb\n5"), second("1\n2\n\n1\n2\n3\nd\n1\n2\n3\nc");
    std::ostringstream firstOut, secondOut, report;
    SortRawSymbols(first, second, firstOut, secondOut);
    EXPECT_EQ(firstOut.str() + secondOut.str(), "a\nb\nc\nd\n");

    std::ifstream missing("no such file");
    ImportedAndExportedSymbols(missing, missing, report, true);
    EXPECT_EQ(report.str(), "");
}

} // namespace
