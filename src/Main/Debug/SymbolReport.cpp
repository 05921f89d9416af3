/*
 * Reads text listings of decorated C++ symbol names and writes either sorted name lists or a
 * report on which methods of each class are imported and exported. For the report, each line is
 * split into a class and a method, and both lists mark the same nested map, so a method named in
 * both ends up as one entry with two marks. Only when both lists are read are the classes tallied
 * and ranked. Lines that cannot be split are written to the same stream, so those complaints come
 * before the ranking.
 */
#include <vexadil/debug/SymbolReport.h>

#include <algorithm>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace {

constexpr std::string_view kMetaPrefix = "?$YlmMeta@V";

bool ReadLine(std::istream& input, std::string& line) {
    if (!std::getline(input, line))
        return false;
    if (line.ends_with('\r'))
        line.pop_back();
    return true;
}

// Keeps only the last line of each record, and an empty line restarts the count. With two lines
// per record, the count runs 1, 2, 1, 2, so the second and fourth lines are kept. The set sorts
// the names and drops duplicates.
void SortListing(std::istream& input, int linesPerRecord, std::ostream& output) {
    std::set<std::string> names;
    int linesRead = 0;
    for (std::string line; ReadLine(input, line);) {
        linesRead = line.empty() ? 0 : linesRead % linesPerRecord + 1;
        if (linesRead == linesPerRecord)
            names.insert(line);
    }
    for (const std::string& name : names)
        output << name << '\n';
}

struct Symbol {
    std::string className; ///< Empty for a free function.
    std::string method;
};

std::optional<Symbol> KZxSymbolSplitName(const std::string& line, std::ostream& report) {
    const auto complain = [&](const char* problem) {
        report << problem << line << '\n';
        return std::nullopt;
    };
    if (line.empty())
        return std::nullopt;
    if (line[0] != '?')
        return complain(" No ? at start: ");
    if (line.starts_with("??_"))
        return complain(" Skipping symbol with ??_: ");

    std::string method;
    std::string_view rest = line;
    if (line.starts_with("??")) {
        method = "Constructor" + line.substr(2, 1);
        rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
    } else {
        const std::size_t end = line.find('@');
        if (end == std::string::npos)
            return complain(" No @ to end method name: ");
        method = line.substr(1, end - 1);
        rest.remove_prefix(end + 1);
        if (rest.starts_with('@'))
            return Symbol{{}, method};
    }

    // "?Get@?$YlmMeta@VFoo@@" becomes class Foo with method YlmMeta<Get>, which TallyOf later
    // recognises by its prefix.
    if (rest.starts_with(kMetaPrefix)) {
        method = "YlmMeta<" + method + '>';
        rest.remove_prefix(kMetaPrefix.size());
    } else if (rest.starts_with('?')) {
        // The result is dropped on purpose of flow: the line is reported but still counted, under
        // a class name that starts with '?'.
        complain(" ? following method but not YlmMeta: ");
    }
    const std::size_t end = rest.find('@');
    if (end == std::string::npos)
        return complain(" No @ to end class name: ");
    return Symbol{std::string(rest.substr(0, end)), method};
}

struct Use {
    bool isImported = false;
    bool isExported = false;
};
using Methods = std::map<std::string, Use>;
using Classes = std::map<std::string, Methods>;

void ReadList(std::istream& list, bool Use::*mark, Classes& classes, std::ostream& report) {
    for (std::string line; ReadLine(list, line);) {
        // Indexing creates the class and method on first sight, so no class is ever stored without
        // a method. Overloads share one entry.
        if (const std::optional<Symbol> symbol = KZxSymbolSplitName(line, report))
            classes[symbol->className][symbol->method].*mark = true;
    }
}

/// One line of the report. They are ranked by the order of the fields.
struct Tally {
    int percent = 0;
    int imported = 0;
    int importedMeta = 0;
    // Breaks ties between classes with equal figures, which a set would otherwise merge into one.
    std::string className;
    int methods = 0;
    int metaMethods = 0;

    auto operator<=>(const Tally&) const = default;
};

Tally TallyOf(const std::string& className, const Methods& methods) {
    Tally tally;
    tally.className = className;
    for (const auto& [name, use] : methods) {
        const bool isMeta = name.starts_with("YlmMeta");
        ++(isMeta ? tally.metaMethods : tally.methods);
        (isMeta ? tally.importedMeta : tally.imported) += use.isImported;
    }
    // The division is by at least one, as ReadList stores no empty class. The cast truncates: 2 of
    // 3 gives 66.
    tally.percent =
        static_cast<int>((tally.imported + tally.importedMeta) / static_cast<double>(methods.size()) * 100.0);
    return tally;
}

void WriteTally(const Tally& tally, std::ostream& report) {
    // Not through the stream's own number formats, which follow its locale.
    using std::to_string;
    report << ' ' << (tally.className.empty() ? "non-class functions :" : tally.className) << " percent "
           << to_string(tally.percent) << " methods " << to_string(tally.methods) << " imported "
           << to_string(tally.imported) << " YlmMeta " << to_string(tally.metaMethods) << " imported "
           << to_string(tally.importedMeta) << '\n';
}

// The width must be no less than the longest name, or the unsigned subtraction wraps round. The
// caller passes the longest over all classes, which also lines up the columns between them.
void WriteMethods(const Methods& methods, std::size_t width, std::ostream& report) {
    for (const auto& [name, use] : methods) {
        report << "      " << name << std::string(width - name.size(), ' ') << (use.isExported ? "E" : " ")
               << (use.isImported ? "  I\n" : "   \n");
    }
}

} // namespace

void SortRawSymbols(std::istream& first, std::istream& second, std::ostream& firstOut, std::ostream& secondOut) {
    SortListing(first, 2, firstOut);
    SortListing(second, 4, secondOut);
}

void ImportedAndExportedSymbols(std::istream& imported, std::istream& exported, std::ostream& report, bool details) {
    Classes classes;
    ReadList(imported, &Use::isImported, classes, report);
    ReadList(exported, &Use::isExported, classes, report);

    std::set<Tally> ranking;
    std::size_t longestName = 0;
    for (const auto& [className, methods] : classes) {
        ranking.insert(TallyOf(className, methods));
        for (const auto& method : methods)
            longestName = std::max(longestName, method.first.size());
    }
    // The set runs upwards, so the classes with the lowest imported share come first.
    for (const Tally& tally : ranking) {
        WriteTally(tally, report);
        if (details)
            WriteMethods(classes[tally.className], longestName, report);
    }
}
