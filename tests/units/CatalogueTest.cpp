/*
 * Checks the table of units against itself and against physics. Each registered unit must report
 * the index, family and document default that its registrar promises, and a list of equations,
 * such as one inch being 25.4 mm, pins both factors and dimensions. The fixture supplies the
 * segment that holds the made units and the context they convert in. The inch is tested in a
 * process of its own, because its size is settled once and would otherwise be shared with the
 * other tests.
 */
#include "UnitsTest.h"

#include <numbers>

namespace {

using Catalogue = UnitsTest;

TEST_F(Catalogue, GroupsTheRegistrarsUnitsIntoCategories) {
    ASSERT_EQ(UnitRegistrarList().size(), 77u);
    for (const KZxUnitRegistery& registrar : UnitRegistrarList()) {
        const KZxUnitSimple* unit = registrar.Make(segment);
        EXPECT_EQ(unit->RegisteredIndex(), registrar.Id());
        EXPECT_EQ(unit->BaseType(segment)->RegisteredIndex(), registrar.Category());
        const bool isComposite = registrar.Category() == kCompositeFamily;
        EXPECT_EQ(unit->BaseRegisteredIndex(), isComposite ? 0 : registrar.Category());
        const KZxUnitSimple* docDefault = unit->DocDefault(segment);
        EXPECT_EQ(docDefault == nullptr, isComposite);
        if (docDefault) {
            // The comparison adds 1 or 0: the default's index is one past its family number, so
            // family 3000 gives 3001, while the unitless family's default carries the family
            // number itself.
            EXPECT_EQ(docDefault->RegisteredIndex(), registrar.Category() + (registrar.Category() != kUnitlessFamily));
            EXPECT_EQ(docDefault->Make(1000.0, segment)->Magnitude(KZxUnitContext(nullptr)), 1.0);
        }
    }

    std::vector<int> ids;
    for (const KZxUnitCategory* category : *KZxUnitCategory::CategoryList())
        ids.push_back(category->BaseUnit()->RegisteredIndex());
    EXPECT_THAT(ids, testing::ElementsAre(6000, 21000, 7000, 3000, 9000, 2000, 8000, 5000, 4000, 26000));
    const KZxUnitSimple* second = *std::next(KZxUnitCategory::Find(21000)->Units().begin());
    EXPECT_EQ(second->RegisteredIndex(), 21025);
    EXPECT_EQ(second->GetIRef()->storageKind, 3);
    EXPECT_EQ(New<KZxUnitMeter>()->GetIRef()->storageKind, 1);
    // Find goes by family number, and 3002 is the metre's own index, not that of a family.
    EXPECT_EQ(KZxUnitCategory::Find(3002), nullptr);
}

// Each unit against what physics says of it, so a wrong factor and a wrong definition both show.
TEST_F(Catalogue, FactorsAndDefinitionsAgreeWithPhysics) {
    // Parses the text and expands composite factors into their definitions. Both sides go through
    // Combine, which multiplies, so the loop inverts after each: for m / s the unit runs through
    // m, / m, s / m and ends as m / s. The numerator must therefore come first.
    const auto product = [&](const std::wstring& text) -> KZxUnitComplex& {
        KZxUnitComplex& unit = Unit(L"");
        KZxUnitComplex& named = Unit(text);
        for (const auto* side : {&named.Numerator(), &named.Denominator()}) {
            for (const auto& factor : *side) {
                const auto* composite = Ylm::Cast<KZxUnitSimpleComposite>(factor.get());
                unit.Combine(composite ? *composite->CompositeDefinition(segment) : KZxUnitComplex(*factor, true));
            }
            unit.Invert();
        }
        unit.SetUnitOverride(true);
        unit.SetDisplayOverride(&named);
        return unit;
    };
    constexpr double kPi = std::numbers::pi;
    const struct {
        const wchar_t* unit;
        double count;
        const wchar_t* of;
        double tolerance = 1e-13;
    } cases[] = {
        // clang-format off
        {L"micron", 1e-6, L"m"}, {L"in", 25.4, L"mm"}, {L"ft", 12, L"in"}, {L"yd", 3, L"ft"}, {L"mi", 1760, L"yd"},
        {L"nmi", 6080.2, L"ft"}, {L"mil", 0.001, L"in"}, {L"lb", 453.59237, L"g"}, {L"oz", 1 / 16., L"lb"},
        {L"slug", 1, L"lbf s s / ft", 1e-8}, {L"h", 60, L"min"}, {L"min", 60, L"s"},
        {L"deg", kPi / 180, L"rad"}, {L"gon", 0.9, L"deg"}, {L"rpm", 360, L"deg / min"}, {L"Hz", 1, L"/ s"},
        {L"ac", 4046.773, L"m m"}, {L"cmil", kPi / 4, L"mil mil", 2e-7}, {L"L", 1000, L"cm cm cm"},
        {L"gal", 3.785432, L"L"}, {L"qt", 0.25, L"gal"}, {L"pt", 0.5, L"qt"}, {L"cup", 0.5, L"pt"},
        {L"floz", 0.125, L"cup"}, {L"N", 1, L"kg m / s s"}, {L"dyn", 1e-5, L"N"}, {L"lbf", 9.80665, L"lb m / s s"},
        {L"ozf", 1 / 16., L"lbf"}, {L"Pa", 1, L"N / m m"}, {L"psi", 1, L"lbf / in in"}, {L"ksi", 1000, L"psi"},
        {L"J", 1, L"N m"}, {L"erg", 1e-7, L"J"}, {L"cal", 4.184, L"J"}, {L"Btu", 1054.6, L"J"}, {L"W", 1, L"J / s"},
        {L"hp", 745.7, L"W"}, {L"mps", 1, L"m / s"}, {L"fps", 1, L"ft / s"}, {L"mph", 1, L"mi / h"},
        {L"sr", 1, L""}, {L"lm", 1, L"cd sr"}, {L"lx", 1, L"lm / m m"}, {L"C", 1, L"A s"}, {L"V", 1, L"W / A"},
        {L"ohm", 1, L"V / A"}, {L"F", 1, L"C / V"}, {L"S", 1, L"/ ohm"}, {L"mho", 1, L"S"}, {L"Wb", 1, L"V s"},
        {L"Mx", 1e-8, L"Wb"}, {L"T", 1, L"Wb / m m"}, {L"G", 1e-4, L"T"}, {L"gamma", 1, L"nT"},
        {L"H", 1, L"Wb / A"}, {L"Oe", 250 / kPi, L"A / m", 1e-8},
        // clang-format on
    };
    // Both sides are turned into core values first: one inch gives 2.54, and so do 25.4 mm.
    // Dividing them makes the tolerance relative, so it serves a factor of 1e-8 as well as one of
    // 4046.773.
    for (const auto& [word, count, of, tolerance] : cases) {
        const KZxUnitComplex& unit = product(word);
        const KZxUnitComplex& other = product(of);
        // The ratio alone would pass a unit of the right size but the wrong dimensions.
        EXPECT_TRUE(*unit.BaseType(segment) == *other.BaseType(segment)) << word;
        EXPECT_NEAR(unit.CoreEvaluate(context, 1.0) / other.CoreEvaluate(context, count), 1.0, tolerance) << word;
    }
    EXPECT_EQ(Factors(Expanded(L"mF")), L"s s s s A A / kg m m");
    EXPECT_EQ(New<KZxUnitSimpleComposite>()->CompositeDefinition(segment), nullptr);
}

TEST(Inch, IsSettledByTheEnvironmentAtItsFirstUse) {
    InFreshProcess([] {
        setenv("R1INCH", "1", 1);
        const KZxUnitContext context(nullptr);
        EXPECT_EQ(KZxUnitInch().Convert(context), 2.5400051);
        // Removing the variable changes nothing by now: the foot and the mile per hour still build
        // on 2.5400051. The mil stays at 2.54 / 1000 whatever the variable said.
        unsetenv("R1INCH");
        EXPECT_EQ(KZxUnitFoot().Convert(context), 2.5400051 * 12);
        EXPECT_EQ(KZxUnitMilesPerHour().Convert(context), 2.5400051 * 63360 / 3600);
        EXPECT_EQ(KZxUnitMil().Convert(context), 0.00254);
    });
}

} // namespace
