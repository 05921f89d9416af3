/*
 * Loads the parser's texts once into a process-wide vector whose index is the string code. Filling
 * walks the runs in order and appends consecutive messages, so each text's place follows from how
 * many came before it. Construction fills the cache, and a lookup does so if it is still empty.
 */
#include <Units/Parser/StringCache.h>

#include <vexadil/parser/EquationParser.h>
#include <vexadil/units/ParserUtil.h>

#include <Main/Startup/ProcessWide.h>
#include <Units/Names/Words.h>

namespace {

using Parser = KZxUnitEquationParser;

/// Codes up to `end` whose messages follow one another.
struct Run {
    std::size_t end;
    std::uint32_t firstId;
    bool isLocalized;
};

// Ends must ascend and finish at kStringCount, because each run starts at the code where the one
// before stopped.
constexpr Run kRuns[] = {
    {Parser::kPiName, Words::kFirstSign, false},   {Parser::kExaName, Words::kFirstConstant, true},
    {Parser::kCosName, Words::kFirstPrefix, true}, {Parser::kInchName, Words::kFirstFunction, true},
    {Parser::kDegreeName, Words::kInchName, true}, {Parser::kStringCount, Words::kDegreeName, true},
};

std::vector<std::wstring>& Texts() {
    return KZxProcessWide<KZxParserStringCache>::Get().texts;
}

} // namespace

KZxUnitEquationParser::KZxUnitEquationParser() {
    FillStringCache();
}

void KZxUnitEquationParser::FillStringCache() {
    std::vector<std::wstring>& texts = Texts();
    // Every tokenized text asks, and all but the first find it full.
    if (texts.size() >= Parser::kStringCount)
        return;
    for (const Run& run : kRuns) {
        for (std::uint32_t id = run.firstId; texts.size() < run.end; ++id)
            texts.push_back(KZxUnitParserUtil::LoadUnitString(HqxStringResource(id), run.isLocalized));
    }
}

const std::wstring& KZxUnitEquationParser::StringCache(StringCacheEnum code) {
    if (Texts().empty())
        FillStringCache();
    // A code beyond the filled range throws std::out_of_range.
    return Texts().at(code);
}
