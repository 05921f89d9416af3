// A fragment tree's variables, counters and generated names.

#include <vexadil/graph/Fragment.h>
#include <vexadil/templates/ComplexTemplate.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/Scalar.h>

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kSource = "Main\\Fragment";
constexpr HqxError kNameIsTaken(0xE01300D0, kSource, 825);
constexpr HqxError kNameIsConstant(0xE01300D8, kSource, 828);
constexpr HqxError kNameIsFunction(0xE01300D9, kSource, 831);
constexpr HqxError kNameIsUnit(0xE01300DA, kSource, 834);
constexpr HqxError kNameHasBadCharacters(0xE01300CF, kSource, 842);

// An entry whose scalar is gone counts as none.

template <class Registry, class Key>
YlmRef<KZxScalar> Find(const Registry& registry, const Key& key) {
    const auto entry = registry.find(key);
    return entry == registry.end() ? nullptr : entry->second.GetTarget();
}

/// Makes an empty entry for the key if there is none, and gives it the scalar unless it holds a live one.
template <class Registry, class Key>
void Register(Registry& registry, const Key& key, YlmRef<KZxScalar> scalar) {
    auto entry = registry.lower_bound(key);
    if (entry == registry.end() || registry.key_comp()(key, entry->first))
        entry = registry.emplace_hint(entry, typename Registry::key_type(key), YlmRef<KZxScalar>());
    if (!entry->second.HasTarget())
        entry->second = std::move(scalar);
}

auto EntryOf(const KZxDocumentVariableMap& variables, const YlmRef<KZxScalar>& scalar) {
    return std::ranges::find(variables, scalar, &KZxDocumentVariableMap::value_type::second);
}

bool UnRegister(KZxDocumentVariableMap& variables, KZxDocumentVariableMap::const_iterator entry) {
    if (entry == variables.end())
        return false;
    if (entry->second.HasTarget())
        entry->second->SetDocumentParameter(false);
    variables.erase(entry);
    return true;
}

/// The prefix and the number in decimal. `std::to_wstring` formats through the C library's stream machinery, which
/// costs more than the rest of naming a parameter.
std::wstring Numbered(std::wstring_view prefix, std::int32_t number) {
    char digits[16];
    char* const end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    std::wstring name(prefix.size() + static_cast<std::size_t>(end - digits), L'0');
    std::copy(digits, end, std::ranges::copy(prefix, name.begin()).out);
    return name;
}

/// A post-increment that wraps around.
std::int32_t Draw(std::int32_t& counter) {
    return std::exchange(counter, static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1));
}

HqxResult CheckNameIsFree(const KZxFragment& fragment, const std::wstring& name, bool isKnownFree) {
    if (!isKnownFree && fragment.FindVariable(name).IsNotNull())
        return HqxErrorN(kNameIsTaken, {name});
    if (KZxUnitParserUtil::IsValidConstantStr(name))
        return kNameIsConstant;
    if (KZxUnitParserUtil::IsValidFunctionStr(name))
        return kNameIsFunction;
    if (KZxUnitParserUtil::IsValidUnitStr(name))
        return kNameIsUnit;
    return {};
}

} // namespace

void KZxFragment::RegisterVariable(YlmRef<KZxScalar> scalar, const std::wstring& name) {
    if (!name.empty())
        Register(Root().m_variables, name, std::move(scalar));
}

bool KZxFragment::UnRegisterVariable(const std::wstring& name) {
    auto& variables = Root().m_variables;
    const auto entry = name.empty() ? variables.end() : variables.find(name);
    if (entry == variables.end())
        return false;
    variables.erase(entry);
    return true;
}

YlmRef<KZxScalar> KZxFragment::FindVariable(const std::wstring& name) const {
    return Find(Root().m_variables, name);
}

void KZxFragment::RemoveBogusMapEntries() {
    // From this fragment's own map: in the root's, the same name may be in good order.
    std::erase_if(m_variables, [](const auto& entry) {
        return !entry.second.HasTarget() || !(entry.first == entry.second->GetName());
    });
}

