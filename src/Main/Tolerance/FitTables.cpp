// Derives the exported tables from the standard's values, at compile time.

#include <vexadil/tolerance/StandardTables.h>

#include <Main/Tolerance/FitValues.h>

#include <algorithm>

namespace {

using Tables = KZxStandardToleranceTables;
using FitValues::X;
using Key = std::string_view;

// The source values are in micrometres and the exported ones in centimetres: -18 becomes -0.0018.
constexpr double kMicrometresPerCentimetre = 10000.0;
// Each letter has classes for grades 1 to 18; IT01 and 0 have none.
constexpr int kGradeCount = 18;

/// Sizes in millimetres at which the standard's rules change.
constexpr double kTiny = 1;
constexpr double kSmallest = 3;
// Deltas apply above 3 mm and up to this size.
constexpr double kMedium = 500;
// Beyond this size only JS, js and the columns in kExtendedKeys have values.
constexpr double kLargestStandard = 3150;

// clang-format off
constexpr std::array<const char*, 77> kHoleKeys = {
    "A", "B", "C", "CD", "D", "D6-10", "E", "E6-9", "EF", "F", "F6-9", "FG", "G", "G67", "H", "H5-16",
    "JS1", "JS2", "JS3", "JS4", "JS5", "JS6", "JS7", "JS8", "JS9", "JS10", "JS11", "JS12", "JS13", "JS14", "JS15",
    "JS16", "JS17", "JS18", "J6", "J7", "J8", "K3-5", "K678", "K9", "K10+", "M3458", "M6", "M7", "M9+",
    "N3-8", "N67", "N9+", "P3-5", "P67", "P8+", "R3-5", "R67", "R8+", "S3-6", "S7", "S8+", "T3-6", "T7", "T8+",
    "U3-6", "U7", "U8+", "V3-7", "V8+", "X3-7", "X8+", "Y13-7", "Y8+", "Z3-7", "Z8+", "ZA3-7", "ZA8+",
    "ZB3-7", "ZB8+", "ZC3-7", "ZC8+"};
// The order fixes the columns of m_ShaftTable, and the same array is exported as their
// designations, so the two cannot drift apart.
constexpr std::array<const char*, 62> kShaftKeys = {
    "a", "b", "c", "cd", "d", "d6-10", "e", "e6-9", "ef", "f", "f6-9", "fg", "g", "g67", "h", "h5-16",
    "js1", "js2", "js3", "js4", "js5", "js6", "js7", "js8", "js9", "js10", "js11", "js12", "js13", "js14", "js15",
    "js16", "js17", "js18", "j56", "j7", "j8", "k45", "k67", "k89", "k10+", "m", "m67", "n", "n67", "p", "p67",
    "r", "r67", "s", "s7", "t", "t7", "u", "u7", "v", "x", "y", "z", "za", "zb", "zc"};
// The first twenty must stay in order of grade, starting at IT01, because MakeEntry takes the
// number of a grade from index grade + 1: index 7 holds "6".
constexpr std::array<const char*, 40> kGradeKeys = {
    "IT01", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18",
    "JS01", "JS0", "JS1", "JS2", "JS3", "JS4", "JS5", "JS6", "JS7", "JS8", "JS9", "JS10", "JS11", "JS12", "JS13",
    "JS14", "JS15", "JS16", "JS17", "JS18"};
// Each column is the step from the next finer grade, so "3" also needs grade 2.
constexpr std::array<const char*, 6> kDeltaKeys = {"3", "4", "5", "6", "7", "8"};

/// The deviation columns that go on beyond the standard's sizes, apart from those of JS and js.
constexpr Key kExtendedKeys[] = {
    "D6-10", "E6-9", "F6-9", "G67", "H5-16", "K678", "K9", "M6", "M7", "N67", "P67", "R67", "S7", "T7", "U7",
    "d6-10", "e6-9", "f6-9", "g67", "h5-16", "k67", "k89", "m67", "n67", "p67", "r67", "s7", "t7", "u7"};

/// The classes of one letter. A grade takes the first column that lists it, else the default; without a default it
/// takes the symmetric column of its grade.
struct Letter {
    // An unused column covers grade 0 to 0 and never matches, since classes start at grade 1.
    struct Column { Key key; int first = 0, last = 0; };
    Key name;
    Key defaultKey;
    std::array<Column, 3> columns{};
};
using Letters = std::array<Letter, 28>;

// Earlier columns win, so M3458 can be given as 3 to 8: grades 6 and 7 are caught by M6 and M7
// before it.
constexpr Letters kHoleLetters = {{
    {"A", "A"}, {"B", "B"}, {"C", "C"}, {"CD", "CD"},
    {"D", "D", {{{"D6-10", 6, 10}}}}, {"E", "E", {{{"E6-9", 6, 9}}}}, {"EF", "EF"},
    {"F", "F", {{{"F6-9", 6, 9}}}}, {"FG", "FG"}, {"G", "G", {{{"G67", 6, 7}}}}, {"H", "H", {{{"H5-16", 5, 16}}}},
    {"JS", ""},
    {"J", "", {{{"J6", 6, 6}, {"J7", 7, 7}, {"J8", 8, 8}}}},
    {"K", "K10+", {{{"K3-5", 3, 5}, {"K678", 6, 8}, {"K9", 9, 9}}}},
    {"M", "M9+", {{{"M6", 6, 6}, {"M7", 7, 7}, {"M3458", 3, 8}}}},
    {"N", "N3-8", {{{"N67", 6, 7}, {"N9+", 9, 18}}}},
    {"P", "P3-5", {{{"P67", 6, 7}, {"P8+", 8, 18}}}}, {"R", "R3-5", {{{"R67", 6, 7}, {"R8+", 8, 18}}}},
    {"S", "S3-6", {{{"S7", 7, 7}, {"S8+", 8, 18}}}}, {"T", "T3-6", {{{"T7", 7, 7}, {"T8+", 8, 18}}}},
    {"U", "U3-6", {{{"U7", 7, 7}, {"U8+", 8, 18}}}},
    {"V", "V3-7", {{{"V8+", 8, 18}}}}, {"X", "X3-7", {{{"X8+", 8, 18}}}}, {"Y", "Y13-7", {{{"Y8+", 8, 18}}}},
    {"Z", "Z3-7", {{{"Z8+", 8, 18}}}}, {"ZA", "ZA3-7", {{{"ZA8+", 8, 18}}}},
    {"ZB", "ZB3-7", {{{"ZB8+", 8, 18}}}}, {"ZC", "ZC3-7", {{{"ZC8+", 8, 18}}}},
}};
// The default also serves grades below the listed ones: k takes k10+ at grades 1 to 3 as well as
// from 10 up.
constexpr Letters kShaftLetters = {{
    {"a", "a"}, {"b", "b"}, {"c", "c"}, {"cd", "cd"},
    {"d", "d", {{{"d6-10", 6, 10}}}}, {"e", "e", {{{"e6-9", 6, 9}}}}, {"ef", "ef"},
    {"f", "f", {{{"f6-9", 6, 9}}}}, {"fg", "fg"}, {"g", "g", {{{"g67", 6, 7}}}}, {"h", "h", {{{"h5-16", 5, 16}}}},
    {"js", ""},
    {"j", "", {{{"j56", 5, 6}, {"j7", 7, 7}, {"j8", 8, 8}}}},
    {"k", "k10+", {{{"k45", 4, 5}, {"k67", 6, 7}, {"k89", 8, 9}}}},
    {"m", "m", {{{"m67", 6, 7}}}}, {"n", "n", {{{"n67", 6, 7}}}},
    {"p", "p", {{{"p67", 6, 7}}}}, {"r", "r", {{{"r67", 6, 7}}}},
    {"s", "s", {{{"s7", 7, 7}}}}, {"t", "t", {{{"t7", 7, 7}}}}, {"u", "u", {{{"u7", 7, 7}}}},
    {"v", "v"}, {"x", "x"}, {"y", "y"}, {"z", "z"}, {"za", "za"}, {"zb", "zb"}, {"zc", "zc"},
}};
// clang-format on

/// In millimetres. The standard's first range is split at 1 mm.
constexpr double SizeOfRow(int row) {
    // Row 0 is the extra one for 1 mm, so row 1 takes its limit from the first entry of
    // kFineDeviations and every later row is shifted likewise.
    return row == 0 ? kTiny : FitValues::kFineDeviations[row - 1].upTo;
}

template <class Row, std::size_t Count>
constexpr const auto& CellsAt(const Row (&rows)[Count], double size) {
    std::size_t row = 0;
    // Limits are inclusive: a size equal to upTo belongs to that row. A size above the last limit
    // would run past the array, which the compiler rejects in a constant expression.
    while (rows[row].upTo < size)
        ++row;
    return rows[row].cells;
}

constexpr std::size_t LetterCount(Key key) {
    std::size_t count = 0;
    // Digits, '-' and '+' all sort at or below '9' and letters above it, so "D6-10" gives 1 and
    // "ZA3-7" gives 2.
    while (count < key.size() && key[count] > '9')
        ++count;
    return count;
}

/// The number that ends a key; -1 for IT01.
constexpr int GradeOf(Key key) {
    const Key digits = key.substr(LetterCount(key));
    // Two digits other than "01" are taken to start with 1: "JS14" gives 10 + 4.
    return digits == "01" ? -1 : digits.size() == 1 ? digits[0] - '0' : 10 + digits[1] - '0';
}

constexpr double Grade(int grade, double size) {
    // Column 0 belongs to IT01, whose grade is -1, hence the shift by one.
    return CellsAt(FitValues::kGrades, size)[grade + 1];
}

/// In grades 7 to 11 an odd value is rounded down, so that its half is a whole number of micrometres.
constexpr double SymmetricGrade(int grade, double size) {
    // An odd 25 becomes 24, so that JS7 and js7 get 12 and -12 instead of 12.5 and -12.5.
    const double value = Grade(grade, size);
    return grade >= 7 && grade <= 11 ? value - static_cast<int>(value) % 2 : value;
}

constexpr double HalfGrade(Key key, double size, int sign) {
    const double value = SymmetricGrade(GradeOf(key), size);
    // X marks a missing value and is passed on unhalved, because MakeColumn recognises it by
    // comparison.
    return value == X ? X : sign * value / 2;
}

constexpr double Tabulated(Key letter, double size) {
    using namespace FitValues;
    // The main table is searched first, and a letter that it lacks is taken from the fine one.
    if (const auto found = std::ranges::find(kMainLetters, letter); found != kMainLetters.end())
        return CellsAt(kMainDeviations, size)[found - kMainLetters.begin()];
    // Letters a and b have no value up to 1 mm, although the fine table's first range covers that
    // size.
    if (size <= kTiny && (letter == "a" || letter == "b"))
        return X;
    // The letter must be in kFineLetters. A wrong one would index past the row and stop the
    // compilation.
    return CellsAt(kFineDeviations, size)[std::ranges::find(kFineLetters, letter) - kFineLetters.begin()];
}

constexpr bool EndsBefore(Key key, double size) {
    return size > kLargestStandard && std::ranges::find(kExtendedKeys, key) == std::end(kExtendedKeys);
}

constexpr double GradeCell(Key key, double size) {
    // Plain columns hold the grade as tabulated. JS columns hold the full width, rounded but not
    // halved: 25 in grade 9 stays 25 under "9" and becomes 24 under "JS9".
    if (!key.starts_with("JS"))
        return Grade(GradeOf(key), size);
    return size <= kTiny && GradeOf(key) >= 14 ? X : SymmetricGrade(GradeOf(key), size);
}

constexpr double DeltaCell(Key key, double size) {
    // The difference between a grade and the next finer one: if grade 7 is 25 and grade 6 is 16,
    // column "7" holds 9. Sizes up to 3 mm and above 500 mm get 0, not a missing value.
    return size <= kSmallest || size > kMedium ? 0 : Grade(GradeOf(key), size) - Grade(GradeOf(key) - 1, size);
}

constexpr double ShaftCell(Key key, double size) {
    // Must come before EndsBefore, which would cut these columns off above 3150 mm because
    // kExtendedKeys does not list them.
    if (key.starts_with("js"))
        return HalfGrade(key, size, -1);
    if (EndsBefore(key, size))
        return X;
    // Tested after EndsBefore, so above 3150 mm k89 goes on with 0 while k10+ has no value.
    if (key == "k89" || key == "k10+")
        return 0;
    // The j columns are tabulated under their whole key. The others use the letter alone, so "d"
    // and "d6-10" hold the same values up to 3150 mm, and only "d6-10" goes on beyond.
    return Tabulated(key[0] == 'j' ? key : key.substr(0, LetterCount(key)), size);
}

constexpr double HoleCell(Key key, double size) {
    if (key.starts_with("JS"))
        return HalfGrade(key, size, 1);
    if (EndsBefore(key, size))
        return X;
    // J has values of its own and is not mirrored from j.
    if (key[0] == 'J')
        return Tabulated(key, size);
    // Above 3150 mm only K9 gets here, since EndsBefore has already ended K10+.
    if (key == "K9" || key == "K10+")
        return size <= kSmallest || size > kLargestStandard ? 0 : X;
    // Sizes above 1 and up to 3 mm, and those above 500 mm, fall through and are mirrored from n
    // like the other N columns.
    if (key == "N9+" && (size <= kTiny || (size > kSmallest && size <= kMedium)))
        return size <= kTiny ? X : 0;
    // The standard's one special case: with its delta of 9 this gives -9 in place of -11.
    if (key == "M6" && size > 250 && size <= 315)
        return -18;

    // Setting bit 0x20 turns an ASCII capital into its small letter: "ZA8+" looks up "za". For a
    // one-letter key both characters are the same and the length of the view drops the second.
    const char shaft[] = {static_cast<char>(key[0] | 0x20), static_cast<char>(key[LetterCount(key) - 1] | 0x20)};
    // A hole's deviation is the shaft's with the opposite sign. The delta is not included here; it
    // is exported in a table of its own.
    const double mirrored = Tabulated(Key(shaft, LetterCount(key)), size);
    // Subtracting from 0 keeps a zero deviation at plain 0, where a unary minus would give
    // negative zero.
    return mirrored == X ? X : 0 - mirrored;
}

constexpr std::array<double, Tables::kRowCount> MakeColumn(Key key, double (*cell)(Key, double)) {
    std::array<double, Tables::kRowCount> column{};
    for (int row = 0; row < Tables::kRowCount; ++row) {
        const double micrometres = cell(key, SizeOfRow(row));
        // X must be replaced before the division, or it would come out as an ordinary number.
        column[row] = micrometres == X ? Tables::kNoValue : micrometres / kMicrometresPerCentimetre;
    }
    return column;
}

/// A constant of its own, because compilers limit the work that they spend on any one.
template <const auto& Keys, auto Cell, std::size_t Index>
constexpr auto kColumn = MakeColumn(Keys[Index], Cell);

// Turns columns into rows: the values are computed key by key, but the table is indexed by row
// first. The pack keeps the order of Keys within each row.
template <const auto& Keys, auto Cell, std::size_t... Index>
constexpr auto JoinColumns(std::index_sequence<Index...>) {
    Tables::Table<sizeof...(Index)> table{};
    for (int row = 0; row < Tables::kRowCount; ++row)
        table[row] = {kColumn<Keys, Cell, Index>[row]...};
    return table;
}

template <const auto& Keys, auto Cell>
constexpr auto MakeTable() {
    return JoinColumns<Keys, Cell>(std::make_index_sequence<Keys.size()>());
}

constexpr void Spell(char* text, Key prefix, Key suffix = {}) {
    // Writes no terminating zero, so the text ends only where the entry's array already holds
    // zeros. The suffix goes where the copy of the prefix stopped.
    std::copy(suffix.begin(), suffix.end(), std::copy(prefix.begin(), prefix.end(), text));
}

constexpr Tables::ClassEntry MakeEntry(const Letter& letter, int grade, Key symmetric) {
    const Key number = kGradeKeys[grade + 1];
    Key key = letter.defaultKey;
    // Walks backwards so that the earliest match is assigned last and wins: for M in grade 7,
    // M3458 is set first and then replaced by M7.
    for (auto column = letter.columns.rbegin(); column != letter.columns.rend(); ++column)
        key = grade >= column->first && grade <= column->last ? column->key : key;

    Tables::ClassEntry entry;
    Spell(entry.designation, letter.name, number);
    // An empty key means the symmetric column of the grade: J9 gets "JS9", whereas A11 gets "A"
    // without a number.
    Spell(entry.deviationKey, key.empty() ? symmetric : key, key.empty() ? number : "");
    // Only the symmetric letter itself uses the rounded grades. The prefix is "JS" for shafts too,
    // as the grade table has no js columns: js9 gets "JS9".
    Spell(entry.gradeKey, letter.name == symmetric ? "JS" : "", number);
    return entry;
}

constexpr Tables::ClassList MakeList(const Letters& letters, Key symmetric) {
    Tables::ClassList list{};
    // Classes run grade by grade within each letter: index 25 gives letter 1 and grade 8, which is
    // B8 for holes.
    for (int index = 0; index < Tables::kClassCount; ++index)
        list[index] = MakeEntry(letters[index / kGradeCount], index % kGradeCount + 1, symmetric);
    return list;
}

constexpr std::array<double, Tables::kRowCount> MakeSizes() {
    std::array<double, Tables::kRowCount> centimetres{};
    for (int row = 0; row < Tables::kRowCount; ++row)
        centimetres[row] = SizeOfRow(row) / 10;
    return centimetres;
}

} // namespace

