/*
 * Routes the allocation of units through the framework's allocator, adding a storage kind derived
 * from the target segment. The forms that take a neighbouring object or reference first resolve
 * its segment, then forward to the segment form, so the kind is chosen in one place. A second set
 * repeats this for over-aligned classes, and both sets pair each placement `new` with a matching
 * `delete`.
 */
#pragma once

#include <vexadil/Export.h>

#include <Ylm/Segment.h>

/// The root of simple and compound units.
class VEXADIL_API KZxUnitBase : public YlmIDed {
    YLM_DECLARE_CLASS(KZxUnitBase, YlmIDed)

    static constexpr int kDocumentStorage = 1;
    static constexpr int kTransientStorage = 3;

    /// What the framework is told about a unit or an expression node that is allocated in the segment.
    static int StorageKind(const YlmSegment* segment) {
        // The tests run left to right, so a null segment gives 1 without being dereferenced. A
        // transient segment other than the framework's current one also gives 1; only that one
        // gives 3.
        return segment && segment->IsTransient() && segment == Ylm::TransientSegment() ? kTransientStorage
                                                                                       : kDocumentStorage;
    }

    static void* operator new(std::size_t size, YlmMetaType* meta, YlmSegment* segment) {
        return YlmVMeta::operator new(size, meta, segment, StorageKind(segment));
    }
    static void* operator new(std::size_t size, YlmMetaType* meta, const YlmVMeta* beside) {
        return operator new(size, meta, Ylm::SegmentOf(beside));
    }
    static void* operator new(std::size_t size, YlmMetaType* meta, const YlmRefBase& beside) {
        return operator new(size, meta, Ylm::SegmentOf(beside));
    }
    // Overloads declared in a class hide inherited ones, so `new` without arguments needs this
    // form here. It passes no storage kind.
    static void* operator new(std::size_t size) { return YlmVMeta::operator new(size); }
    static void operator delete(void* memory, std::size_t size) { YlmVMeta::operator delete(memory, size); }
    // The language calls this form when a constructor throws after the `new` with the same extra
    // parameters. It receives no size, hence the 0.
    static void operator delete(void* memory, YlmMetaType*, YlmSegment*) { operator delete(memory, 0); }
    static void operator delete(void* memory, YlmMetaType*, const YlmVMeta*) { operator delete(memory, 0); }
    static void operator delete(void* memory, YlmMetaType*, const YlmRefBase&) { operator delete(memory, 0); }

    /// The same for a class aligned beyond what plain `new` gives.
    static void* operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, YlmSegment* segment) {
        return YlmVMeta::operator new(size, alignment, meta, segment, StorageKind(segment));
    }
    static void* operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, const YlmVMeta* beside) {
        return operator new(size, alignment, meta, Ylm::SegmentOf(beside));
    }
    static void* operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta,
                              const YlmRefBase& beside) {
        return operator new(size, alignment, meta, Ylm::SegmentOf(beside));
    }
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return YlmVMeta::operator new(size, alignment);
    }
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) {
        YlmVMeta::operator delete(memory, size, alignment);
    }
    // The alignment comes first among the extra arguments, as in the matching `new`; otherwise the
    // two would not pair up.
    static void operator delete(void* memory, std::align_val_t alignment, YlmMetaType*, YlmSegment*) {
        operator delete(memory, 0, alignment);
    }
    static void operator delete(void* memory, std::align_val_t alignment, YlmMetaType*, const YlmVMeta*) {
        operator delete(memory, 0, alignment);
    }
    static void operator delete(void* memory, std::align_val_t alignment, YlmMetaType*, const YlmRefBase&) {
        operator delete(memory, 0, alignment);
    }
};
