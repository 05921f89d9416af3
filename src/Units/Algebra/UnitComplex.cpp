#include <vexadil/units/UnitComplex.h>

#include <vexadil/units/UnitContext.h>

#include <Units/Algebra/Families.h>

#include <Hqx/Util.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory_resource>

namespace {

using Factors = KZxUnitComplex::Factors;

/// What orders factors: ascending registered index, then descending power.
struct Rank {
    explicit Rank(const KZxUnitSimple& unit) : index(unit.RegisteredIndex()), power(unit.PartialPower()) {}

    /// Whether a new factor of this rank goes in front of a listed one.
    bool GoesBefore(const Rank& listed) const {
        return index != listed.index ? index < listed.index : power >= listed.power;
    }

    int index = 0;
    double power = 1.0;
};

/// The unit is the list's from the call on: if the list cannot grow for it, it goes, rather than stay in its segment
/// with no owner.
void InsertInOrder(Factors& factors, KZxUnitSimple* unit) {
    YlmOwned<KZxUnitSimple> owned(unit);
    if (!owned)
        return;
    const Rank rank(*owned);
    const auto place = std::ranges::find_if(factors, [&](const auto& other) { return rank.GoesBefore(Rank(*other)); });
    factors.emplace(place, std::move(owned));
}

struct Newcomer {
    Rank rank;
    KZxUnitSimple* unit = nullptr;
};

/// Gives the order that inserting them one by one would, in one pass over the factors, which need not be sorted. A
/// newcomer that the factors took over is left null; if it throws, those left are still the caller's.
void MergeInOrder(Factors& factors, std::vector<Newcomer>& newcomers) {
    // A power that is no number cannot be sorted: its place depends on when it came.
    if (std::ranges::any_of(newcomers, [](const Newcomer& each) { return std::isnan(each.rank.power); })) {
        for (Newcomer& newcomer : newcomers)
            InsertInOrder(factors, std::exchange(newcomer.unit, nullptr));
        return;
    }
    const auto precedes = [](const Newcomer& a, const Newcomer& b) { return !b.rank.GoesBefore(a.rank); };
    // Equals stand newest first. Newcomers that come in order, as the factors of another unit do, need only each run
    // of equals turned round.
    if (std::ranges::is_sorted(newcomers, precedes)) {
        for (auto run = newcomers.begin(); run != newcomers.end();) {
            const auto end = std::find_if(std::next(run), newcomers.end(),
                                          [&](const Newcomer& next) { return precedes(*run, next); });
            std::reverse(run, end);
            run = end;
        }
    } else {
        std::ranges::reverse(newcomers);
        std::ranges::stable_sort(newcomers, precedes);
    }

    if (factors.empty()) {
        factors.reserve(newcomers.size());
        for (Newcomer& newcomer : newcomers)
            factors.emplace_back(std::exchange(newcomer.unit, nullptr));
        return;
    }
    Factors merged;
    merged.reserve(factors.size() + newcomers.size());
    auto listed = factors.begin();
    for (Newcomer& newcomer : newcomers) {
        while (listed != factors.end() && !newcomer.rank.GoesBefore(Rank(**listed)))
            merged.push_back(std::move(*listed++));
        merged.emplace_back(std::exchange(newcomer.unit, nullptr));
    }
    std::move(listed, factors.end(), std::back_inserter(merged));
    factors.swap(merged);
}

/// Takes over the unit, if any, that `unitFor` gives for each element of the source. When memory runs out, a unit
/// given and not yet stored goes; so does each element not yet reached of a source whose elements are handed over,
/// which `isHandedOver` tells.
template <class Source, class UnitFor>
void InsertAll(Factors& factors, Source& source, UnitFor unitFor, bool isHandedOver = false) {
    std::size_t reached = 0;
    const auto dropTheRest = [&] {
        for (auto element = std::next(source.begin(), static_cast<std::ptrdiff_t>(reached));
             isHandedOver && element != source.end(); ++element)
            YlmOwned<KZxUnitSimple>(unitFor(*element)).reset();
    };
    // Most lists are this short, and are inserted faster without a merge's allocations.
    constexpr std::size_t kFewFactors = 8;
    if (source.size() <= kFewFactors) {
        try {
            factors.reserve(factors.size() + source.size());
        } catch (...) {
            dropTheRest();
            throw;
        }
        // With room made, only making a unit can fail, which hands over nothing.
        for (auto& element : source) {
            ++reached;
            InsertInOrder(factors, unitFor(element));
        }
        return;
    }
    std::vector<Newcomer> newcomers;
    try {
        newcomers.reserve(source.size());
        for (auto& element : source) {
            ++reached;
            if (KZxUnitSimple* unit = unitFor(element))
                newcomers.push_back({Rank(*unit), unit});
        }
        MergeInOrder(factors, newcomers);
    } catch (...) {
        for (const Newcomer& newcomer : newcomers)
            YlmOwned<KZxUnitSimple>(newcomer.unit).reset();
        dropTheRest();
        throw;
    }
}

void InsertCopies(Factors& factors, const Factors& source, YlmSegment* segment) {
    InsertAll(factors, source, [segment](const auto& unit) { return unit->Copy(segment); });
}

/// Moves over a factor that lies in the target's segment, or outside any segment as the target does, and copies any
/// other. When memory runs out, the source keeps the factors that were not moved, and no empty places.
void InsertTaken(Factors& factors, Factors& source, YlmSegment* segment) {
    try {
        InsertAll(factors, source, [segment](YlmOwned<KZxUnitSimple>& unit) {
            return Ylm::SegmentOf(unit.get()) == segment ? unit.release() : unit->Copy(segment);
        });
    } catch (...) {
        source.erase(std::remove_if(source.begin(), source.end(), [](const auto& unit) { return !unit; }),
                     source.end());
        throw;
    }
    source.clear();
}

Factors CopyOf(const Factors& source, YlmSegment* segment) {
    Factors copies;
    copies.reserve(source.size());
    for (const auto& unit : source)
        copies.emplace_back(unit->Copy(segment));
    return copies;
}

/// Takes the unit over, also when it cannot be stored.
void Adopt(Factors& factors, KZxUnitSimple* unit) {
    YlmOwned<KZxUnitSimple> owned(unit);
    if (owned)
        factors.push_back(std::move(owned));
}

// Simplification works on the units themselves, and on the terms below for a comparison that allocates nothing.

template <class List>
void MergeNeighbours(List& list) {
    if (list.size() < 2)
        return;
    auto kept = list.begin();
    for (auto next = kept + 1; next != list.end(); ++next) {
        if ((*next)->RegisteredIndex() == (*kept)->RegisteredIndex())
            (*kept)->SetPartialPower((*kept)->PartialPower() + (*next)->PartialPower());
        else if (++kept != next)
            *kept = std::move(*next);
    }
    list.erase(kept + 1, list.end());
}

template <class List, class Observer>
void MergeAndCancel(List& numerator, List& denominator, Observer beforeCancelling) {
    MergeNeighbours(numerator);
    MergeNeighbours(denominator);
    auto above = numerator.begin();
    auto below = denominator.begin();
    while (above != numerator.end() && below != denominator.end()) {
        if ((*above)->RegisteredIndex() != (*below)->RegisteredIndex()) {
            ++((*above)->RegisteredIndex() < (*below)->RegisteredIndex() ? above : below);
            continue;
        }
        beforeCancelling(*above, *below);
        const double powerAbove = (*above)->PartialPower();
        const double powerBelow = (*below)->PartialPower();
        if (powerAbove == powerBelow) {
            above = numerator.erase(above);
            below = denominator.erase(below);
        } else if (powerBelow > powerAbove) {
            above = numerator.erase(above);
            (*below)->SetPartialPower(powerBelow - powerAbove);
        } else {
            below = denominator.erase(below);
            (*above)->SetPartialPower(powerAbove - powerBelow);
        }
    }
}

/// Stands in for an owned factor whose power must not change, or for a factor of a base type that is not made.
struct Term {
    explicit Term(const KZxUnitSimple& unit)
        : index(unit.RegisteredIndex()), power(unit.PartialPower()),
          isUnitless(unit.BaseRegisteredIndex() == kUnitlessFamily) {}
    Term(int index, double power) : index(index), power(power), isUnitless(index == kUnitlessFamily) {}

