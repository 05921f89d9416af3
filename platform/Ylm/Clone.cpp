/*
 * Copies a graph of objects with `m_sources` as the work list. Requested objects enter it as empty
 * clones; `RunRoutines` then calls their `_Clone`, which may come back through `CloneRef` or
 * `ClonePtr` and append more. Since a clone is mapped before it is filled, a cycle of references
 * leads back to it instead of growing the list.
 */
#include <Ylm/Clone.h>

#include <Hqx/String.h>
#include <Ylm/AuxData.h>
#include <Ylm/Segment.h>

void YlmCloneCommander::Map(const YlmRefBase& source, const YlmRefBase& target) {
    if (source.IsNotNull())
        m_mappings.add({source, target}, false);
}

YlmRefBase YlmCloneCommander::Mapping(const YlmRefBase& source) const {
    const auto found = m_mappings.find(source);
    return found == m_mappings.end() ? YlmRefBase() : found->second;
}

YlmRefBase YlmCloneCommander::SourceOfClone(const YlmRefBase& clone) const {
    const auto found = m_sources.find(clone);
    return found == m_sources.end() ? YlmRefBase() : found->second;
}

void YlmCloneCommander::CloneRef(const YlmRefBase& source, YlmRefBase& target) {
    // Looked up directly because `Mapping` gives null both for a mapping to null and for no
    // mapping.
    if (const auto mapped = m_mappings.find(source); mapped != m_mappings.end()) {
        target = mapped->second;
        return;
    }
    const YlmVMeta* object = source.GetTarget();
    YlmSegment* home = Ylm::SegmentOf(object);
    const auto destination = m_segments.find(home);
    // A null segment can be mapped too, so a destination alone does not prove that there is an
    // object to clone.
    if (object && destination != m_segments.end())
        target = MakeEmptyClone(object, destination->second);
    else if (home && home->IsTransient())
        target = MakeEmptyClone(object, home);
    else
        target = source;
}

YlmVMeta* YlmCloneCommander::CloneChild(const YlmVMeta* child) {
    if (!child)
        return nullptr;
    // A reference may have reached the child first. An object that was merely mapped has an owner of its own.
    const YlmRefBase earlier = Mapping(child);
    if (m_sources.contains(earlier) && !Ylm::IsOwned(earlier))
        return earlier.GetTarget();
    // If the source already has an owned clone, this makes another, and references keep leading to
    // the first.
    return MakeEmptyClone(child, m_segmentInHand);
}

YlmVMeta* YlmCloneCommander::MakeEmptyClone(const YlmVMeta* source, YlmSegment* segment) {
    const YlmMetaType& meta = *source->GetMeta();
    // As in a stream, an object of a transient class is left out.
    if (!meta.IsPersistent())
        return nullptr;
    if (!meta.CloneEnabled()) {
        HqxException::Throw(HqxError(kYlmMisuse, "Ylm/Clone", 1),
                            "objects of class " + Hqx::MakeNarrowString(meta.GetName()) + " cannot be cloned");
    }
    YlmVMeta* clone = meta.Construct(segment);
    // A failed run deletes the clones that it lists, so one that could not be listed goes at once.
    try {
        m_sources.add({clone, source}, false);
    } catch (...) {
        Ylm::Delete(clone);
        throw;
    }
    Map(source, clone);
    if (const YlmAuxData* auxData = source->GetAuxData())
        clone->GetOrCreateAuxData() = *auxData;
    return clone;
}

HqxResult YlmCloneCommander::CloneObjects() {
    // Clones of earlier runs lie below this index and survive a failure of this one.
    const std::size_t firstOfRun = m_sources.size();
    try {
        for (const YlmRefBase& object : std::exchange(m_requested, {})) {
            // Without a mapping for a segment that is not transient, `CloneRef` would hand back
            // the object itself.
            if (object.HasTarget())
                Map(Ylm::SegmentOf(object), Ylm::SegmentOf(object));
            YlmRefBase clone;
            CloneRef(object, clone);
        }
        return RunRoutines();
    } catch (...) {
        for (std::size_t i = firstOfRun; i < m_sources.size(); ++i)
            Ylm::Delete(m_sources.EntryAt(i).first);
        throw;
    }
}

HqxResult YlmCloneCommander::RunRoutines() {
    HqxResult firstError;
    // Filling goes first at each step: if a `_PostClone` adds a clone when 2 are filled, the size
    // becomes 3 and the new one gets its `_Clone` before the next `_PostClone`.
    while (m_finished < m_sources.size()) {
        const bool filling = m_filled < m_sources.size();
        const auto& pair = m_sources.EntryAt(filling ? m_filled++ : m_finished++);
        YlmVMeta* clone = pair.first.GetTarget();
        YlmVMeta* source = pair.second.GetTarget();
        if (!clone || !source)
            continue;
        m_segmentInHand = Ylm::SegmentOf(clone);
        const YlmMetaType& meta = *clone->GetMeta();
        const HqxResult result = filling ? meta._Clone(source, clone, this) : meta._PostClone(clone, source, this);
        // An error result neither stops the run nor deletes clones; only an exception does.
        if (result.IsError() && firstError.IsOk())
            firstError = result;
    }
    return firstError;
}
