/*
 * Checks how words become units, constants and functions, and how units become words again. The
 * first tests run in the ordinary process with its own message tables and look for a round trip:
 * what is printed must be found again with the same index and factor. The language tests need
 * other tables, and the name tables are set up once per process, so each runs in a fresh process
 * that registers its messages before anything looks up a name.
 */
#include "UnitsTest.h"

namespace {

using Names = UnitsTest;
using Parser = KZxUnitEquationParser;
using Util = KZxUnitParserUtil;
using Meaning = std::pair<std::uint32_t, double>;

constexpr std::uint32_t kInchName = 0x603502AC;

// An unknown word leaves the pair at its zero start, which is what the empty {} entries in the
// tables below expect.
Meaning MeaningOf(const std::wstring& word) {
    Meaning meaning;
    Util::IsValidUnitStr(word, meaning.first, meaning.second);
    return meaning;
}

/// Runs the action in a process whose message tables have these texts in place of their own.
void WithMessages(const std::string& lines, const std::function<void()>& action) {
    InFreshProcess([&] {
        const Os::DataFileHandle table = Os::ParseDataFile(lines);
        // On failure this returns from the lambda, so the action does not run without its
        // messages.
        ASSERT_TRUE(table);
        Hqx::RegisterDataFileLibrary(table, 0x13, L"General");
        // The texts use ids that begin with 0x6013 as well as 0x6035, so the one table is
        // registered under both numbers.
        Hqx::RegisterDataFileLibrary(table, 0x35, L"Units");
        action();
    });
}

TEST_F(Names, EveryUnitIsFoundByItsOwnWords) {
    int count = 0;
    for (const KZxUnitCategory* category : *KZxUnitCategory::CategoryList()) {
        for (const KZxUnitSimple* unit : category->Units()) {
            ++count;
            for (const int form : {0, 1, 2}) {
                const std::wstring& word = unit->UnitStr(form == 1, form == 2);
                EXPECT_FALSE(word.empty() || Util::InvalidNameCharsInStr(word, true)) << word;
                EXPECT_EQ(Simple(word)->RegisteredIndex(), unit->RegisteredIndex()) << word;
                // A factor of 1 shows that no prefix was split off: "min" must be the minute, not
                // a thousandth of an inch.
                EXPECT_EQ(MeaningOf(word).second, 1.0) << word;
            }
        }
    }
    EXPECT_EQ(count, 67);
}

TEST_F(Names, PrefixesJoinWordsOfTheirOwnKind) {
    // A long prefix takes a long word and a short prefix a short one, so kilom and kmeter are
    // refused. Letter case counts too: kiloMeter is 1000 of unit 3002, but Meter without its
    // prefix is nothing.
    const std::pair<const wchar_t*, Meaning> cases[] = {
        {L"km", {3002, 1000.0}},
        {L"kiloMeter", {3002, 1000.0}},
        {L"\u00B5m", {3002, 1e-6}},
        {L"dag", {2002, 10.0}},
        {L"min", {4003, 1.0}},
        {L"milli°", {6003, 0.001}},
        {L"Meter", {}},
        {L"kM", {}},
        {L"kilom", {}},
        {L"kmeter", {}},
        {L"Length_1", {}},
        {L"", {}},
        {L"t", {}},
        {L"d0", {}},
    };
    for (const auto& [word, meaning] : cases)
        EXPECT_EQ(MeaningOf(word), meaning) << word;

    KZxUnitSimple* made = nullptr;
    const KZxUnitSimple& metre = *Simple(L"m");
    EXPECT_FALSE(metre.MatchStr(segment, L"Meter", 0, made, 1.0, false, false));
    EXPECT_FALSE(metre.MatchStr(segment, L"kilometers", 4, made, 1000.0, false, false));
    EXPECT_FALSE(metre.MatchStr(segment, L"kM", 1, made, 1000.0, true, false));
    // The number after the text is where the unit's word starts. Here 5 lies beyond the end of a
    // one-letter text, which must be refused rather than read.
    EXPECT_FALSE(metre.MatchStr(segment, L"k", 5, made, 1000.0, true, false));
    ASSERT_TRUE(metre.MatchStr(segment, L"kiloMeter", 4, made, 1000.0, false, false));
    EXPECT_EQ(made->CoreEvaluate(context, 1.0), 100000.0);
}

TEST_F(Names, WhatTheParserPrintsItFindsAgain) {
    for (int code = Parser::kPiName; code <= Parser::kSpeedOfLightName; ++code) {
        const std::wstring& name = Parser::StringCache(Parser::StringCacheEnum(code));
        EXPECT_EQ(Util::FindInLanguageTables(Util::kConstantNames, name)->number, code - Parser::kPiName);
        EXPECT_FALSE(Util::IsValidUnitStr(name)) << name;
    }
    std::vector<int> ids;
    for (int code = Parser::kCosName; code <= Parser::kAtanhName; ++code) {
        const std::wstring& name = Parser::StringCache(Parser::StringCacheEnum(code));
        ids.push_back(Util::FunctionOf(*Util::FindInLanguageTables(Util::kFunctionNames, name)).id);
        // Of these function names, "min" is the only one that is also a unit.
        EXPECT_EQ(Util::IsValidUnitStr(name), name == L"min") << name;
    }
    // The ids do not follow the order of the names: the first nine go in steps of three, and no
    // name in this range has id 25.
    EXPECT_EQ(ids, (std::vector{1,  4,  7,  2,  5,  8,  3,  6,  9,  10, 11, 12, 13, 14,
                                15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29}));
    for (const wchar_t* word : {L"Em", L"Pm", L"Tm", L"Gm", L"Mm", L"km", L"hm", L"dam", L"dm", L"cm", L"mm",
                                L"\u00B5m", L"nm", L"pm", L"fm", L"am"})
        EXPECT_EQ(Text(*Simple(word), 1.0, Mode::UnitsOnly), word);
}

TEST_F(Names, KnowsWhatANameMayLookLike) {
    // An empty text holds no invalid character, so whoever needs a real word must test for
    // emptiness separately.
    for (const wchar_t* name : {L"Length_1", L"a:b", L"", L"Größe", L"\u00B5"})
        EXPECT_FALSE(Util::InvalidNameCharsInStr(name, false)) << name;
    for (const wchar_t* name : {L"1a", L"_a", L" a", L"a b", L"a-b", L"a°", L"a\u2003b"})
        EXPECT_TRUE(Util::InvalidNameCharsInStr(name, false)) << name;

    // With the flag set, the degree sign may be part of a name. The scan starts at index 2, takes
    // the three characters of "°x1" and stops on the plus at index 5.
    int cursor = 2;
    EXPECT_TRUE(Util::ScanName(L"2 °x1+", cursor, true));
    EXPECT_EQ(cursor, 5);
}

TEST(Languages, NothingIsFoundBeforeTheFirstLocalizedRequest) {
    WithMessages("0x601300D7 \"1 ?was a-name\"", [] {
        EXPECT_FALSE(Util::IsValidUnitStr(L"m") || Util::IsValidConstantStr(L"pi"));
        // The message is made into a valid name: the leading "1 ?" is dropped, and the space and
        // the hyphen become underscores.
        EXPECT_EQ(Util::GetUnknownVariableName(), L"was_a_name");
        Util::InitializeLanguages();
        // The pointer starts at a real unit so that the lookup can be seen to reset it to null.
        KZxUnitInch placeholder;
        KZxUnitSimple* unit = &placeholder;
        EXPECT_TRUE(Util::LookupUnit(L"m", nullptr, unit) && !unit);
        EXPECT_EQ(KZxUnitCategory::Find(kLengthFamily), nullptr);
    });
}

TEST(Languages, TheNumberChoosesTheBlockOfMessages) {
    // Language 3 moves the id by 0x1F4, or 500, and language 2 in the next test by 250, so a block
    // is 250 ids long. 16 has a block elsewhere. A number out of range, a non-number or one with
    // leading zeros leaves the id as it was.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"3", 0x603504A0}, {"16", 0x60130374}, {"17", kInchName}, {"x", kInchName}, {"002", kInchName},
    };
    for (const auto& each : cases)
        WithMessages("0x601301FE \"" + each.first + "\"",
                     [&] { EXPECT_EQ(Util::LookupCurrentUnit(kInchName), each.second); });
}