    Term* operator->() { return this; }
    int RegisteredIndex() const { return index; }
    double PartialPower() const { return power; }
    void SetPartialPower(double newPower) { power = newPower; }
    bool IsUnitless() const { return isUnitless; }
    bool Matches(const Term& other) const {
        return index == other.index && (std::fabs(power - other.power) < kUnitTolerance || IsUnitless());
    }

    int index = 0;
    double power = 1.0;
    bool isUnitless = false;
};

using Terms = std::pmr::vector<Term>;

/// The terms of the factors' base types, in the order that `BaseType` gives them. False where only the base units
/// themselves can tell, or where a power is no number and so the order depends on how the factors came.
bool FillBaseTerms(Terms& terms, const Factors& factors) {
    terms.reserve(factors.size());
    for (const auto& unit : factors) {
        const int index = unit->BaseTypeIndex();
        const double power = unit->PartialPower();
        if (index == 0 || std::isnan(power))
            return false;
        terms.emplace_back(index, power);
    }
    // Terms of one rank are alike, so it does not matter where equals stand among themselves.
    const auto precedes = [](const Term& a, const Term& b) {
        return a.index != b.index ? a.index < b.index : a.power > b.power;
    };
    if (!std::ranges::is_sorted(terms, precedes))
        std::ranges::sort(terms, precedes);
    return true;
}

struct SimplifiedTerms {
    SimplifiedTerms(const KZxUnitComplex& unit, std::pmr::memory_resource& memory)
        : numerator(&memory), denominator(&memory) {
        Fill(numerator, unit.Numerator());
        Fill(denominator, unit.Denominator());
        MergeAndCancel(numerator, denominator, [](const Term&, const Term&) {});
    }

