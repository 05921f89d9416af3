#pragma once

#include <Ylm/MetaType.h>

#include <compare>
#include <functional>
#include <span>
#include <utility>

/// A reference that does not own its target and notices when it is deleted.
///
/// It is null, or has a target, or is "targetless": deleted, unloaded, unresolved or bogus. Equality, order and hash
/// follow the order in which the targets were created and survive their deletion. Between load and fix-up a reference
/// holds a stored index, and then acts as null in everything but `IsIndex`.
class VEXADIL_PLATFORM_API YlmRefBase {
public:
    constexpr YlmRefBase() = default;
    YlmRefBase(const YlmVMeta* object) : YlmRefBase(object ? object->GetIRef() : nullptr, Share()) {}
    YlmRefBase(const YlmRefBase& other) : m_bits(other.m_bits) {
        if (IsNotNull())
            ++Record().useCount;
    }
    YlmRefBase(YlmRefBase&& other) noexcept : m_bits(std::exchange(other.m_bits, kNull)) {}
    YlmRefBase& operator=(YlmRefBase other) noexcept {
        std::swap(m_bits, other.m_bits);
        return *this;
    }
    ~YlmRefBase() {
        if (IsNotNull())
            Record().Release();
    }

    static YlmRefBase FromIRef(YlmIRef* record) { return {record, Share()}; }
    static YlmRefBase FromIndex(std::uint32_t index) {
        YlmRefBase reference;
        reference.m_bits = std::uintptr_t{index} << 1 | kNull;
        return reference;
    }
    /// A new reference that is unloaded, unresolved or bogus. The GUID and id name what it stands for.
    static YlmRefBase MakeAbsent(YlmTargetState state, const HqxGUID& guid = {}, std::uint32_t id = 0);

    bool IsNull() const { return (m_bits & kNull) != 0; }
    bool IsNotNull() const { return !IsNull(); }
    bool HasTarget() const { return GetTarget() != nullptr; }
    bool IsLoaded() const { return HasTarget(); }
    bool IsTargetDeleted() const { return Is(YlmTargetState::kDeleted); }
    bool IsTargetBogus() const { return Is(YlmTargetState::kBogus); }
    bool IsTargetUnresolved() const { return Is(YlmTargetState::kUnresolved); }
    /// Null without a target.
    YlmVMeta* GetTarget() const { return IsNull() ? nullptr : Record().object; }
    YlmIRef* GetIRef() const { return IsNull() ? nullptr : &Record(); }
    /// The GUID given to `MakeAbsent`; nil for any other reference.
    HqxGUID AbsentGuid() const;

    bool IsIndex() const { return IsNull() && m_bits != kNull; }
    std::uint32_t GetTargetIndex() const { return IsNull() ? static_cast<std::uint32_t>(m_bits >> 1) : 0; }

    /// At most `modulus`. Targets made one after another hash to neighbouring slots, a cache line's worth at a time,
    /// and those runs scatter: a pass in the order of creation, the usual order of a model, then reads a table in
    /// order too, where scattered slots would miss the cache at nearly every step.
    std::uint32_t HashVal(std::uint32_t modulus) const {
        constexpr std::uint64_t kRun = 16;
        const std::uint64_t slots = std::uint64_t{modulus} + 1;
        const std::uint64_t runs = (slots + kRun - 1) / kRun;
        const std::uint64_t scattered = (Serial() / kRun) * 0x9E3779B97F4A7C15 >> 32;
        const std::uint64_t slot = (scattered * runs >> 32) * kRun + Serial() % kRun;
        return static_cast<std::uint32_t>(slot < slots ? slot : slot % slots);
    }
    /// 0 for null.
    std::uint64_t Serial() const { return IsNull() ? 0 : Record().serial; }

    friend bool operator==(const YlmRefBase& a, const YlmRefBase& b) {
        return a.m_bits == b.m_bits || (a.m_bits & b.m_bits & kNull);
    }
    friend std::strong_ordering operator<=>(const YlmRefBase& a, const YlmRefBase& b) {
        return a.Serial() <=> b.Serial();
    }

private:
    struct Share {};
    /// The low bit says that there is no record; the bits above it then hold the stored index.
    static constexpr std::uintptr_t kNull = 1;

