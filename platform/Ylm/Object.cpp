#include <Ylm/Object.h>

#include <Hqx/String.h>
#include <Os/Immortal.h>
#include <Ylm/Arena.h>
#include <Ylm/AuxData.h>
#include <Ylm/Notifier.h>
#include <Ylm/Segment.h>

#include <memory>
#include <unordered_map>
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

/// Few objects carry auxiliary data, so it is kept apart from them rather than take a field of every object.
using AuxDataTable = std::unordered_map<const YlmVMeta*, std::unique_ptr<YlmAuxData>>;

AuxDataTable& AuxDataOfObjects() {
    return Os::Immortal<AuxDataTable>();
}

} // namespace

YlmVMeta::YlmVMeta() : m_record(YlmIRef::Make()) {
    m_record->object = this;
    std::vector<Allocation>& pending = PendingAllocations();
    if (pending.empty() || !pending.back().Holds(this))
        return;
    const Allocation& allocation = pending.back();
    m_record->metaSlot = allocation.meta ? allocation.meta->RecordSlot() : 0;
    m_record->storageKind = static_cast<std::uint8_t>(allocation.storageKind);
    if (allocation.segment)
        allocation.segment->Enter(*m_record);
    pending.pop_back();
}

YlmVMeta::~YlmVMeta() {
    if (m_record->isObserved)
        YlmNotifier::EraseSubject(this);
    if (YlmSegment* segment = m_record->Segment())
        segment->Leave(*m_record);
    if (m_record->hasAuxData) {
        AuxDataOfObjects().erase(this);
        m_record->hasAuxData = false;
    }
    m_record->object = nullptr;
    m_record->state = YlmTargetState::kDeleted;
    m_record->Release();
}

namespace {

/// Where a new-expression puts an object: in the segment's chunks or on the heap. The alignment is null for a class
/// that plain `new` aligns well enough; inlined, such a class pays nothing for the others.
[[gnu::always_inline]] inline void* Place(std::size_t size, const std::align_val_t* alignment, YlmMetaType* meta,
                                          YlmSegment* segment, int storageKind) {
    std::vector<Allocation>& pending = PendingAllocations();
    pending.reserve(pending.size() + 1);
    void* memory = nullptr;
    // The transient segment's objects are nearly all short-lived, and would leave its chunks to be made and given
    // back again and again.
    if (segment && !segment->IsTransient()) {
        // A class that plain `new` serves is aligned to 8 or 16, and one aligned to 16 has a size that 16 divides.
        constexpr std::size_t kWide = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
        const std::size_t plain = size % kWide == 0 ? kWide : alignof(YlmVMeta);
        memory = Ylm::Arena::Allocate(*segment, size, alignment ? static_cast<std::size_t>(*alignment) : plain);
    }
    if (!memory)
        memory = alignment ? ::operator new(size, *alignment) : ::operator new(size);
    pending.push_back({reinterpret_cast<std::uintptr_t>(memory), size, meta, segment, storageKind});
    return memory;
}

/// Still pending when a constructor's argument threw.
void ForgetPending(const void* memory) {
    if (std::vector<Allocation>& pending = PendingAllocations(); !pending.empty() && pending.back().Holds(memory))
        pending.pop_back();
}

} // namespace

void* YlmVMeta::operator new(std::size_t size, YlmMetaType* meta, YlmSegment* segment, int storageKind) {
    return Place(size, nullptr, meta, segment, storageKind);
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

void YlmVMeta::operator delete(void* memory, std::size_t size) {
    ForgetPending(memory);
    if (!Ylm::Arena::Free(memory, size))
        ::operator delete(memory);
}

void* YlmVMeta::operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, YlmSegment* segment,
                             int storageKind) {
    return Place(size, &alignment, meta, segment, storageKind);
}

void* YlmVMeta::operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, const YlmVMeta* beside,
                             int storageKind) {
    return operator new(size, alignment, meta, Ylm::SegmentOf(beside), storageKind);
}

void* YlmVMeta::operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, const YlmRefBase& beside,
                             int storageKind) {
    return operator new(size, alignment, meta, Ylm::SegmentOf(beside), storageKind);
}

void* YlmVMeta::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void YlmVMeta::operator delete(void* memory, std::size_t size, std::align_val_t alignment) {
    ForgetPending(memory);
    if (!Ylm::Arena::Free(memory, size))
        ::operator delete(memory, alignment);
}

YlmAuxData& YlmVMeta::GetOrCreateAuxData() {
    if (m_record->hasAuxData)
        return *FindAuxData();
    auto data = std::make_unique<YlmAuxData>();
    YlmAuxData& made = *data;
    AuxDataOfObjects().emplace(this, std::move(data));
    m_record->hasAuxData = true;
    return made;
}

YlmAuxData* YlmVMeta::FindAuxData() const {
    return AuxDataOfObjects().find(this)->second.get();
}

void YlmIDed::Dump_Name(std::vector<std::wstring>& names) {
    names.push_back(Hqx::MakeWideString(Hqx::type_info_Name(typeid(*this))));
}
