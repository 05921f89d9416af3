#pragma once

#include <support/Host.h>

#include <vexadil/parser/EquationParser.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>

#include <sstream>

using Mode = KZxUnitSimple::UnitDisplayMode;
using Settings = KZxUnitDisplaySettings;

/// A document with a unit manager. The units that the helpers make belong to its segment.
class UnitsTest : public DocumentTest {
protected:
    template <class Unit, class... Magnitude>
    Unit* New(Magnitude... magnitude) {
        return Ylm::New<Unit>(segment, magnitude...);
    }

    /// From a unit word, with a partial power after "^".
    KZxUnitSimple* Simple(const std::wstring& text) {
        KZxUnitCategory::CategoryList();
        const std::size_t caret = text.find(L'^');
        KZxUnitSimple* unit = nullptr;
        if (!KZxUnitParserUtil::LookupUnit(text.substr(0, caret), segment, unit))
            throw std::invalid_argument("not a unit word");
        if (caret != std::wstring::npos)
            unit->SetPartialPower(std::stod(text.substr(caret + 1)));
        return unit;
    }

    /// From words such as "kg m / s s", in just that order.
    KZxUnitComplex& Unit(const std::wstring& text) {
        std::list<KZxUnitSimple*> sides[2];
        bool isBelow = false;
        std::wistringstream words(text);
        for (std::wstring word; words >> word;) {
            if (word == L"/")
                isBelow = true;
            else
                sides[isBelow].push_back(Simple(word));
        }
        return *Ylm::New<KZxUnitComplex>(segment, sides[0], sides[1], false);
    }

    /// A composite unit as the parser holds it: its definition, named by itself.
    KZxUnitComplex& Expanded(const std::wstring& word) {
        KZxUnitSimple* composite = Simple(word);
        KZxUnitComplex* unit = Ylm::Cast<KZxUnitSimpleComposite>(composite)->CompositeDefinition(segment);
        unit->SetDisplayOverride(New<KZxUnitComplex>(composite, true));
        return *unit;
    }

    /// The factors as they stand, in the form that `Unit` reads. One without a word shows its registered index.
    std::wstring Factors(const KZxUnitComplex& unit) {
        KZxUnitCategory::CategoryList();
        std::wostringstream text;
        for (const auto* side : {&unit.Numerator(), &unit.Denominator()}) {
            if (side == &unit.Denominator() && !side->empty())
                text << L" /";
            for (const auto& factor : *side) {
                std::wstring prefix;
                KZxUnitEquationParser::FormatMagnitude(nullptr, prefix, factor->Magnitude(context));
                const std::wstring& word = factor->UnitStr(true, false);
                text << L' ' << (word.empty() ? std::to_wstring(factor->RegisteredIndex()) : prefix + word);
                if (factor->PartialPower() != 1.0)
                    text << L'^' << factor->PartialPower();
            }
        }
        return text.str().erase(0, 1);
    }

    template <class AnyUnit>
    std::wstring Text(const AnyUnit& unit, double coreValue, Mode mode = Mode::ValueAndUnits) {
        std::wstring text = L">";
        EXPECT_TRUE(unit.ReconstructString(context, text, coreValue, mode));
        return text.substr(1);
    }

    YlmRef<KZxUnitSystem> English() { return *std::next(manager->System()->UnitSystems().begin()); }

    YlmRef<KZxUnitManager> manager = KZxUnitManager::Make(segment);
    YlmRef<KZxUnitSystem> custom = manager->System()->CurrentUnitSystem();
    KZxUnitContext context{manager};
    Settings& settings = *context.DisplaySettings();
};