    YlmRefBase(YlmIRef* record, Share) : m_bits(record ? reinterpret_cast<std::uintptr_t>(record) : kNull) {
        if (record)
            ++record->useCount;
    }
    YlmIRef& Record() const { return *reinterpret_cast<YlmIRef*>(m_bits); }
    bool Is(YlmTargetState state) const { return IsNotNull() && Record().state == state; }

    std::uintptr_t m_bits = kNull;
};

/// A reference to a `T`, which may be incomplete wherever the target is not touched.
template <class T>
class YlmRef : public YlmRefBase {
    static void Accept(T*);

public:
    constexpr YlmRef() = default;
    constexpr YlmRef(std::nullptr_t) {}
    /// A reference is a handle: the constness of the pointer does not pass to it.
    YlmRef(const T* object) : YlmRefBase(Root(object)) {}
    /// An up-cast keeps the record, also without a target.
    template <class Derived, class = decltype(Accept(std::declval<Derived*>()))>
    YlmRef(const YlmRef<Derived>& derived) : YlmRefBase(derived) {}

    /// Null unless the source has a target that is a `T`.
    static YlmRef DownCastFrom(const YlmRefBase& source) {
        return Ylm::Cast<T>(source.GetTarget()) ? UpCastFrom(source) : YlmRef();
    }
    /// Shares the source's record without any test.
    static YlmRef UpCastFrom(const YlmRefBase& source) {
        YlmRef reference;
        static_cast<YlmRefBase&>(reference) = source;
        return reference;
    }

    /// Null without a target.
    T* GetTarget() const {
        if constexpr (std::is_base_of_v<YlmVMeta, T>)
            return static_cast<T*>(YlmRefBase::GetTarget());
        else
            return dynamic_cast<T*>(YlmRefBase::GetTarget());
    }
    T* operator->() const { return GetTarget(); }
    T& operator*() const { return *GetTarget(); }

private:
    static const YlmVMeta* Root(const T* object) {
        if constexpr (std::is_base_of_v<YlmVMeta, T>)
            return object;
        else
            return dynamic_cast<const YlmVMeta*>(object);
    }
};

template <class T>
using YlmRefConst = YlmRef<const T>;

template <>
struct std::hash<YlmRefBase> {
    std::size_t operator()(const YlmRefBase& reference) const noexcept { return reference.Serial(); }
};

template <class T>
struct std::hash<YlmRef<T>> : std::hash<YlmRefBase> {};

namespace Ylm {

/// The target if it is a `T`, else null: a down-cast that makes no reference.
template <class T>
T* Cast(const YlmRefBase& reference) {
    return Cast<T>(reference.GetTarget());
}

inline YlmMetaType* MetaTypeOf(const YlmRefBase& reference) {
    return MetaTypeOf(reference.GetTarget());
}

/// For a pass over references whose targets lie scattered beyond the caches: begins to read the first 64 bytes of the
/// target of the reference so many places after `position`, and the record of the one twice as far, which has come by
/// then. A pass that does little with each reference wants to look further ahead than one that calls out for each.
/// Always inlined: a call that only fetches does nothing that the compiler counts, and it would drop the call.
template <std::size_t kTargetAhead = 8, class Reference>
[[gnu::always_inline]] inline void FetchAhead(std::span<const Reference> references, std::size_t position) {
    constexpr std::size_t kRecordAhead = 2 * kTargetAhead;
    constexpr std::size_t kFirstBytes = 64; ///< Which may lie across two lines.
    if (position + kRecordAhead < references.size())
        __builtin_prefetch(references[position + kRecordAhead].GetIRef());
    if (position + kTargetAhead < references.size()) {
        if (const auto* target = reinterpret_cast<const char*>(references[position + kTargetAhead].GetTarget())) {
            __builtin_prefetch(target);
            __builtin_prefetch(target + kFirstBytes - 1);
        }
    }
}

/// How an owner deletes what it holds by reference. Answers false, and does nothing, without a target or when this
/// function is already deleting the target. Deletions that nest deeply are finished by the outermost call, so neither
/// a long chain nor a loop of owners can overflow the stack.
VEXADIL_PLATFORM_API bool Delete(const YlmRefBase& reference);

} // namespace Ylm
