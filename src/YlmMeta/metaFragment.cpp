/*
 * Stores, reloads, repairs and clones a fragment: its nodes, named variables, numbering counters
 * and its place in a tree of fragments. One Load serves all revisions and leaves out the fields an
 * old record lacks. FixPtrs then completes the references, and CheckLoaded tests the nesting of
 * the whole loaded level. The restore and clone paths both finish by clearing the computing flag
 * and setting up the node id map.
 */
#include <vexadil/graph/Fragment.h>
#include <vexadil/templates/ComplexTemplate.h>
#include <vexadil/values/Scalar.h>

#include <YlmMeta/Nesting.h>

#include <Ylm/Meta.h>
#include <Ylm/Migration.h>

namespace {

/// The first revisions that have these.
constexpr std::uint16_t kDocumentVariablesRevision = 1;
constexpr std::uint16_t kTreeRevision = 2;
// This revision adds no field, so Load does not test it; PostRestoreMigrate uses it to queue older
// fragments for repair.
constexpr std::uint16_t kSoundTablesRevision = 3;
constexpr std::uint16_t kEquationNumberRevision = 4;

/// For the lists in which an entry of the wrong class is damage to be repaired, not a reason to refuse the document.
template <class T>
void FixOrNull(YlmRef<T>& reference, YlmMetaContext& context) {
    // Fixing goes through the untyped base so that the class is judged here, by TargetIsA, and a
    // mismatch ends as null. An entry without a target is left as it is.
    YlmRefBase& untyped = reference;
    YlmFixPtr(untyped, context);
    if (untyped.HasTarget() && !Ylm::TargetIsA<T>(untyped))
        reference = nullptr;
}

/// As an ordered map of wide strings is written and read, but for the name map's keys.
template <class Map>
void SaveNames(YlmStream& stream, const Map& names) {
    stream.Write(YlmTypeCode{kYlmMapTag});
    stream.Write(static_cast<std::uint32_t>(names.size()));
    // An empty map ends after its count. The two type codes follow only when there are entries,
    // and LoadNames has to stop at the same point.
    if (names.empty())
        return;
    stream.Write(YlmTypeCode());
    stream.Write(YlmTypeCode());
    KZxVariableName::Buffer buffer;
    for (const auto& [name, scalar] : names) {
        stream.Write(name.View(buffer));
        stream.Write(scalar);
    }
}

template <class Map>
void LoadNames(YlmStream& stream, Map& names) {
    stream.Read<YlmTypeCode>();
    std::uint32_t count = stream.Read<std::uint32_t>();
    names.clear();
    if (stream.CheckCount(count) == 0)
        return;
    stream.Read<YlmTypeCode>();
    stream.Read<YlmTypeCode>();
    std::wstring text;
    while (count-- > 0) {
        stream.Read(text);
        // Entries were written in map order, so each belongs at the end and the hint saves a
        // search. Should a name come twice, the first entry stays, yet the second value is still
        // read, which keeps the stream in step.
        names.emplace_hint(names.end(), KZxVariableName(text), stream.Read<typename Map::mapped_type>());
    }
}

} // namespace

void KZxFragment::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_container);
    YlmStreamOut(stream, m_nodes);
    SaveNames(stream, m_variables);
    stream.Write(m_nextVariableName);
    stream.Write(m_nextDimensionNumber);
    stream.Write(m_nextEquationNumber);
    stream.Write(m_nextNodeId);
    stream.Write(m_nextChronoId);
    YlmStreamOut(stream, m_counters);
    YlmStreamOut(stream, m_documentVariables);
    stream.Write(m_parent);
    YlmStreamOut(stream, m_subfragments);
    stream.Write(m_progenitor);
}

void KZxFragment::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // The stored revision decides which fields are present. A revision 2 record has the document
    // variables and the tree links but no equation number, so m_nextEquationNumber keeps the value
    // it had before the load.
    const std::uint16_t revision = stream.StoredRevision();
    stream.Read(m_container);
    YlmStreamIn(stream, m_nodes);
    LoadNames(stream, m_variables);
    stream.Read(m_nextVariableName);
    stream.Read(m_nextDimensionNumber);
    if (revision >= kEquationNumberRevision)
        stream.Read(m_nextEquationNumber);
    stream.Read(m_nextNodeId);
    stream.Read(m_nextChronoId);
    YlmStreamIn(stream, m_counters);
    if (revision >= kDocumentVariablesRevision)
        YlmStreamIn(stream, m_documentVariables);
    if (revision >= kTreeRevision) {
        stream.Read(m_parent);
        YlmStreamIn(stream, m_subfragments);
        stream.Read(m_progenitor);
    }
}

