/*
 * Tests the standard fit tables against known values and against rules that hold across the whole
 * table. A helper turns a class name and a size into lower and upper deviations, or into nothing
 * if the class is undefined at that size. The other tests compare these limits with literal
 * numbers, with the grade's width and with the mirrored class. Sizes are in centimetres and
 * deviations are compared in micrometres.
 */
#include <support/Host.h>

#include <vexadil/tolerance/StandardTables.h>

#include <Hqx/String.h>

#include <cmath>

namespace {

using Tables = KZxStandardToleranceTables;
const Tables tables;

/// Lower and upper deviation in micrometres; nothing where the class is not defined.
using Limits = std::optional<std::pair<double, double>>;

double Micrometres(double centimetres) {
    // Rounds to hundredths of a micrometre, which removes binary noise and lets the limits be
    // compared exactly: 0.0021 gives 2100, then 21.
    return std::round(centimetres * 1e6) / 100;
}

Limits LimitsOf(const std::string& name, double size) {
    const std::wstring wide = Hqx::MakeWideString(name);
    // The name is tried as a hole first and as a shaft second. Validity is asked before the
    // values, because the getters return a number for an undefined class too.
    if (tables.IsValidHoleTolerance(wide, size))
        return {{Micrometres(tables.GetHoleLowerTolerance(wide, size)),
                 Micrometres(tables.GetHoleUpperTolerance(wide, size))}};
    if (tables.IsValidShaftTolerance(wide, size))
        return {{Micrometres(tables.GetShaftLowerTolerance(wide, size)),
                 Micrometres(tables.GetShaftUpperTolerance(wide, size))}};
    return std::nullopt;
}

// A size of 2 means 20 mm, where H7 runs from 0 to 21 micrometres. Rows with empty braces expect
// no limits at all, which differs from limits of zero.
TEST(FitTables, GiveTheKnownDeviations) {
    // clang-format off
    const struct { const char* name; double size; Limits limits; } cases[] = {
        {"H7", 2, {{0, 21}}}, {"K7", 2, {{-15, 6}}}, {"P7", 2, {{-35, -14}}}, {"JS7", 2, {{-10, 10}}},
        {"F8", 2, {{20, 53}}}, {"g6", 2, {{-20, -7}}}, {"h7", 2, {{-21, 0}}}, {"k6", 2, {{2, 15}}},
        {"p6", 2, {{22, 35}}}, {"N7", 5, {{-33, -8}}}, {"s6", 5, {{43, 59}}}, {"S7", 5, {{-59, -34}}},
        {"M6", 30, {{-41, -9}}}, {"M7", 30, {{-52, 0}}}, {"J9", 1.2, {{-22, 21}}}, {"J7", 2, {{-9, 12}}},
        {"j6", 2, {{-4, 9}}}, {"k8", 2, {{0, 33}}}, {"N9", 0.2, {{-29, -4}}}, {"N9", 2, {{-52, 0}}},
        {"N9", 60, {{-219, -44}}}, {"ZB8", 2, {{-169, -136}}}, {"A11", 0.2, {{270, 330}}}, {"H14", 0.05, {{0, 250}}},
        {"js7", 400, {{-130, 130}}}, {"K9", 1000, {{-1500, 0}}}, {"h16", 1000, {{-38000, 0}}},
        {"A11", 0.05, {}}, {"N9", 0.05, {}}, {"JS14", 0.05, {}}, {"T7", 2, {}}, {"K1", 2, {}}, {"cd7", 2, {}},
        {"a11", 400, {}}, {"H4", 400, {}}, {"n8", 400, {}}, {"\xC5\x88" "7", 2, {}},
    };
    // clang-format on
    for (const auto& [name, size, limits] : cases)
        EXPECT_EQ(LimitsOf(name, size), limits) << name << " at " << size;
}

TEST(FitTables, EveryClassSpansItsGradeAndClearanceHolesMirrorTheirShafts) {
    for (int row = 0; row < Tables::kRowCount; ++row) {
        for (int index = 0; index < Tables::kClassCount; ++index) {
            const Limits hole = LimitsOf(tables.GetHoleDesignation(index), Tables::m_FeatureSizes[row]);
            const Limits shaft = LimitsOf(tables.GetShaftDesignation(index), Tables::m_FeatureSizes[row]);
            // The grade column comes from the hole entry and is used for the shaft too, since both
            // lists pair the same grade at the same index.
            const int column = tables.GetITGradeTableColumn(Tables::m_HoleList[index].gradeKey);
            for (const Limits& limits : {hole, shaft}) {
                // An undefined class passes. Otherwise upper minus lower must equal the grade: for
                // g6 at 2 that is -7 - (-20) = 13.
                ASSERT_TRUE(!limits || std::fabs(limits->second - limits->first -
                                                 Micrometres(Tables::m_ITGradeTable[row][column])) < 1e-6)
                    << tables.GetHoleDesignation(index) << " in row " << row;
            }
            // Negation swaps the ends: a shaft from -20 to -7 mirrors to a hole from 7 to 20. An
            // undefined shaft demands an undefined hole.
            const Limits mirrored = shaft ? Limits({-shaft->second, -shaft->first}) : std::nullopt;
            // Indices 0 to 197 have to be exact mirrors; for later ones the two sides may differ.
            ASSERT_TRUE(index > 197 || hole == mirrored) << tables.GetHoleDesignation(index) << " in row " << row;
        }
    }
}

TEST(FitTables, GradesAndDeviationsGrowWithSizeAndGrade) {
    // Compares magnitudes, because deviations can be negative, and accepts a pair in which either
    // cell has no value.
    const auto inOrder = [](double a, double b) {
        return a == Tables::kNoValue || b == Tables::kNoValue || std::fabs(a) <= std::fabs(b);
    };
    // Starts at 1, as each row is compared with the one before it. Grades must also grow from left
    // to right within a row.
    for (int row = 1; row < Tables::kRowCount; ++row) {
        const auto &grades = Tables::m_ITGradeTable[row], &smaller = Tables::m_ITGradeTable[row - 1];
        for (int column = 1; column < 20; ++column)
            EXPECT_TRUE(inOrder(smaller[column], grades[column]) && inOrder(grades[column - 1], grades[column])) << row;
        for (std::size_t column = 0; column < Tables::m_ShaftDesignations.size(); ++column) {
            const char* key = Tables::m_ShaftDesignations[column];
            // Keys that begin with k are exempt from growing with size.
            EXPECT_TRUE(*key == 'k' ||
                        inOrder(Tables::m_ShaftTable[row - 1][column], Tables::m_ShaftTable[row][column]))
                << key << " in row " << row;
        }
    }
}

// Sizes below the table fall into row 0, and those beyond it, as well as NaN, into row 51. A size
// just above an edge still belongs to the lower row: 0.1000005 gives row 0, 0.10001 gives row 1.
TEST(FitTables, PlaceSizesAtTheEdges) {
    const std::pair<double, int> cases[] = {{-1, 0}, {0.1000005, 0}, {0.10001, 1}, {2.4, 6}, {5000, 51}, {NAN, 51}};
    for (const auto& [size, row] : cases)
        EXPECT_EQ(tables.GetFeatureSizeRow(size), row) << size;
    // Slightly over 1000 the class still counts as valid, but both deviations are zero.
    EXPECT_EQ(LimitsOf("H7", 1000.0001), Limits({0, 0}));
    EXPECT_EQ(tables.GetHoleLowerTolerance(L"h7", 2), tables.GetHoleLowerTolerance(L"ZC18", 2));
    EXPECT_FALSE(tables.UseDeltas("p67", "7"));
}

} // namespace
