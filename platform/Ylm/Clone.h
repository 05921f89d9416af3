#pragma once

#include <Hqx/HashedMap.h>
#include <Ylm/MetaContext.h>

#include <map>
#include <vector>

/// Tells `Clone` routines what the clone is for.
class VEXADIL_PLATFORM_API YlmCloneContext {
public:
    virtual ~YlmCloneContext() = default;
};

/// Clones objects with everything that they refer to, as far as that lies in a mapped or a transient segment.
/// Callers bound the closure by mapping objects, for instance a fragment to itself. All `Clone` routines run before
/// any `PostClone`.
class VEXADIL_PLATFORM_API YlmCloneCommander {
public:
    /// The context stays the caller's.
    explicit YlmCloneCommander(YlmCloneContext* context = nullptr) : m_context(context) {}
    YlmCloneCommander(const YlmCloneCommander&) = delete;
    YlmCloneCommander& operator=(const YlmCloneCommander&) = delete;

    /// Asks for a clone of the object. Its segment is mapped to itself unless it has been mapped when the run starts.
    void Add(const YlmRefBase& object) { m_requested.push_back(object); }
    /// References to `source` become references to `target`, which may be null. The first mapping holds.
    void Map(const YlmRefBase& source, const YlmRefBase& target);
    /// Objects of `source` are cloned into `target`. Either may be null, for objects outside any segment.
    void Map(const YlmSegment* source, YlmSegment* target) { m_segments.emplace(source, target); }

    /// Returns the first error of a routine. After an exception no clone is left.
    HqxResult CloneObjects();

    /// What the object was cloned or mapped to; null for any other.
    template <class T>
    YlmRef<T> CloneOf(const YlmRef<T>& source) const {
        return YlmRef<T>::UpCastFrom(Mapping(source));
    }
    template <class T>
    YlmRef<T> CloneOf(const T* source) const {
        return YlmRef<T>::UpCastFrom(Mapping(source));
    }
    /// Null unless this commander made the object.
    YlmRefBase SourceOfClone(const YlmRefBase& clone) const;

    YlmCloneContext* Context() const { return m_context; }
    YlmMetaContext& GetMetaContext() { return m_metaContext; }

    /// For `Clone` routines. The clone that they hand out may still be empty.
    void CloneRef(const YlmRefBase& source, YlmRefBase& target);
    /// A deep copy of an owned object, in the segment of the clone being filled.
    template <class T>
    YlmOwned<T> ClonePtr(const YlmOwned<T>& child) {
        return YlmOwned<T>(static_cast<T*>(CloneChild(child.Ref().GetTarget())));
    }
    /// The same for a child that its holders may share. They then share the copy.
    template <class T>
    T* ClonePtr(const T* child) {
        return static_cast<T*>(CloneChild(child));
    }

private:
    YlmRefBase Mapping(const YlmRefBase& source) const;
    YlmVMeta* CloneChild(const YlmVMeta* child);
    YlmVMeta* MakeEmptyClone(const YlmVMeta* source, YlmSegment* segment);
    HqxResult RunRoutines();

    YlmCloneContext* m_context = nullptr;
    YlmMetaContext m_metaContext;
    std::vector<YlmRefBase> m_requested;
    std::map<const YlmSegment*, YlmSegment*> m_segments;
    HqxHashedMap<YlmRefBase, YlmRefBase> m_mappings;
    HqxHashedMap<YlmRefBase, YlmRefBase> m_sources; ///< By clone, in order of construction: the work list.
    std::size_t m_filled = 0;                       ///< How many of those have had their `Clone`,
    std::size_t m_finished = 0;                     ///< and their `PostClone`.
    YlmSegment* m_segmentInHand = nullptr;
};
