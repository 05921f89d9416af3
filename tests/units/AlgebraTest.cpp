/*
 * Checks the arithmetic of unit expressions, which hold simple factors in a numerator and a
 * denominator and may carry a display override, itself such an expression. Most tests parse short
 * texts into units, combine, copy, simplify or convert them, and compare the factors as text,
 * where order matters. Several pit a fast way against a plain one: combining in bulk against
 * adding one by one, taking factors against copying them, and comparing base types directly
 * against building them first. Ownership is checked as well, because factors and the current
 * override belong to their unit.
 */
#include "UnitsTest.h"

#include <cmath>
#include <random>

namespace {

using Algebra = UnitsTest;

TEST_F(Algebra, InsertsByIndexThenPowerAndBeforeEquals) {
    KZxUnitComplex& unit = Unit(L"");
    // Lengths come before times, and the higher power goes first within each. Equals are put in
    // front of what is there, so mm, added after m, ends up before it.
    unit.AddToNumerator({Simple(L"s"), Simple(L"m"), Simple(L"s^2"), Simple(L"m^0.5"), Simple(L"mm")});
    EXPECT_EQ(Factors(unit), L"mm m m^0.5 s^2 s");

    KZxUnitComplex& speed = Unit(L"kg");
    // The two-argument form replaces the contents, so kg disappears.
    speed.Combine(Unit(L"m"), Unit(L"/ s"));
    // The unit is its own operand here, and below it is both target and second operand. The
    // operands must be read in full before the target changes.
    speed.Combine(speed);
    EXPECT_EQ(Factors(speed), L"m m / s s");
    speed.Invert();
    speed.Combine(Unit(L"kg"), speed);
    EXPECT_EQ(Factors(speed), L"kg s s / m m");
}

TEST_F(Algebra, CombinesLongListsAsIfFactorByFactor) {
    // The fixed seed repeats the same sequence everywhere, as the standard defines this
    // generator's output. The remainders below avoid the library's distributions, whose results
    // differ between implementations.
    std::mt19937 random(1);
    double serial = 0.0; // As its magnitude, it tells a factor from its equals.
    const auto unsorted = [&](int count, bool withNaN) {
        const wchar_t* const words[] = {L"g", L"m", L"s"};
        const double powers[] = {1.0, 2.0, -0.5, std::nan("")};
        std::list<KZxUnitSimple*> units;
        while (count-- > 0) {
            units.push_back(Simple(words[random() % 3])->Make(++serial, nullptr));
            // A NaN power compares false with everything, which breaks the ordering that a sort
            // needs. Combining must still agree with insertion one by one.
            units.back()->SetPartialPower(powers[random() % (withNaN ? 4 : 3)]);
        }
        return KZxUnitComplex(units, {}, false);
    };
    const auto serials = [](const KZxUnitComplex& unit) {
        std::vector<double> found;
        for (const auto& factor : unit.Numerator())
            found.push_back(factor->Magnitude(KZxUnitContext::WithoutDocument()));
        return found;
    };
    // The left side has up to 6 factors and the other up to 39. NaN powers enter the other side
    // only when the count is a multiple of 4, so the sorted lists, made for odd counts, hold none.
    for (int count = 0; count < 80; ++count) {
        KZxUnitComplex combined = unsorted(count % 7, true);
        // Copied before the bulk combine, so that both ways start from the same factors.
        KZxUnitComplex oneByOne(combined);
        KZxUnitComplex other = unsorted(count / 2, count % 4 == 0);
        // Factors that come sorted, as those of another unit do, take a shorter way.
        if (count % 2 == 1) {
            KZxUnitComplex sorted;
            for (const auto& factor : other.Numerator())
                sorted.AddToNumerator(factor->Copy(nullptr));
            other.CopyInOrder(sorted);
        }
        combined.Combine(other);
        // The plain way serves as the reference: each factor is inserted on its own, in the order
        // of the other list.
        for (const auto& factor : other.Numerator())
            oneByOne.AddToNumerator(factor->Copy(nullptr));
        EXPECT_EQ(serials(combined), serials(oneByOne)) << count;
    }
}

TEST_F(Algebra, ACopyKeepsTheOrderAndAnAssignmentSorts) {
    KZxUnitComplex& source = Unit(L"s m mm^2 km");
    source.SetDisplayOverride(&Unit(L"N"));
    const KZxUnitComplex copy(source);
    KZxUnitComplex& assigned = Expanded(L"Pa");
    // The assignment sorts by inserting one after another: mm^2 leads by its power, km goes in
    // front of its equal m, and s comes last. It also replaces the override flag that the expanded
    // unit had.
    assigned = source;
    // Raising the source afterwards shows that the copies share neither factors nor overrides with
    // it: its own override becomes N^2, theirs stay N.
    source.SetPartialPower(2.0);

    EXPECT_EQ(Factors(*source.DisplayOverride()), L"N^2");
    EXPECT_EQ(Factors(copy), L"s m mm^2 km");
    EXPECT_EQ(Factors(assigned), L"mm^2 km m s");
    EXPECT_EQ(Factors(*copy.DisplayOverride()), L"N");
    EXPECT_EQ(Factors(*assigned.DisplayOverride()), L"N");
    EXPECT_FALSE(assigned.UnitOverride());

    // The source belongs to the target, so it must be read before the assignment releases the old
    // override.
    assigned = *assigned.DisplayOverride();
    EXPECT_EQ(Factors(assigned), L"N");
    EXPECT_EQ(assigned.DisplayOverride(), nullptr);
}

TEST_F(Algebra, OwnsItsFactorsAndItsCurrentOverrideOnly) {
    const YlmRef<KZxUnitComplex> former = &Unit(L"lbf");
    // Counted after the first override was made, so that one is part of the baseline.
    const std::size_t others = segment->LiveObjectCount();
    KZxUnitComplex& unit = Unit(L"kg m / s s");
    unit.SetDisplayOverride(former.GetTarget());
    // Replacing an override lets the former one go without deleting it.
    unit.SetDisplayOverride(&Unit(L"N"));
    // Clearing removes the factors but not the override. Deleting the unit then takes the override
    // along.
    unit.Clear();
    EXPECT_TRUE(unit.IsEmpty() && unit.DisplayOverride());
    delete &unit;
    EXPECT_TRUE(former.HasTarget());
    EXPECT_EQ(segment->LiveObjectCount(), others);
}

TEST_F(Algebra, RefusesALoopOfOverridesAndBearsALongChain) {
    KZxUnitComplex& head = Expanded(L"N");
    KZxUnitComplex* last = head.DisplayOverride();
    // This would make the unit an override of its own override, and following the chain would
    // never end. It is refused with one alert, and the link stays null.
    last->SetDisplayOverride(&head);
    EXPECT_EQ(TakeAlerts().size(), 1u);
    EXPECT_EQ(last->DisplayOverride(), nullptr);

    // Copying, assigning, raising or destroying a chain this deep by recursion, one call per link,
    // could exhaust the stack.
    for (int i = 0; i < 50000; ++i, last = last->DisplayOverride())
        last->SetDisplayOverride(New<KZxUnitComplex>(New<KZxUnitDyne>(), true));
    KZxUnitComplex copy(head);
    copy = head;
    copy.SetPartialPower(2.0);
    // The text comes from the far end of the chain; stopping at the first override would give N^2.
    EXPECT_EQ(Text(copy, 1.0, Mode::UnitsOnly), L"dyn^2");
}

TEST_F(Algebra, SimplifiesNeighboursAndReportsThePrefixesThatCancel) {
    const struct {
        const wchar_t *unit, *simplified;
        double factor;
    } cases[] = {
        {L"m s / s", L"m", 1.0},
        {L"mm / m", L"", 0.001},
        {L"ms^2 / ks", L"ms", 1e-9},
        {L"m / m m m", L"/ m^2", 1.0},
        {L"m s m", L"m s m", 1.0},
        {L"m mm s s K", L"m^2 s^2 K", 1.0},
        {L"kg in / m s", L"kg in / m s", 1.0},
    };
    // Only neighbours merge, and units are not sorted first, so "m s m" stays as it is. Inch and
    // metre do not cancel either. For "mm / m" nothing is left and the factor reports the lost
    // 0.001.
    for (const auto& [text, simplified, expectedFactor] : cases) {
        KZxUnitComplex& unit = Unit(text);
        double factor = 1.0;
        unit.Simplify(&factor);
        EXPECT_EQ(Factors(unit), simplified);
        // Allows for the rounding of multiplied prefixes.
        EXPECT_DOUBLE_EQ(factor, expectedFactor) << text;
    }
}

TEST_F(Algebra, ComparesClassesAndPowers) {
    const struct {
        const wchar_t *a, *b;
        bool equal;
    } cases[] = {
        {L"mm", L"m", true},
        {L"m unitless", L"m", true},
        {L"m m", L"m^2", true},
        {L"m s / s", L"m", true},
        {L"unitless^2", L"unitless", true},
        {L"m^1.000000001", L"m", true},
        {L"m", L"m^2", false},
        {L"m", L"in", false},
        {L"m^-1", L"/ m", false},
        {L"m^0", L"", false},
        {L"m / s", L"m", false},
        {L"m s", L"m unitless", false},
    };
    // Prefixes and unitless factors are ignored, and powers are compared with a tolerance. A
    // negative power is still not the same as a denominator, nor a zero power the same as no
    // factor.
    for (const auto& [a, b, equal] : cases) {
        EXPECT_EQ(Unit(a) == Unit(b), equal) << a << " and " << b;
        EXPECT_EQ(Unit(b) != Unit(a), !equal) << b << " and " << a;
    }
    // The text alone would not show this difference, since a base type also prints as unitless.
    EXPECT_FALSE(*Unit(L"unitless").BaseType(segment) == Unit(L"unitless"));
}

TEST_F(Algebra, AnswersQuestionsAboutItsFactors) {
    // The 2 of m^2 less the 1 of mm below the line. The prefix plays no part.
    EXPECT_EQ(Unit(L"m^2 s / mm").GetPartialPower(3002), 1.0);
    // The list may come in another order than the factors, but leaving one out fails.
    EXPECT_TRUE(Unit(L"m / s").CheckUnits({4002, 3002}));
    EXPECT_FALSE(Unit(L"m / s").CheckUnits({3002}));

    // Simple means a single numerator factor of power one, so the empty unit, products, quotients
    // and powers are refused.
    KZxUnitSimple* simple = nullptr;
    for (const wchar_t* text : {L"", L"m m", L"m / s", L"/ s", L"m^2"})
        EXPECT_FALSE(Unit(text).IsSimpleUnit(segment, simple)) << text;
    ASSERT_TRUE(Unit(L"km").IsSimpleUnit(segment, simple));
    EXPECT_EQ(simple->Magnitude(context), 1000.0);

    std::wstring label;
    std::vector<IDumpObj*> children;
    Expanded(L"Hz").Dump_Children(IDumpObj::kDefaultChildren, label, children);
    std::vector<std::wstring> names;
    for (IDumpObj* child : children)
        child->Dump_Name(names);
    // The children were made for the caller, who has to dispose of them once their names are read.
    Ylm::DisposeOfTemporaries(children);
    EXPECT_THAT(names, testing::ElementsAre(L"KZxUnitComplex", L"[Denominator]"));
}

TEST_F(Algebra, ConvertsByRepeatedFactorsButNotByPartialPowers) {
    const struct {
        const wchar_t* unit;
        double value, core;
    } cases[] = {
        {L"mm / s", 5.0, 0.5},   {L"mm^2", 5.0, 0.5},      {L"mm mm", 1.0, 0.010000000000000002},
        {L"", 7.0, 7.0},         {L"Cel", 20.0, 293.16},   {L"kCel", 1.0, 274.16},
        {L"Fah", 212.0, 373.16}, {L"Cel / s", 20.0, 20.0}, {L"Fah / s", 9.0, 16.2},
    };
    // The core length here is the centimetre, so 5 mm is 0.5. A partial power is not applied,
    // which is why mm^2 converts like mm, while mm written twice converts twice. A temperature's
    // zero offset counts only when it stands alone: 20 Cel gives 293.16 but 20 Cel / s stays 20.
    for (const auto& [text, value, core] : cases) {
        // Exact equality pins the order of the multiplications down to the last bit, as in
        // 0.010000000000000002. The way back is only held to a tolerance.
        EXPECT_EQ(Unit(text).CoreEvaluate(context, value), core) << text;
        EXPECT_NEAR(Unit(text).DisplayEvaluate(context, core), value, 1e-12) << text;
    }
    // True removes the offset for display and false adds it for the core. The 32 of Fahrenheit
    // enters as 32 / 1.8 because the adjustment is counted in core degrees.
    EXPECT_EQ(Unit(L"Cel").ZeroAdjust(true, 0.0), -273.16);
    EXPECT_EQ(Unit(L"Fah").ZeroAdjust(true, 273.16), 32.0 / 1.8);
    EXPECT_EQ(Unit(L"Fah").ZeroAdjust(false, 0.0), 273.16 - 32.0 / 1.8);
    EXPECT_EQ(Unit(L"Cel / s").ZeroAdjust(false, 1.0), 1.0);
}

TEST_F(Algebra, OnlyTheCompositesOfAnOverrideInForceEnterConversion) {
    EXPECT_EQ(Expanded(L"psi").CoreEvaluate(context, 100.0), 6894.757293168363);
    KZxUnitComplex& force = Expanded(L"kN");
    // The expanded factors alone give 100 and the kN of the override another 1000, which makes
    // 100000. The km is no composite, so it adds nothing.
    force.DisplayOverride()->AddToNumerator(Simple(L"km"));
    EXPECT_EQ(force.CoreEvaluate(context, 1.0), 100000.0);
    // Now kN divides, so one unit is 100 / 1000 = 0.1 in the core.
    force.DisplayOverride()->Invert();
    EXPECT_DOUBLE_EQ(force.DisplayEvaluate(context, 0.1), 1.0);
    // With the override out of force, only the expanded factors count.
    force.SetUnitOverride(false);
    EXPECT_EQ(force.CoreEvaluate(context, 1.0), 100.0);
}

TEST_F(Algebra, ComparesBaseTypesAsTheMadeOnesCompare) {
    const struct {
        const wchar_t *a, *b;
    } cases[] = {
        {L"mm", L"in"},         {L"mm", L"s"},
        {L"m m", L"km^2"},      {L"kg m / s s", L"g cm / min h"},
        {L"kg m / s s", L"N"},  {L"m s / s", L"in"},
        {L"unitless m", L"mm"}, {L"unitless^3", L"unitless"},
        {L"m^0.5 m^0.5", L"m"}, {L"m^2 / m", L"m"},
        {L"deg rad", L"rad^2"}, {L"N", L"lbf"},
        {L"m s / s m", L""},    {L"s m s m s m s m s m", L"m m m m m / s^-5"},
        {L"m / s", L"s / m"},   {L"m^-1", L"/ m"},
    };
    for (const auto& [a, b] : cases) {
        // No expected answers are listed: the direct comparison must agree with comparing base
        // types that were really built, in both directions. Made without a segment, those are
        // freed by their owners.
        const bool made = *YlmOwned<KZxUnitComplex>(Unit(a).BaseType(nullptr)) ==
                          *YlmOwned<KZxUnitComplex>(Unit(b).BaseType(nullptr));
        EXPECT_EQ(Unit(a).HasSameBaseType(Unit(b)), made) << a << " and " << b;
        EXPECT_EQ(Unit(b).HasSameBaseType(Unit(a)), made) << b << " and " << a;
    }
}

TEST_F(Algebra, TakingFactorsGivesWhatCopyingGives) {
    // Outside any segment, and in the order of equals that sorting gives.
    const auto made = [this](const wchar_t* text) {
        KZxUnitComplex unit;
        unit.Combine(Unit(text));
        return unit;
    };
    // The lists include an unsorted one, a long one with repeated factors and an empty one, and
    // each is paired with each, itself included.
    const wchar_t* const texts[] = {L"s m mm^2 km", L"kg / s s", L"m m m m m m m m m m m / s", L""};
    for (const wchar_t* a : texts) {
        for (const wchar_t* b : texts) {
            KZxUnitComplex left = made(a);
            KZxUnitComplex right = made(b);
            KZxUnitComplex copied;
            // Has to come before the taking call, which empties both operands.
            copied.Combine(left, right);
            KZxUnitComplex taken;
            taken.CombineTaking(left, right);
            EXPECT_EQ(Factors(taken), Factors(copied)) << a << " times " << b;
            EXPECT_TRUE(left.IsEmpty() && right.IsEmpty());

            KZxUnitComplex& kept = Unit(a);
            // The target lives in a segment and the source does not, so the factors cannot simply
            // change hands and are copied into the target's segment.
            kept.AssignTaking(taken);
            KZxUnitComplex& assigned = Unit(a);
            assigned = copied;
            EXPECT_EQ(Factors(kept), Factors(assigned));
            // A unit in a segment gets copies there.
            for (const auto& factor : kept.Numerator())
                EXPECT_EQ(Ylm::SegmentOf(factor.get()), segment);

            // Within one segment the factors themselves change hands.
            KZxUnitComplex& product = Unit(a);
            KZxUnitComplex& spent = Unit(b);
            KZxUnitComplex& multiplied = Unit(a);
            // Needs the operand while it is still full, as the call to CombineTaking below empties
            // it.
            multiplied.Combine(spent);
            // Remembers a factor by its address before the move. Finding the same object in the
            // product proves that it was handed over and not copied. Null means that there was no
            // numerator to follow.
            const KZxUnitSimple* handed = spent.Numerator().empty() ? nullptr : spent.Numerator()[0].get();
            product.CombineTaking(spent);
            EXPECT_EQ(Factors(product), Factors(multiplied)) << a << " times " << b;
            EXPECT_TRUE(spent.IsEmpty());
            const auto& factors = product.Numerator();
            EXPECT_TRUE(!handed || std::ranges::find(factors, handed, &YlmOwned<KZxUnitSimple>::get) != factors.end());
        }
    }
}

TEST_F(Algebra, DerivesBaseTypesDefaultsAndSystemUnits) {
    EXPECT_TRUE(*Expanded(L"psi").BaseType(segment) == *Expanded(L"kPa").BaseType(segment));
    EXPECT_TRUE(*Expanded(L"psi").BaseType(segment) != *Expanded(L"N").BaseType(segment));

    const KZxUnitComplex& unit = Unit(L"km^2 N unitless / h");
    // Each factor is replaced by its base type with its power kept. A composite such as N counts
    // as one type and is not split up.
    EXPECT_EQ(Factors(*unit.BaseType(segment)), L"3000^2 21000 unitless / 4000");
    // Factors for which the system offers no unit are left out, here N, and without a system only
    // unitless remains.
    EXPECT_EQ(Factors(*unit.ConvertToSystem(segment, English().GetTarget())), L"in^2 unitless / s");
    EXPECT_EQ(Factors(*unit.ConvertToSystem(segment, nullptr)), L"unitless");

    KZxUnitComplex& defaults = *unit.DocDefault(segment);
    // A factor that is already a concrete unit stays as it is when the defaults are filled in, so
    // mg appears in both results.
    defaults.AddToNumerator(Simple(L"mg"));
    EXPECT_TRUE(defaults.UnitOverride());
    EXPECT_EQ(Factors(*defaults.InstanceAllDefaults(segment, context)), L"mg cm^2 unitless / s");
    // Without a document the defaults cannot be resolved and stay in place.
    EXPECT_EQ(Factors(*defaults.InstanceAllDefaults(segment, KZxUnitContext(nullptr))), L"mg 3001^2 unitless / 4001");
    EXPECT_NE(Expanded(L"N").InstanceAllDefaults(segment, context)->DisplayOverride(), nullptr);
}

TEST_F(Algebra, MigratesPlainInchLengthsOnly) {
    constexpr double kRatio = 0.9999979921300157;
    const std::pair<const wchar_t*, double> cases[] = {
        {L"in / s", kRatio}, {L"/ ft", 1.0 / kRatio}, {L"yd nmi", kRatio * kRatio}, {L"in^2", 1.0}, {L"mil mph m", 1.0},
    };
    // Each plain length in the inch family scales the value by the ratio, or by its inverse below
    // the line, so "yd nmi" gets it twice. Powers such as in^2 and other units leave the value
    // alone, and the call then returns false.
    for (const auto& [text, expected] : cases) {
        double value = 1.0;
        bool rebuild = false;
        EXPECT_EQ(Unit(text).MigrateInch(value, rebuild), expected != 1.0) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_FALSE(rebuild);
    }
}

} // namespace
