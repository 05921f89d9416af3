/*
 * Checks the keyword tables and the lookups that CwxManager makes in them, by id and by text. The
 * order of the records is pinned first, since the order of the ids found by text follows from it.
 * Lookups by id fall back to English when a language lacks the record. The current language is
 * read once per process, which is why its test runs each case in a process of its own.
 */
#include <support/Host.h>

#include <Main/Localization/KeywordTables.h>

#include <Hqx/Messages.h>

namespace {

using Ids = std::vector<std::uint32_t>;

/// The table's runs of one language, as "language*count".
std::string BlocksOf(const CwxKeywordTable& table) {
    std::string blocks;
    const auto& records = table.Records();
    for (std::size_t start = 0, end = 0; start < records.size(); start = end) {
        // The record at start always matches itself, so each pass moves end on by at least one and
        // the outer loop ends. A language that comes back later starts a new run instead of adding
        // to its earlier one.
        while (end < records.size() && records[end].language == records[start].language)
            ++end;
        blocks += std::to_string(records[start].language) + '*' + std::to_string(end - start) + ' ';
    }
    return blocks + "= " + std::to_string(records.size());
}

TEST(Keywords, StandInTheirBlocks) {
    const CwxKeywordTable100 partFamily;
    EXPECT_EQ(BlocksOf(partFamily), "1033*38 1031*38 1036*38 3082*38 1040*38 1038*37 1029*38 1045*38 1049*38 1041*38 "
                                    "1042*38 1028*38 2052*38 1046*38 98*123 = 654");
    EXPECT_EQ(BlocksOf(CwxKeywordTable101()),
              "97*19 1033*19 1031*17 98*1 1036*17 3082*17 1040*16 1038*16 1029*16 1045*16 1049*16 = 170");
    EXPECT_EQ(BlocksOf(CwxKeywordTable102()), "1033*39 1028*32 2052*32 1029*32 1031*32 3082*32 1036*32 1040*32 "
                                              "1041*32 1042*32 1045*32 1046*32 1049*32 98*6 = 429");
    EXPECT_EQ(partFamily.Records()[6].text, L"Include");
    // Skips the 38 records of the 1033 block to reach the same position in the 1031 block, so both
    // blocks must list this keyword in the same place.
    EXPECT_EQ(partFamily.Records()[38 + 6].text, L"Ausschließen");
}

// Table 102 has no block for 1038, so id 1036 answers with the English "Chamfer". Table 100 does
// have one, but a record short, and there id 1305 comes back as "Row".
TEST(Keywords, FallBackToEnglish) {
    // clang-format off
    const struct { std::uint32_t group, language, id; const wchar_t* text; } cases[] = {
        {100, 1031, 1105, L"Gewindetyp"}, {100, 1038, 1305, L"Row"}, {100, 98, 1001, L"0"}, {100, 98, 1003, L"包含"},
        {100, 98, 1300, L"FlatPattern"}, {101, 1040, 107, L"NPT"}, {101, 98, 101, L"ANSI Metrisches M-Profil"},
        {101, 97, 101, L"ANSI Metric M Profile"}, {102, 1038, 1036, L"Chamfer"}, {102, 1029, 1062, L"qBlendik"},
        {102, 1041, 1074, L"Symmetry"}, {102, 1033, 1, L""}, {7, 1033, 1000, L""},
    };
    // clang-format on
    for (const auto& [group, language, id, text] : cases)
        EXPECT_EQ(CwxManager::LookupSpecificLocalizedString(group, language, id), text) << id;
}

// The match is case-sensitive, so "Yes" and "YES" find different records, and trimming also takes
// off the ideographic space U+3000. Ids are not made unique: "Flexible" yields 1217 four times,
// once for each record that matches.
TEST(Keywords, AreFoundByTrimmedTextLastRecordFirst) {
    // clang-format off
    const struct { std::uint32_t group; const wchar_t* text; Ids ids; } cases[] = {
        {100, L" Yes\u3000", {1212, 1003, 1002}}, {100, L"YES", {1212, 1003, 1002, 1003, 1002}},
        {100, L"Flexible", {1217, 1217, 1217, 1217}}, {100, L"0", {1216, 1213, 1111, 1004, 1001}},
        {102, L"Обкатка", {1061, 1060}}, {102, L"Rotace", {1058, 1040}},
        {100, L"SUPPRESS", {}}, {100, L"  ", {}}, {7, L"Row", {}},
    };
    // clang-format on
    for (const auto& [group, text, ids] : cases)
        EXPECT_EQ(CwxManager::LookupStringId(group, text), ids) << text;
    EXPECT_TRUE(CwxManager::KeyWordMatchesStringId(100, L"off", 1001));
    EXPECT_FALSE(CwxManager::KeyWordMatchesStringId(100, L"off", 1002));
}

TEST(Keywords, FollowTheLanguageNumberReadOnce) {
    const std::pair<std::string, const wchar_t*> cases[] = {
        {"2", L"Zeile"}, {"14", L"Linha"}, {"15", L"Row"}, {"-1", L"Row"}};
    for (const auto& language : cases) {
        InFreshProcess([&] {
            Os::DataFileHandle texts = Os::ParseDataFile("0x601301FE \"" + language.first + '"');
            Hqx::RegisterDataFileLibrary(texts, 19, L"Test");
            EXPECT_EQ(CwxManager::LookupSpecificLocalizedString(100, CwxManager::kCurrent, 1305), language.second);
            // The texts go away before the second lookup, which can then give the same answer only
            // from the remembered number. The first lookup has to come before this.
            texts.reset();
            EXPECT_EQ(CwxManager::LookupLocalizedString(100, 1305), language.second);
        });
    }
}

} // namespace
