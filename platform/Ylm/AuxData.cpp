/*
 * Writes the entries as a count, then key, version, type index and value for each, and reads them
 * back in that order. The static functions give a save or load routine its object and version from
 * shared variables in `Ylm::Format`.
 */
#include <Ylm/AuxData.h>

#include <Ylm/Stream.h>
#include <Ylm/StreamFormat.h>

#include <algorithm>

namespace {

// Turns the stored index into a type by trying each alternative in turn: 5 passes over types 0 to
// 4 and reads a `double`, while 7 runs past the last one and fails.
template <std::size_t Type = 0>
void ReadValue(YlmStream& stream, std::size_t type, YlmAuxData::Value& value) {
    if constexpr (Type == std::variant_size_v<YlmAuxData::Value>)
        stream.Fail("an auxiliary value has an unknown type");
    else if (type == Type)
        stream.Read(value.emplace<Type>());
    else
        ReadValue<Type + 1>(stream, type, value);
}

} // namespace

bool YlmAuxData::HasNewerData() const {
    return std::ranges::any_of(m_entries, [](const auto& entry) { return entry.second.version > c_CurrentBuildVer; });
}

void YlmAuxData::Save(YlmStream& stream) const {
    stream.Write(static_cast<std::uint32_t>(m_entries.size()));
    for (const auto& [key, entry] : m_entries) {
        stream.Write(key);
        stream.Write(entry.version);
        stream.Write(static_cast<std::uint8_t>(entry.value.index()));
        std::visit([&](const auto& value) { stream.Write(value); }, entry.value);
    }
}

void YlmAuxData::Load(YlmStream& stream) {
    for (std::uint32_t count = stream.ReadCount(); count > 0; --count) {
        // Entries already present stay, and a repeated key overwrites the earlier one.
        Entry& entry = m_entries[stream.Read<std::string>()];
        stream.Read(entry.version);
        ReadValue(stream, stream.Read<std::uint8_t>(), entry.value);
    }
}

YlmAuxData* YlmAuxDataHolder::CurrentAuxData(bool create) {
    YlmVMeta* object = Ylm::Format::objectInHand;
    if (!object)
        return nullptr;
    return create ? &object->GetOrCreateAuxData() : object->GetAuxData();
}

std::uint16_t YlmAuxDataSavingHelper::CurrentVersion() {
    return Ylm::Format::auxVersionInHand;
}

std::uint16_t YlmAuxDataLoadingHelper::dbID() {
    return Ylm::Format::auxVersionInHand;
}