    static void Fill(Terms& terms, const Factors& factors) {
        terms.reserve(factors.size());
        for (const auto& unit : factors)
            terms.emplace_back(*unit);
    }

    Terms numerator;
    Terms denominator;
};

bool Match(const Terms& ours, const Terms& theirs) {
    const auto [our, their] = std::ranges::mismatch(ours, theirs, &Term::Matches);
    // Unitless factors sort last, so the first one left over speaks for the rest.
    if (our == ours.end())
        return their == theirs.end() || their->IsUnitless();
    return their == theirs.end() && our->IsUnitless();
}

void AddFolder(std::vector<IDumpObj*>& children, const wchar_t* label, const Factors& factors) {
    if (factors.empty())
        return;
    auto* folder = new YlmTempDumpObj(label);
    children.push_back(folder);
    for (const auto& unit : factors)
        folder->AddChild(unit.get());
}

} // namespace

KZxUnitComplex::KZxUnitComplex(KZxUnitSimple* numerator, KZxUnitSimple* denominator, bool unitOverride)
    : m_unitOverride(unitOverride) {
    Adopt(m_numerator, numerator);
    Adopt(m_denominator, denominator);
}

KZxUnitComplex::KZxUnitComplex(const std::list<KZxUnitSimple*>& numerator, const std::list<KZxUnitSimple*>& denominator,
                               bool unitOverride)
    : m_unitOverride(unitOverride) {
    for (KZxUnitSimple* unit : numerator)
        Adopt(m_numerator, unit);
    for (KZxUnitSimple* unit : denominator)
        Adopt(m_denominator, unit);
}

KZxUnitComplex::KZxUnitComplex(const KZxUnitSimple& unit, bool unitOverride) : m_unitOverride(unitOverride) {
    Adopt(m_numerator, unit.Copy(Ylm::SegmentOf(this)));
}

KZxUnitComplex::KZxUnitComplex(const KZxUnitSimple& numerator, const KZxUnitSimple& denominator, bool unitOverride)
    : KZxUnitComplex(numerator, unitOverride) {
    Adopt(m_denominator, denominator.Copy(Ylm::SegmentOf(this)));
}

// A stream decides how long a chain of display overrides is, so every walk along one is a loop.
KZxUnitComplex::KZxUnitComplex(const KZxUnitComplex& other) : KZxUnitBase(other) {
    CopyFactorsAndFlag(other);
    KZxUnitComplex* last = this;
    for (const KZxUnitComplex* source = other.DisplayOverride(); source; source = source->DisplayOverride()) {
        last->m_displayOverride = Ylm::MakeOwned<KZxUnitComplex>(Ylm::SegmentOf(this));
        last = last->DisplayOverride();
        last->CopyFactorsAndFlag(*source);
    }
}

