// The name lookups that make expression nodes.

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>

#include <Units/Expr/ExprUnits.h>

namespace {

/// Metres over so many factors of a second.
YlmOwned<KZxUnitComplex> MetresPer(int seconds) {
    auto unit = Ylm::MakeOwned<KZxUnitComplex>(nullptr, Ylm::New<KZxUnitMeter>(nullptr), true);
    // The metre stands above the line and each pass adds one second below it: 2 gives metres per
    // second squared, 1 metres per second.
    while (seconds-- > 0)
        unit->AddToDenominator(Ylm::New<KZxUnitSecond>(nullptr));
    return unit;
}

} // namespace

bool KZxUnitParserUtil::LookupConstant(const std::wstring& text, YlmSegment* segment, KZxUnitComplex* unit,
                                       KZxExprConstant*& node) {
    const NameEntry* entry = FindInLanguageTables(kConstantNames, text);
    // False means that the name is unknown, and `node` is left as it was.
    if (!entry)
        return false;
    const auto make = [&](const YlmOwned<KZxUnitComplex>& itsUnit, double value) {
        return Ylm::New<KZxExprConstant>(segment, itsUnit.get(), value, text);
    };
    // Pi and e take the caller's unit, or none. The other two bring their own units, so with a
    // given unit they leave `node` null and still answer true: the name is known but yields no
    // constant. Callers must test both.
    if (entry->number == kPi || entry->number == kE)
        node = make(unit ? YlmOwned<KZxUnitComplex>(unit) : MakeUnitless(nullptr),
                    entry->number == kPi ? KZxExprConstant::kPi : KZxExprConstant::kE);
    else if (unit)
        node = nullptr;
    else if (entry->number == kGravity)
        node = make(MetresPer(2), KZxExprConstant::kGravity);
    else
        node = make(MetresPer(1), KZxExprConstant::kSpeedOfLight);
    return true;
}

bool KZxUnitParserUtil::LookupFunction(const std::wstring& text, YlmSegment* segment,
                                       const KZxUnitComplex* unitForUnitFunction, const KZxUnitContext& context,
                                       KZxExprFunctionOp*& node, std::uint32_t& argumentCount) {
    // Built-in names are tried first, so a host function is looked for only when the tables do not
    // hold the text.
    if (const NameEntry* entry = FindInLanguageTables(kFunctionNames, text)) {
        const FunctionInfo& function = FunctionOf(*entry);
        const auto id = static_cast<std::uint32_t>(function.id);
        // The caller's unit is meant for kInUnits alone. Other functions start unitless or without
        // a unit, as their table row says.
        const KZxUnitComplex* given = id == KZxExprFunctionOp::kInUnits ? unitForUnitFunction : nullptr;
        node = Ylm::New<KZxExprFunctionOp>(segment, function.startsUnitless ? MakeUnitless(nullptr).get() : given, id);
        argumentCount = static_cast<std::uint32_t>(function.argumentCount);
        return true;
    }

    bool isUnitless = false;
    // Also fills in `argumentCount` for the external call.
    if (!KZxExprExternalFunctionOp::IsExternalFunction(text, context, argumentCount, isUnitless))
        return false;
    auto* call = Ylm::New<KZxExprExternalFunctionOp>(segment, isUnitless ? MakeUnitless(nullptr).get() : nullptr);
    // Must happen before the node is used, since evaluation and printing read the stored names.
    call->SplitQualifiedName(text);
    node = call;
    return true;
}
