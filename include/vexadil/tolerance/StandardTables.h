#pragma once

#include <vexadil/Export.h>

#include <array>
#include <string>

/// The ISO 286 limits and fits: the deviations of a class such as "H7" or "g6" at a nominal size.
/// Sizes and deviations are in centimetres.
class VEXADIL_API KZxStandardToleranceTables {
public:
    static constexpr int kRowCount = 52;
    static constexpr int kClassCount = 504;
    /// In a cell: the class or grade is not defined at that size.
    static constexpr double kNoValue = 999.0;

    /// A class, and the keys of its columns in the deviation table and the grade table.
    struct ClassEntry {
        char designation[8] = {};
        char deviationKey[8] = {};
        char gradeKey[8] = {};
    };
    using ClassList = std::array<ClassEntry, kClassCount>;
    template <std::size_t Columns>
    using Table = std::array<std::array<double, Columns>, kRowCount>;

    /// Row r covers the sizes above bound r - 1 up to bound r.
    static const std::array<double, kRowCount> m_FeatureSizes;
    /// Lower deviations of A to H, half the grade for JS, and upper deviations without delta from J on.
    static const Table<77> m_HoleTable;
    /// Upper deviations of a to h, minus half the grade for js, and lower deviations from j on.
    static const Table<62> m_ShaftTable;
    static const Table<40> m_ITGradeTable;
    static const Table<6> m_DeltaTable;
    static const std::array<const char*, 77> m_HoleDesignations;
    static const std::array<const char*, 62> m_ShaftDesignations;
    static const std::array<const char*, 40> m_ITGradeDesignations;
    static const std::array<const char*, 6> m_DeltaDesignations;
    static const ClassList m_HoleList;
    static const ClassList m_ShaftList;

    /// The last row for a size beyond the tables, and for NaN.
    int GetFeatureSizeRow(double size) const;
    bool IsOverMaxSupportSize(double size) const;

    int GetHoleListSize() const { return kClassCount; }
    int GetShaftListSize() const { return kClassCount; }
    /// Null for an index outside the list.
    const char* GetHoleDesignation(int index) const;
    const char* GetShaftDesignation(int index) const;

    /// -1 for an unknown key.
    int GetHoleTableColumn(const char* key) const;
    int GetShaftTableColumn(const char* key) const;
    int GetITGradeTableColumn(const char* key) const;
    int GetDeltaTableColumn(const char* key) const;

    /// False for a row or an index that does not exist.
    bool HoleRowHasTolerance(int row, int index) const;
    bool ShaftRowHasTolerance(int row, int index) const;
    bool HoleSizeHasTolerance(double size, int index) const;
    bool ShaftSizeHasTolerance(double size, int index) const;
    bool IsValidHoleTolerance(const std::wstring& designation, double size) const;
    bool IsValidShaftTolerance(const std::wstring& designation, double size) const;

    /// Ask for validity first: these take an unknown class for the last one and compute with `kNoValue` as it stands.
    /// They answer 0 beyond the largest size.
    double GetHoleLowerTolerance(const std::wstring& designation, double size) const;
    double GetHoleUpperTolerance(const std::wstring& designation, double size) const;
    double GetShaftLowerTolerance(const std::wstring& designation, double size) const;
    double GetShaftUpperTolerance(const std::wstring& designation, double size) const;

    /// Whether a hole's deviation is raised by the delta of its grade.
    bool UseDeltas(const char* deviationKey, const char* gradeKey) const;
};