// With constinit the tables must be computed by the compiler, so static objects that start up
// earlier can already read them.
constinit const std::array<double, Tables::kRowCount> Tables::m_FeatureSizes = MakeSizes();
constinit const Tables::Table<77> Tables::m_HoleTable = MakeTable<kHoleKeys, HoleCell>();
constinit const Tables::Table<62> Tables::m_ShaftTable = MakeTable<kShaftKeys, ShaftCell>();
constinit const Tables::Table<40> Tables::m_ITGradeTable = MakeTable<kGradeKeys, GradeCell>();
constinit const Tables::Table<6> Tables::m_DeltaTable = MakeTable<kDeltaKeys, DeltaCell>();
constinit const std::array<const char*, 77> Tables::m_HoleDesignations = kHoleKeys;
constinit const std::array<const char*, 62> Tables::m_ShaftDesignations = kShaftKeys;
constinit const std::array<const char*, 40> Tables::m_ITGradeDesignations = kGradeKeys;
constinit const std::array<const char*, 6> Tables::m_DeltaDesignations = kDeltaKeys;
constinit const Tables::ClassList Tables::m_HoleList = MakeList(kHoleLetters, "JS");
// The second argument is the letter whose columns serve classes without a key of their own, so it
// must match the spelling in kShaftKeys.
constinit const Tables::ClassList Tables::m_ShaftList = MakeList(kShaftLetters, "js");
