#include <vexadil/units/UnitSimple.h>

#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitSystem.h>

#include <Units/Algebra/Families.h>

#include <Os/Locale.h>

namespace {

const std::wstring& NoWord() {
    static const std::wstring empty;
    return empty;
}

/// The name with its first letter in the case of the text's.
std::wstring InCaseOf(std::wstring name, std::wstring_view text) {
    if (!name.empty() && !text.empty())
        name.front() = Os::IsUpper(text.front()) ? Os::ToUpper(name.front()) : Os::ToLower(name.front());
    return name;
}

} // namespace

KZxUnitSimple* KZxUnitSimple::Copy(YlmSegment* segment) const {
    KZxUnitSimple* copy = Make(Magnitude(KZxUnitContext::WithoutDocument()), segment);
    copy->SetPartialPower(PartialPower());
    return copy;
}

KZxUnitSimple* KZxUnitSimple::ConvertToSystem(YlmSegment* segment, const KZxUnitSystem* system) const {
    const int family = BaseRegisteredIndex();
    if (family == kUnitlessFamily)
        return Copy(segment);
    const KZxUnitSimple* model = system && IsBaseFamily(family) ? system->Lookup(family).GetTarget() : nullptr;
    if (!model)
        return nullptr;
    KZxUnitSimple* converted = model->Copy(segment);
    converted->SetPartialPower(PartialPower());
    return converted;
}

double KZxUnitSimple::CoreEvaluate(const KZxUnitContext& context, double value) const {
    return (Magnitude(context) * Convert(context)) * value;
}

double KZxUnitSimple::DisplayEvaluate(const KZxUnitContext& context, double value) const {
    return value / (Magnitude(context) * Convert(context));
}

const std::wstring& KZxUnitSimple::UnitStr(bool, bool) const {
    return NoWord();
}

const std::wstring& KZxUnitSimple::DocDefUnitStr(const KZxUnitContext&, bool, bool) const {
    return NoWord();
}

bool KZxUnitSimple::MatchStr(YlmSegment* segment, const std::wstring& text, int position, KZxUnitSimple*& unit,
                             double magnitude, bool abbreviated, bool symbol) const {
    const std::wstring& word = UnitStr(abbreviated, symbol);
    if (word.empty() || position < 0 || static_cast<std::size_t>(position) > text.size())
        return false;
    const std::wstring_view rest = std::wstring_view(text).substr(position);
    const bool isPrefixedName = !abbreviated && !symbol && position > 0 && magnitude != 1.0;
    if (rest != word && !(isPrefixedName && rest == InCaseOf(word, rest)))
        return false;
    unit = Make(magnitude, segment);
    return true;
}

void KZxUnitSimple::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxUnitBase::Dump_Attributes(attributes);
    attributes.AddAttr(L"Magnitude", m_magnitude);
    attributes.AddAttr(L"PartialPower", m_partialPower);
}