void KZxUnitComplex::CopyInOrder(const KZxUnitComplex& other) {
    if (&other == this)
        return;
    YlmOwned<KZxUnitComplex> copy = Ylm::MakeOwned<KZxUnitComplex>(Ylm::SegmentOf(this), other);
    std::swap(m_numerator, copy->m_numerator);
    std::swap(m_denominator, copy->m_denominator);
    std::swap(m_displayOverride, copy->m_displayOverride);
    m_unitOverride = other.m_unitOverride;
}

void KZxUnitComplex::CopyFactorsAndFlag(const KZxUnitComplex& other) {
    m_numerator = CopyOf(other.m_numerator, Ylm::SegmentOf(this));
    m_denominator = CopyOf(other.m_denominator, Ylm::SegmentOf(this));
    m_unitOverride = other.m_unitOverride;
}

KZxUnitComplex& KZxUnitComplex::operator=(const KZxUnitComplex& other) {
    KZxUnitComplex* target = this;
    const KZxUnitComplex* source = &other;
    while (target != source) {
        target->Clear();
        target->Combine(*source);
        target->m_unitOverride = source->m_unitOverride;
        source = source->DisplayOverride();
        if (!source || !target->m_displayOverride) {
            target->m_displayOverride.reset(source ? Ylm::New<KZxUnitComplex>(Ylm::SegmentOf(target), *source)
                                                   : nullptr);
            break;
        }
        target = target->DisplayOverride();
    }
    return *this;
}

bool KZxUnitComplex::operator==(const KZxUnitComplex& other) const {
    if (LoneFactor() && other.LoneFactor())
        return Term(*LoneFactor()).Matches(Term(*other.LoneFactor()));
    alignas(Term) std::byte room[32 * sizeof(Term)];
    std::pmr::monotonic_buffer_resource memory(room, sizeof room);
    const SimplifiedTerms ours(*this, memory);
    const SimplifiedTerms theirs(other, memory);
    return Match(ours.numerator, theirs.numerator) && Match(ours.denominator, theirs.denominator);
}

bool KZxUnitComplex::HasSameBaseType(const KZxUnitComplex& other) const {
    alignas(Term) std::byte room[32 * sizeof(Term)];
    std::pmr::monotonic_buffer_resource memory(room, sizeof room);
    Terms ours[] = {Terms(&memory), Terms(&memory)};
    Terms theirs[] = {Terms(&memory), Terms(&memory)};
    if (!FillBaseTerms(ours[0], m_numerator) || !FillBaseTerms(ours[1], m_denominator) ||
        !FillBaseTerms(theirs[0], other.m_numerator) || !FillBaseTerms(theirs[1], other.m_denominator))
        return *YlmOwned<KZxUnitComplex>(BaseType(nullptr)) == *YlmOwned<KZxUnitComplex>(other.BaseType(nullptr));

    if (LoneFactor() && other.LoneFactor())
        return ours[0].front().Matches(theirs[0].front());
    MergeAndCancel(ours[0], ours[1], [](const Term&, const Term&) {});
    MergeAndCancel(theirs[0], theirs[1], [](const Term&, const Term&) {});
    return Match(ours[0], theirs[0]) && Match(ours[1], theirs[1]);
}

void KZxUnitComplex::Clear() {
    m_numerator.clear();
    m_denominator.clear();
}

void KZxUnitComplex::AddToNumerator(KZxUnitSimple* unit) {
    InsertInOrder(m_numerator, unit);
}

void KZxUnitComplex::AddToDenominator(KZxUnitSimple* unit) {
    InsertInOrder(m_denominator, unit);
}

void KZxUnitComplex::AddToNumerator(const std::list<KZxUnitSimple*>& units) {
    InsertAll(m_numerator, units, std::identity(), true);
}

void KZxUnitComplex::AddToDenominator(const std::list<KZxUnitSimple*>& units) {
    InsertAll(m_denominator, units, std::identity(), true);
}

void KZxUnitComplex::SetDisplayOverride(KZxUnitComplex* displayOverride) {
    for (const KZxUnitComplex* link = displayOverride; link; link = link->DisplayOverride()) {
        if (link == this)
            return Hqx::BugAlertBox(L"Attempting to make a unit its own display override.");
    }
    m_displayOverride.release();
    m_displayOverride.reset(displayOverride);
}

