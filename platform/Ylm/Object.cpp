#include <Ylm/Object.h>

#include <Hqx/String.h>
#include <Os/Immortal.h>
#include <Ylm/Arena.h>
#include <Ylm/AuxData.h>
#include <Ylm/Notifier.h>
#include <Ylm/Segment.h>

#include <vector>

namespace {

/// Memory that `operator new` has handed out and whose object has not begun to construct yet.
struct Allocation {
    std::uintptr_t start = 0;
    std::size_t size = 0;
    YlmMetaType* meta = nullptr;
    YlmSegment* segment = nullptr;
    int storageKind = 0;

    bool Holds(const void* address) const { return reinterpret_cast<std::uintptr_t>(address) - start < size; }
};

/// A stack, because the arguments of one constructor may allocate other objects.
std::vector<Allocation>& PendingAllocations() {
    return Os::Immortal<std::vector<Allocation>>();
}

} // namespace

YlmVMeta::YlmVMeta() : m_record(YlmIRef::Make()) {
    m_record->object = this;
    std::vector<Allocation>& pending = PendingAllocations();
    if (pending.empty() || !pending.back().Holds(this))
        return;
    const Allocation& allocation = pending.back();
    m_record->meta = allocation.meta;
    m_record->storageKind = static_cast<std::uint8_t>(allocation.storageKind);
    if (allocation.segment)
        allocation.segment->Enter(*m_record);
    pending.pop_back();
}

YlmVMeta::~YlmVMeta() {
    if (m_record->isObserved)
        YlmNotifier::EraseSubject(this);
    if (m_record->segment)
        m_record->segment->Leave(*m_record);
    m_record->object = nullptr;
    m_record->state = YlmTargetState::kDeleted;
    m_record->Release();
}

void* YlmVMeta::operator new(std::size_t size, YlmMetaType* meta, YlmSegment* segment, int storageKind) {
    std::vector<Allocation>& pending = PendingAllocations();
    pending.reserve(pending.size() + 1);
    // The transient segment's objects are nearly all short-lived, and would leave its chunks to be made and given
    // back again and again.
    void* memory = segment && !segment->IsTransient() ? Ylm::Arena::Allocate(*segment, size) : nullptr;
    if (!memory)
        memory = ::operator new(size);
    pending.push_back({reinterpret_cast<std::uintptr_t>(memory), size, meta, segment, storageKind});
    return memory;
}

void* YlmVMeta::operator new(std::size_t size, YlmMetaType* meta, const YlmVMeta* beside, int storageKind) {
    return operator new(size, meta, Ylm::SegmentOf(beside), storageKind);
}

void* YlmVMeta::operator new(std::size_t size, YlmMetaType* meta, const YlmRefBase& beside, int storageKind) {
    return operator new(size, meta, Ylm::SegmentOf(beside), storageKind);
}

void* YlmVMeta::operator new(std::size_t size) {
    return ::operator new(size);
}

void YlmVMeta::operator delete(void* memory) {
    // Still pending when a constructor's argument threw.
    if (std::vector<Allocation>& pending = PendingAllocations(); !pending.empty() && pending.back().Holds(memory))
        pending.pop_back();
    if (!Ylm::Arena::Free(memory))
        ::operator delete(memory);
}

YlmAuxData& YlmVMeta::GetOrCreateAuxData() {
    if (!m_auxData)
        m_auxData = std::make_unique<YlmAuxData>();
    return *m_auxData;
}

void YlmIDed::Dump_Name(std::vector<std::wstring>& names) {
    names.push_back(Hqx::MakeWideString(Hqx::type_info_Name(typeid(*this))));
}
