#include <vexadil/tolerance/StandardTables.h>

#include <Hqx/String.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Tables = KZxStandardToleranceTables;

constexpr int kLastRow = Tables::kRowCount - 1;
constexpr double kSizeFuzz = 1e-6;
/// The place of H18 and h18. Up to there a table holds the deviation nearest to the nominal size.
constexpr int kLastClearanceClass = 197;

template <class Keys>
int ColumnOf(const Keys& keys, const char* key) {
    const auto found = std::ranges::find_if(keys, [key](const char* each) { return key && !std::strcmp(each, key); });
    return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

bool IsClassIndex(int index) {
    return index >= 0 && index < Tables::kClassCount;
}

/// -1 for an unknown class.
int IndexOf(const Tables::ClassList& list, const std::wstring& designation) {
    const std::string narrow = Hqx::MakeNarrowString(designation);
    const auto found = std::ranges::find_if(list, [&](const auto& entry) { return narrow == entry.designation; });
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

int IndexOrLast(const Tables::ClassList& list, const std::wstring& designation) {
    const int index = IndexOf(list, designation);
    return index < 0 ? Tables::kClassCount - 1 : index;
}

/// What the tables hold for one class in one row.
struct Cells {
    double deviation = 0.0;
    double grade = 0.0;
    double delta = 0.0;

    bool HasValues() const { return deviation != Tables::kNoValue && grade != Tables::kNoValue; }
};

double GradeCell(int row, const Tables::ClassEntry& entry) {
    return Tables::m_ITGradeTable[row][ColumnOf(Tables::m_ITGradeDesignations, entry.gradeKey)];
}

Cells HoleCells(int row, int index) {
    const Tables::ClassEntry& entry = Tables::m_HoleList[index];
    const bool hasDelta = Tables().UseDeltas(entry.deviationKey, entry.gradeKey);
    return {Tables::m_HoleTable[row][ColumnOf(Tables::m_HoleDesignations, entry.deviationKey)], GradeCell(row, entry),
            hasDelta ? Tables::m_DeltaTable[row][ColumnOf(Tables::m_DeltaDesignations, entry.gradeKey)] : 0.0};
}

Cells ShaftCells(int row, int index) {
    const Tables::ClassEntry& entry = Tables::m_ShaftList[index];
    return {Tables::m_ShaftTable[row][ColumnOf(Tables::m_ShaftDesignations, entry.deviationKey)],
            GradeCell(row, entry)};
}

struct Limits {
    double lower = 0.0;
    double upper = 0.0;
};

Limits HoleLimits(const std::wstring& designation, double size) {
    if (Tables().IsOverMaxSupportSize(size))
        return {};
    const int index = IndexOrLast(Tables::m_HoleList, designation);
    const auto [deviation, grade, delta] = HoleCells(Tables().GetFeatureSizeRow(size), index);
    return index <= kLastClearanceClass ? Limits{deviation, deviation + grade}
                                        : Limits{deviation - grade + delta, deviation + delta};
}

Limits ShaftLimits(const std::wstring& designation, double size) {
    if (Tables().IsOverMaxSupportSize(size))
        return {};
    const int index = IndexOrLast(Tables::m_ShaftList, designation);
    const Cells cells = ShaftCells(Tables().GetFeatureSizeRow(size), index);
    return index <= kLastClearanceClass ? Limits{cells.deviation - cells.grade, cells.deviation}
                                        : Limits{cells.deviation, cells.deviation + cells.grade};
}

} // namespace

int Tables::GetFeatureSizeRow(double size) const {
    int row = 0;
    while (row < kLastRow && !(size <= m_FeatureSizes[row] || std::fabs(m_FeatureSizes[row] - size) < kSizeFuzz))
        ++row;
    return row;
}

bool Tables::IsOverMaxSupportSize(double size) const {
    return size > m_FeatureSizes.back();
}

const char* Tables::GetHoleDesignation(int index) const {
    return IsClassIndex(index) ? m_HoleList[index].designation : nullptr;
}

const char* Tables::GetShaftDesignation(int index) const {
    return IsClassIndex(index) ? m_ShaftList[index].designation : nullptr;
}

int Tables::GetHoleTableColumn(const char* key) const {
    return ColumnOf(m_HoleDesignations, key);
}

int Tables::GetShaftTableColumn(const char* key) const {
    return ColumnOf(m_ShaftDesignations, key);
}

int Tables::GetITGradeTableColumn(const char* key) const {
    return ColumnOf(m_ITGradeDesignations, key);
}

int Tables::GetDeltaTableColumn(const char* key) const {
    return ColumnOf(m_DeltaDesignations, key);
}

bool Tables::HoleRowHasTolerance(int row, int index) const {
    return row >= 0 && row <= kLastRow && IsClassIndex(index) && HoleCells(row, index).HasValues();
}

bool Tables::ShaftRowHasTolerance(int row, int index) const {
    return row >= 0 && row <= kLastRow && IsClassIndex(index) && ShaftCells(row, index).HasValues();
}

bool Tables::HoleSizeHasTolerance(double size, int index) const {
    return HoleRowHasTolerance(GetFeatureSizeRow(size), index);
}

bool Tables::ShaftSizeHasTolerance(double size, int index) const {
    return ShaftRowHasTolerance(GetFeatureSizeRow(size), index);
}

bool Tables::IsValidHoleTolerance(const std::wstring& designation, double size) const {
    return HoleSizeHasTolerance(size, IndexOf(m_HoleList, designation));
}

bool Tables::IsValidShaftTolerance(const std::wstring& designation, double size) const {
    return ShaftSizeHasTolerance(size, IndexOf(m_ShaftList, designation));
}

double Tables::GetHoleLowerTolerance(const std::wstring& designation, double size) const {
    return HoleLimits(designation, size).lower;
}

double Tables::GetHoleUpperTolerance(const std::wstring& designation, double size) const {
    return HoleLimits(designation, size).upper;
}

double Tables::GetShaftLowerTolerance(const std::wstring& designation, double size) const {
    return ShaftLimits(designation, size).lower;
}

double Tables::GetShaftUpperTolerance(const std::wstring& designation, double size) const {
    return ShaftLimits(designation, size).upper;
}

bool Tables::UseDeltas(const char* deviationKey, const char* gradeKey) const {
    const char letter = deviationKey ? *deviationKey : '\0';
    const int grade = GetITGradeTableColumn(gradeKey) - 1;
    const bool isTransition = letter == 'K' || letter == 'M' || letter == 'N';
    const bool isInterference = letter >= 'P' && letter <= 'Z';
    return grade >= 3 && ((isTransition && grade <= 8) || (isInterference && grade <= 7));
}