void KZxUnitComplex::Combine(const KZxUnitComplex& other) {
    if (&other == this)
        return Combine(KZxUnitComplex(other));
    InsertCopies(m_numerator, other.m_numerator, Ylm::SegmentOf(this));
    InsertCopies(m_denominator, other.m_denominator, Ylm::SegmentOf(this));
}

void KZxUnitComplex::Combine(const KZxUnitComplex& a, const KZxUnitComplex& b) {
    if (&a == this || &b == this)
        return Combine(KZxUnitComplex(a), KZxUnitComplex(b));
    Clear();
    Combine(a);
    Combine(b);
}

void KZxUnitComplex::CombineTaking(KZxUnitComplex& other) {
    if (&other == this)
        return Combine(other);
    InsertTaken(m_numerator, other.m_numerator, Ylm::SegmentOf(this));
    InsertTaken(m_denominator, other.m_denominator, Ylm::SegmentOf(this));
}

void KZxUnitComplex::CombineTaking(KZxUnitComplex& a, KZxUnitComplex& b) {
    if (&a == this || &b == this || &a == &b)
        return Combine(a, b);
    Clear();
    for (KZxUnitComplex* source : {&a, &b}) {
        InsertTaken(m_numerator, source->m_numerator, Ylm::SegmentOf(this));
        InsertTaken(m_denominator, source->m_denominator, Ylm::SegmentOf(this));
    }
}

void KZxUnitComplex::AssignTaking(KZxUnitComplex& other) {
    if (&other == this || m_displayOverride || other.m_displayOverride) {
        *this = other;
        return;
    }
    Clear();
    InsertTaken(m_numerator, other.m_numerator, Ylm::SegmentOf(this));
    InsertTaken(m_denominator, other.m_denominator, Ylm::SegmentOf(this));
    m_unitOverride = other.m_unitOverride;
}

bool KZxUnitComplex::Invert() {
    m_numerator.swap(m_denominator);
    return true;
}

bool KZxUnitComplex::Simplify(double* factor) {
    const auto prefixOf = [](const YlmOwned<KZxUnitSimple>& unit) {
        return std::pow(unit->Magnitude(KZxUnitContext::WithoutDocument()), unit->PartialPower());
    };
    MergeAndCancel(m_numerator, m_denominator, [&](const auto& above, const auto& below) {
        if (factor)
            *factor *= prefixOf(above) / prefixOf(below);
    });
    return true;
}

void KZxUnitComplex::SetPartialPower(double factor) {
    for (KZxUnitComplex* link = this; link; link = link->DisplayOverride()) {
        for (const Factors* side : {&link->m_numerator, &link->m_denominator}) {
            for (const auto& unit : *side)
                unit->SetPartialPower(unit->PartialPower() * factor);
        }
    }
}

double KZxUnitComplex::GetPartialPower(int registeredIndex) const {
    const auto sum = [registeredIndex](const Factors& factors) {
        double power = 0.0;
        for (const auto& unit : factors) {
            if (unit->RegisteredIndex() == registeredIndex)
                power += unit->PartialPower();
        }
        return power;
    };
    return sum(m_numerator) - sum(m_denominator);
}

bool KZxUnitComplex::CheckUnits(const std::vector<int>& indexes) const {
    const auto isListed = [&indexes](const YlmOwned<KZxUnitSimple>& unit) {
        return std::ranges::find(indexes, unit->RegisteredIndex()) != indexes.end();
    };
    return std::ranges::all_of(m_numerator, isListed) && std::ranges::all_of(m_denominator, isListed);
}

bool KZxUnitComplex::IsSimpleUnit(YlmSegment* segment, KZxUnitSimple*& unit) const {
    const KZxUnitSimple* lone = LoneFactor();
    const bool isSimple = lone && std::fabs(lone->PartialPower() - 1.0) < kUnitTolerance;
    if (isSimple)
        unit = lone->Make(lone->Magnitude(KZxUnitContext::WithoutDocument()), segment);
    return isSimple;
}

void KZxUnitComplex::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxUnitBase::Dump_Children(type, label, children);
    if (type != kDefaultChildren)
        return;
    if (m_displayOverride)
        children.push_back(m_displayOverride.get());
    AddFolder(children, L"[Numerator]", m_numerator);
    AddFolder(children, L"[Denominator]", m_denominator);
}

void KZxUnitComplex::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxUnitBase::Dump_Attributes(attributes);
    attributes.AddAttrBool(L"UnitOverride", m_unitOverride);
}