void KZxFragment::LoadMigrate(YlmStream& stream) {
    Load(stream);
}

void KZxFragment::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_container, context);
    for (YlmRef<KZxNode>& node : m_nodes)
        FixOrNull(node, context);
    for (auto& variable : m_variables)
        FixOrNull(variable.second, context);
    YlmFixPtrs(m_documentVariables, context);
    FixParent(context);
    YlmFixPtrs(m_subfragments, context);
    YlmFixPtr(m_progenitor, context);
}

/// A loop must not exist even until `CheckLoaded`: the clean-up of a failed load runs destructors that seek the root.
void KZxFragment::FixParent(YlmMetaContext& context) {
    // The member stays null during the walk and is set only once the chain above is known to end.
    // Suppose A already has B as its parent and B is now to get A: the walk starts at A, reaches
    // B, which is this fragment, and fails. A chain of exactly kMaxOwnedDepth ancestors still
    // passes.
    YlmRef<KZxFragment> parent = std::exchange(m_parent, nullptr);
    YlmFixPtr(parent, context);
    std::uint32_t depth = 0;
    for (const KZxFragment* above = parent.GetTarget(); above; above = above->m_parent.GetTarget()) {
        if (above == this)
            context.Fail("parent fragments form a loop");
        if (++depth > YlmMetaContext::kMaxOwnedDepth)
            context.Fail("parent fragments nest too deeply");
    }
    m_parent = std::move(parent);
}

void KZxFragment::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrs(context);
}

void KZxFragment::CheckLoaded(YlmMetaContext& context) const {
    // One call per level does the work for all its loaded fragments, so the others return at once.
    if (!context.IsFirstCheckOfLevel())
        return;
    const std::vector<const KZxFragment*> fragments = LoadedObjects<KZxFragment>(context);
    CheckNesting(context, fragments, "parent fragments",
                 [](const KZxFragment& fragment) { return std::vector{fragment.m_parent}; });
    CheckNesting(context, fragments, "sub-fragments",
                 [](const KZxFragment& fragment) { return fragment.m_subfragments; });
}

HqxResult KZxFragment::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // Flags are stored with the object, so a fragment saved during a compute would otherwise come
    // back marked as computing.
    UnsetFlag(kComputing);
    PostRestoreNodeIdMap();
    return {};
}

HqxResult KZxFragment::PostRestoreMigrate(YlmMetaContext& context) {
    if (context.StoredRevision() < kSoundTablesRevision)
        Ylm::QueueForMigration(this, context.GetMT(), kRepairQueue);
    return PostRestore(context);
}

void KZxFragment::RemoveDuplicateNodeEntries() {
    // The table's users are told before it changes. Once the surplus entries are erased, no node
    // is listed twice and the flag can be cleared.
    NodeTableChanging();
    m_nodes.erase(RemoveDuplicateRefs(m_nodes.begin(), m_nodes.end(), {}), m_nodes.end());
    m_listsANodeTwice = false;
}

HqxResult KZxFragment::Clone(KZxFragment* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_container, target->m_container);
    YlmCloneElements(m_nodes, target->m_nodes, commander);
    YlmCloneElements(m_variables, target->m_variables, commander);
    YlmCloneElements(m_documentVariables, target->m_documentVariables, commander);
    // The next numbers and counters are copied as they stand, so the clone goes on numbering from
    // where its source was.
    target->m_nextVariableName = m_nextVariableName;
    target->m_nextDimensionNumber = m_nextDimensionNumber;
    target->m_nextEquationNumber = m_nextEquationNumber;
    target->m_nextNodeId = m_nextNodeId;
    target->m_nextChronoId = m_nextChronoId;
    target->m_counters = m_counters;
    commander->CloneRef(m_parent, target->m_parent);
    YlmCloneElements(m_subfragments, target->m_subfragments, commander);
    commander->CloneRef(m_progenitor, target->m_progenitor);
    return {};
}

HqxResult KZxFragment::PostClone(KZxFragment* source, YlmCloneCommander* commander) {
    PostCloneBaseOnly(this, source, commander);
    // The source may be cloned from within its own compute, which the clone takes no part in.
    UnsetFlag(kComputing);
    PostRestoreNodeIdMap();
    return {};
}