void KZxFragment::RegisterDocumentVariable(const HqxGUID& guid, YlmRef<KZxScalar> scalar) {
    if (scalar.HasTarget())
        scalar->SetDocumentParameter(true);
    Register(Root().m_documentVariables, guid, std::move(scalar));
}

bool KZxFragment::UnRegisterDocumentVariable(const HqxGUID& guid) {
    KZxDocumentVariableMap& variables = Root().m_documentVariables;
    return UnRegister(variables, variables.find(guid));
}

bool KZxFragment::UnRegisterDocumentVariable(const YlmRef<KZxScalar>& scalar) {
    KZxDocumentVariableMap& variables = Root().m_documentVariables;
    return UnRegister(variables, EntryOf(variables, scalar));
}

YlmRef<KZxScalar> KZxFragment::FindDocumentVariable(const HqxGUID& guid) const {
    return Find(Root().m_documentVariables, guid);
}

HqxGUID KZxFragment::FindDocumentVariableGUID(const YlmRef<KZxScalar>& scalar) const {
    const KZxDocumentVariableMap& variables = Root().m_documentVariables;
    const auto entry = EntryOf(variables, scalar);
    return entry == variables.end() ? HqxGUID() : entry->first;
}

std::uint32_t KZxFragment::GetCounter(const HqxGUID& guid) {
    return ++Root().m_counters[guid];
}

std::uint32_t KZxFragment::GetCurrentCounterNumber(const HqxGUID& guid) const {
    const auto& counters = Root().m_counters;
    const auto entry = counters.find(guid);
    return entry == counters.end() ? 1 : entry->second + 1;
}

std::int32_t KZxFragment::GetNextVariableName() {
    return Draw(Root().m_nextVariableName);
}

std::wstring KZxFragment::DefaultVariableName() {
    return Numbered(L"KZxVar", GetNextVariableName());
}

std::wstring KZxFragment::GetEquationName() {
    return Numbered(L"e", Draw(Root().m_nextEquationNumber));
}

std::wstring KZxFragment::GetDimensionName() {
    KZxFragment& root = Root();
    std::wstring name;
    do
        name = GetDimensionName(Draw(root.m_nextDimensionNumber));
    while (root.FindVariable(name).IsNotNull());
    return name;
}

std::wstring KZxFragment::TakeDimensionName(const YlmRef<KZxScalar>& scalar, bool validate) {
    KZxFragment& root = Root();
    auto& variables = root.m_variables;
    std::wstring name;
    auto entry = variables.end();
    const auto isTaken = [&] { return entry != variables.end() && entry->first == name; };
    do {
        name = GetDimensionName(Draw(root.m_nextDimensionNumber));
        entry = variables.lower_bound(name);
    } while (isTaken() && entry->second.HasTarget());
    if (validate && !IsDimensionNameValid(name, true))
        return {};
    if (isTaken())
        entry->second = scalar;
    else
        variables.emplace_hint(entry, name, scalar);
    return name;
}

std::wstring KZxFragment::GetDimensionName(std::int32_t number) const {
    return Numbered(L"d", number);
}

bool KZxFragment::IsDimensionNameValid(const std::wstring& name) const {
    return IsDimensionNameValid(name, false);
}

bool KZxFragment::IsDimensionNameValid(const std::wstring& name, bool isKnownFree) const {
    const bool takesAnyWord = m_container.HasTarget() && m_container->IsEmbedded() && !m_container->IsBuiltin();
    // Building a failure makes it the current result, where callers look for the reason.
    HqxResult result = takesAnyWord ? HqxResult() : CheckNameIsFree(*this, name, isKnownFree);
    if (result.IsOk() && KZxUnitParserUtil::InvalidNameCharsInStr(name, false))
        result = kNameHasBadCharacters;
    return result.IsOk();
}