TEST(Languages, TheCurrentOneIsPrintedAndAllAreUnderstood) {
    // The alias entries come in threes: the alias, the word it stands for and the number of that
    // word's language. "toise" names language 17, which does not exist, so it is never understood.
    const char* const second = R"(
        0x601301FE "2"
        0x60130200 "Deutsch"
        0x603503A6 "Zoll"    # the inch
        0x603503A7 "Zl"
        0x603503A8 "Fuss"    # the foot, with the first language's word for the yard
        0x603503A9 "yd"
        0x60350384 "Kosinus"
        0x60350190 "Z"       # an alias in this language,
        0x60350191 "Zl"
        0x60350192 "2"
        0x60350193 "metre"   # one in the first,
        0x60350194 "meter"
        0x60350195 "1"
        0x60350196 "toise"   # and one in none
        0x60350197 "m"
        0x60350198 "17")";
    WithMessages(second, [] {
        std::wstring text;
        // The short word is "Zl", but its alias in the current language replaces it in print.
        // "meter" below stays, since its alias belongs to the first language.
        KZxUnitInch().ReconstructString(KZxUnitContext(nullptr), text, 2.54, Mode::ValueAndUnits);
        EXPECT_EQ(text, L"1.000 Z");
        EXPECT_EQ(Util::TranslationBackward(L"meter"), L"meter");

        const std::pair<const wchar_t*, std::uint32_t> words[] = {
            {L"Zoll", 3004}, {L"Z", 3004}, {L"inch", 3004}, {L"yd", 3005}, {L"metre", 3002}, {L"toise", 0},
        };
        for (const auto& [word, index] : words)
            EXPECT_EQ(MeaningOf(word).first, index) << word;
        EXPECT_TRUE(Util::IsValidFunctionStr(L"cos") && !Util::IsValidFunctionStr(L"Kosinus"));

        int length = 0;
        EXPECT_TRUE(Util::UnitCompare(2, L"3 Zoll+", HqxStringResource(kInchName), length) && length == 4);
        EXPECT_TRUE(Util::UnitCompare(2, L"3 in", HqxStringResource(kInchName + 1), length) && length == 2);
        // The word must match as a whole: "inc" is not "in" with a letter left over, and the
        // length goes back to 0.
        EXPECT_TRUE(!Util::UnitCompare(2, L"3 inc", HqxStringResource(kInchName), length) && length == 0);
    });
}

} // namespace
