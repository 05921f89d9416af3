#include <vexadil/values/SimpleValues.h>

#include <vexadil/graph/Fragment.h>

#include <Main/Startup/ClassDefinition.h>
#include <Main/Values/DefaultValue.h>

#include <Mvx/EditRecord.h>
#include <Ylm/Segment.h>

#include <algorithm>

KZX_DEFINE_CLASS(KZxInt, "BB1DD5DF-726E-11D1-BD17-080009DC6306", 0, kYlmValueClass);
KZX_DEFINE_CLASS(KZxEnum, "90874D27-D1F8-11D0-BCCA-080009DC6306", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxBool, "90874D28-D1F8-11D0-BCCA-080009DC6306", 1, kYlmValueClass);
KZX_DEFINE_CLASS(KZxSimpleString, "8367B125-03B4-11D1-B02F-080009DC2405", 1, kYlmValueClass);

namespace {

/// Any state gets the flags, but only one of the source's class gets the value.
template <class Parameter>
void Pass(const Parameter& source, const YlmRef<KZxState>& target, KZxState::KZxPassValueDirection direction) {
    source.KZxState::PassValue(target, direction);
    if (auto* sameKind = Ylm::Cast<Parameter>(target))
        sameKind->SetValue(source.GetValue());
}

const wchar_t* WordFor(KZxBool::KZxBoolValue value) {
    return value == KZxBool::kTrue ? L"TRUE" : L"FALSE";
}

} // namespace

// Integers

KZxInt::KZxInt(const YlmRef<KZxFragment>& fragment, const std::wstring& name, std::int32_t value, bool fixed,
               bool internal)
    : KZxScalar(fragment, name, fixed, internal, false), m_value(value), m_pendingValue(value) {}

KZxInt::KZxInt(const YlmRef<KZxFragment>& fragment, std::int32_t value, bool internal)
    : KZxScalar(fragment, internal), m_value(value), m_pendingValue(value) {}

void KZxInt::EditValue(std::int32_t value) {
    if (value == m_value) {
        UnsetFlag(kEdited);
        return;
    }
    m_pendingValue = value;
    MarkEdited(true);
}

void KZxInt::CacheDefaultValue(std::int32_t value) {
    StoreDefault(*this, value);
}

bool KZxInt::IsDefaultValue() {
    return EqualsDefault(*this, m_value);
}

void KZxInt::PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const {
    Pass(*this, target, direction);
}

YlmRef<KZxState> KZxInt::MakeDefault(YlmRef<KZxFragment> fragment) {
    if (!fragment.HasTarget())
        return {};
    return Ylm::New<KZxInt>(Ylm::SegmentOf(fragment), fragment, fragment->DefaultVariableName(), 0, /*fixed=*/true,
                            /*internal=*/true);
}

void KZxInt::Clear() {
    KZxScalar::Clear();
    SetValue(0);
}

void KZxInt::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxScalar::Dump_Attributes(attributes);
    attributes.AddAttr(L"Value", m_value);
    attributes.AddAttr(L"PendingValue", m_pendingValue);
}

// Booleans

KZxBool::KZxBool(const YlmRef<KZxFragment>& fragment, const std::wstring& name, KZxBoolValue value, bool user)
    : KZxScalar(fragment, name, /*fixed=*/false, /*internal=*/false, user), m_value(value) {}

KZxBool::KZxBool(const YlmRef<KZxFragment>& fragment, KZxBoolValue value)
    : KZxScalar(fragment, {}, /*fixed=*/false, /*internal=*/true, /*user=*/false), m_value(value) {}

void KZxBool::SetValue(KZxBoolValue value) {
    if (value == m_value)
        return;
    OnBeforeValueChange(new MvxObjectEditRecord(L"Value", std::int32_t{value}));
    m_value = value;
    OnAfterValueChange();
}

void KZxBool::EditValue(KZxBoolValue value, bool notify) {
    SetValue(value);
    MarkEdited(notify);
}

KZxBool& KZxBool::Negate() {
    SetValue(m_value == kTrue ? kFalse : kTrue);
    return *this;
}

void KZxBool::CacheDefaultValue(KZxBoolValue value) {
    StoreDefault(*this, std::uint8_t{value});
}

bool KZxBool::IsDefaultValue() {
    return EqualsDefault(*this, std::uint8_t{m_value});
}

void KZxBool::PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const {
    Pass(*this, target, direction);
}

void KZxBool::Dump_Name(std::vector<std::wstring>& names) {
    KZxScalar::Dump_Name(names);
    if (GetName().empty())
        names.pop_back();
    names.emplace_back(WordFor(m_value));
}

void KZxBool::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxScalar::Dump_Attributes(attributes);
    attributes.AddAttr(L"Value", WordFor(m_value));
}

// Strings

KZxSimpleString::KZxSimpleString(const YlmRef<KZxFragment>& fragment, const std::wstring& name, std::wstring value,
                                 bool user)
    : KZxScalar(fragment, name, /*fixed=*/false, /*internal=*/false, user), m_value(std::move(value)) {}

void KZxSimpleString::SetValue(const std::wstring& value) {
    if (value == m_value)
        return;
    OnBeforeValueChange(new MvxObjectEditRecord(L"Value", value));
    m_value = value;
    OnAfterValueChange();
}

void KZxSimpleString::EditValue(const std::wstring& value) {
    SetValue(value);
    MarkEdited(true);
}

void KZxSimpleString::CacheDefaultValue(const std::wstring& value) {
    StoreDefault(*this, value);
}

bool KZxSimpleString::IsDefaultValue() {
    return EqualsDefault(*this, m_value);
}

void KZxSimpleString::PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const {
    Pass(*this, target, direction);
}

void KZxSimpleString::Clear() {
    KZxScalar::Clear();
    m_value.clear();
}

void KZxSimpleString::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxScalar::Dump_Attributes(attributes);
    attributes.AddAttr(L"Value", m_value);
}

// Enumerations

void KZxEnum::EditValue(std::uint16_t value) {
    SetValue(value);
    MarkEdited(true);
}

void KZxEnum::CacheDefaultValue(std::uint16_t value) {
    StoreDefault(*this, value);
}

bool KZxEnum::IsDefaultValue() {
    return EqualsDefault(*this, m_value);
}

void KZxEnum::PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const {
    Pass(*this, target, direction);
}

void KZxEnum::Clear() {
    KZxVariable::Clear();
    m_value = 0;
}

void KZxEnum::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxVariable::Dump_Attributes(attributes);
    attributes.AddAttr(L"EnumLimit", std::uint32_t{m_limit});
    attributes.AddAttr(L"EnumValue", std::uint32_t{m_value});
    const Descriptions* descriptions = GetValueDescription();
    if (!descriptions)
        return;
    for (const auto& [label, number] : {std::pair(L"EnumLimitString", m_limit), {L"EnumValueString", m_value}}) {
        const auto found = std::ranges::find(*descriptions, number, &Descriptions::value_type::first);
        if (found != descriptions->end())
            attributes.AddAttr(label, found->second);
    }
}
