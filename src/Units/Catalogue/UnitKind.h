#pragma once

#include <vexadil/units/Catalogue.h>

#include <Units/Names/Words.h>

#include <array>

/// A row of the unit table: what sets one unit class apart.
struct KZxUnitKind {
    static constexpr std::uint32_t kNoWord = 0;

    struct Size {
        constexpr Size(double factor) : factor(factor) {}

        double Value() const { return isInInches ? inchValue() * factor / divisor : factor; }

        double factor;
        double divisor = 1.0;
        bool isInInches = false;
    };

    struct Factor {
        const KZxUnitKind* kind = nullptr;
        double magnitude = 1.0;

        /// Null for an empty place.
        KZxUnitSimple* Make(YlmSegment* segment) const { return kind ? kind->make(magnitude, segment) : nullptr; }
    };

    struct Definition {
        Factor numerator[6];
        Factor denominator[6];
    };

    int Family() const { return index / 1000 * 1000; }

    int index;
    KZxUnitSimple* (*make)(double magnitude, YlmSegment* segment);
    Size size;
    std::uint32_t nameId;
    const Definition* definition = nullptr;
};

/// Units by their symbols, of which the composite units and the unit systems are built.
namespace UnitFactors {
inline constexpr KZxUnitKind::Factor m{&KZxUnitMeter::s_kind};
inline constexpr KZxUnitKind::Factor cm{&KZxUnitMeter::s_kind, 0.01};
inline constexpr KZxUnitKind::Factor g{&KZxUnitGram::s_kind};
inline constexpr KZxUnitKind::Factor kg{&KZxUnitGram::s_kind, 1000.0};
inline constexpr KZxUnitKind::Factor s{&KZxUnitSecond::s_kind};
inline constexpr KZxUnitKind::Factor A{&KZxUnitAmperage::s_kind};
inline constexpr KZxUnitKind::Factor cd{&KZxUnitCandela::s_kind};
inline constexpr KZxUnitKind::Factor rad{&KZxUnitRadian::s_kind};
} // namespace UnitFactors

template <class... Units>
constexpr std::array<const KZxUnitKind*, sizeof...(Units)> KindsOf() {
    return {&Units::s_kind...};
}

/// Registers the classes of the unit table.
struct KZxUnitMetaTypes {
    KZxUnitMetaTypes();
};

/// The registrars, and the categories and words that come from them.
struct KZxUnitCatalogue {
    KZxUnitCatalogue();
    ~KZxUnitCatalogue();

    std::wstring& Word(std::uint32_t baseId) { return words[baseId - Words::kFirstUnit]; }
    /// Leaves no category and no word, as before the first build.
    void DestroyCategories();

    std::list<KZxUnitRegistery> registrars;
    std::list<KZxUnitCategory*> categories; ///< Owned, with their units.
    std::array<std::wstring, Words::kLastUnit - Words::kFirstUnit + 1> words;
};
