/*
 * Turns the bytes of a stored document into the live objects of an empty segment. Its own objects
 * are all constructed, and external ones looked up, before any record is read, so a stored index
 * can name an object anywhere in the stream. Reading, pointer fix-up, checks, template resolution
 * and post-restore then follow as separate passes that share one meta context. An exception in any
 * of them clears the segment and goes on to the caller.
 */
#include <Ylm/Persistence.h>

#include <Hqx/ScopedValue.h>
#include <Hqx/String.h>
#include <Ylm/Migration.h>
#include <Ylm/Segment.h>
#include <Ylm/StreamFormat.h>
#include <Ylm/Template.h>

#include <unordered_map>

using namespace Ylm::Format;

class YlmLoader : YlmStream {
public:
    YlmLoader(YlmSegment& segment, std::span<const std::uint8_t> bytes)
        : YlmStream(&segment), m_contents(TakeApart(bytes)) {}

    void Run(const std::function<void(YlmSegment&)>& afterFixUp) {
        YlmSegment& segment = *Segment();
        // The document that emptied the segment is closed by the one that takes its place.
        segment.RunCloseUnsavedActions();
        YlmMigrationQueues queues(segment);
        // The segment merely points at the queues, which live in this frame. The guard is declared
        // after them and so is destroyed before them.
        const HqxScopedValue migrating(segment.m_migrationQueues, &queues);
        const HqxScopedValue muted(segment.m_isEventMuted, true);
        const HqxScopedValue version(auxVersionInHand, m_contents.auxDataVersion);

        FindClasses();
        ConstructObjects();
        ForEachObject([&](YlmVMeta* object, const YlmMetaType& meta) { LoadObject(object, meta); });
        ForEachObject([&](YlmVMeta* object, const YlmMetaType& meta) { meta._vFixPtrs(object, m_context); });
        // Claims made during fix-up record the owners, so the trees can be judged only after that
        // pass.
        CheckOwnership();
        FindCheckLevels();
        ForEachObject([&](YlmVMeta* object, const YlmMetaType&) { CheckLoaded(object); });
        ResolveTemplates();
        if (afterFixUp)
            afterFixUp(segment);
        ForEachObject([&](YlmVMeta* object, const YlmMetaType& meta) { PostRestoreObject(object, meta); });
        queues.RunMigrators();
        // Set last: routines that run during the load still find the segment's earlier GUID, and a
        // load that throws does not get here.
        segment.m_guid = m_contents.segment;
    }

private:
    // A template reference met while reading a record. `reference` points into the user object, so
    // it must stay where it is until `ResolveTemplates` has run.
    struct TemplateUse {
        YlmTemplateRef* reference = nullptr;
        std::uint32_t user = 0;
        std::uint32_t index = 0;
        HqxGUID guid; ///< Nil when the index names the template.
    };

    /// In place of an owner's index: the object lies in another segment and cannot be claimed.
    static constexpr std::uint32_t kOutOfReach = 0xFFFFFFFF;

    [[noreturn]] static void Refuse(HqxResTypeBase code, const std::wstring& problem) {
        HqxException::Throw(HqxError(code, "Ylm/Load", 1), Hqx::MakeNarrowString(problem));
    }

    // Fills `m_classes` in the order of the stored table, because entries name their class by its
    // position there.
    void FindClasses() {
        for (const auto& [guid, revision] : m_contents.classes) {
            YlmMetaType* meta = YlmMetaType::Get(&guid);
            if (!meta)
                Refuse(kYlmUnknownClass, L"unknown class " + guid.ToString());
            if (revision > meta->GetRevID())
                Refuse(kYlmNewerRevision, meta->GetName() + L" has the newer revision " + std::to_wstring(revision));
            // An older revision is represented by a copy of the meta type whose reading steps use
            // the migrating routines. For a class now at revision 5, a stored 3 yields the copy
            // for 3, a stored 5 the registered type, and a stored 6 has been refused above.
            if (revision < meta->GetRevID())
                meta = meta->MigrateInst(revision);

            std::vector<YlmMetaType*>& stored = m_context.m_stored;
            // Ordinals count from 0, so ordinal 7 needs eight slots. The maximum keeps a class
            // with a smaller ordinal from shrinking the table.
            stored.resize(std::max(stored.size(), meta->Ordinal() + 1));
            // A copy shares the ordinal of its registered type, so a class listed at two different
            // revisions is caught as well.
            if (std::exchange(stored[meta->Ordinal()], meta))
                Fail("the class table lists " + Hqx::MakeNarrowString(meta->GetName()) + " twice");
            m_classes.push_back(meta);
        }
    }

    void ConstructObjects() {
        m_context.m_addresses.reserve(m_contents.entries.size() + 1);
        m_context.m_owners.reserve(m_contents.entries.size() + 1);
        // Index 0 is the null reference, which shifts the rest by one: stored index 3 belongs to
        // `entries[2]`. Both tables must keep this shift.
        m_context.m_addresses.emplace_back();
        m_context.m_owners.push_back(kOutOfReach);
        // Objects that constructors make on the side get ids above the stored ones.
        Segment()->m_lastId = m_contents.lastId;
        // Objects made in stream order then get their records in address order, the order in which every phase reads
        // them.
        YlmIRef::GatherFree(m_contents.entries.size());
        for (const Entry& entry : m_contents.entries) {
            m_context.m_addresses.push_back(entry.IsExternal() ? FindExternal(entry) : ConstructObject(entry));
            m_context.m_owners.push_back(entry.IsExternal() ? kOutOfReach : 0);
        }
        // Without side objects, the ids drawn during construction have all been replaced by stored
        // ones, and the counter can return to the stored value. Otherwise it stays raised, since
        // the side objects keep their ids.
        if (Segment()->LiveObjectCount() == m_constructed)
            Segment()->m_lastId = m_contents.lastId;
    }

    YlmRef<YlmVMeta> ConstructObject(const Entry& entry) {
        const YlmMetaType& meta = *m_classes[entry.classNumber];
        YlmVMeta* object = meta.Construct(Segment());
        if (!object)
            Refuse(kYlmUnknownClass, L"an object has the abstract class " + meta.GetName());
        // `Construct` is told only the segment, so the stored id is put into the record
        // afterwards.
        object->GetIRef()->id = entry.id;
        ++m_constructed;
        return object;
    }

    // Objects of another segment are indexed by id once, at the first entry that names it. A
    // segment that is not found, or is the one being loaded, leaves an empty map, so later entries
    // do not search again. Whatever cannot be found becomes an absent reference that keeps its
    // segment and id, and the load goes on.
    YlmRef<YlmVMeta> FindExternal(const Entry& entry) {
        const HqxGUID segment = entry.Segment();
        const auto [objects, isNew] = m_externals.try_emplace(segment);
        const YlmSegment* home = isNew ? YlmSegment::Find(segment, Segment()->GetDatabase()) : nullptr;
        if (home && home != Segment()) {
            for (const YlmRef<YlmVMeta>& object : home->Objects())
                objects->second.emplace(object.GetIRef()->id, object);
        }
        if (const auto found = objects->second.find(entry.id); found != objects->second.end())
            return found->second;
        return YlmRef<YlmVMeta>::UpCastFrom(YlmRefBase::MakeAbsent(YlmTargetState::kBogus, segment, entry.id));
    }

    /// Skips an object that an earlier one's routine has deleted.
    template <class Step>
    void ForEachObject(Step step) {
        // Each step begins with its object's record and then the object, and mispredictions in the steps discard the
        // reads begun for the next ones. So both are asked for well ahead.
        const std::vector<YlmRef<YlmVMeta>>& addresses = m_context.m_addresses;
        for (std::uint32_t index = 1; index <= m_contents.entries.size(); ++index) {
            Ylm::FetchAhead(std::span(addresses), index);
            const Entry& entry = m_contents.entries[index - 1];
            YlmVMeta* object = addresses[index].GetTarget();
            if (entry.IsExternal() || !object)
                continue;
            // `LoadObject`, `CheckLoaded` and `ResolveLater` take the index from the context and
            // not as an argument, so it must be set before the step runs.
            const HqxScopedValue number(m_context.m_objectIndex, index);
            const HqxScopedValue level(m_context.m_level, m_classes[entry.classNumber]);
            const HqxScopedValue inHand(objectInHand, object);
            step(object, *m_classes[entry.classNumber]);
        }
    }

    void LoadObject(YlmVMeta* object, const YlmMetaType& meta) {
        const Entry& entry = m_contents.entries[m_context.m_objectIndex - 1];
        m_input = entry.AuxData();
        // An object without a stored part gets no auxiliary data, not an empty one.
        if (!m_input.empty())
            object->GetOrCreateAuxData().Load(*this);
        // Must come before `m_input` is replaced, or bytes left over from the auxiliary data would
        // go unnoticed.
        ExpectEndOfRecord();
        m_input = entry.Fields();
        meta._Load(object, *this);
        ExpectEndOfRecord();
    }

    void ExpectEndOfRecord() const {
        if (!m_input.empty())
            Fail("the record holds more than its class reads");
    }

    // Turns a failed result into an exception with the routine's own code, file and line. Only a
    // failure of the object's own class level arrives here, since `_vPostRestore` drops those
    // found at its bases.
    void PostRestoreObject(YlmVMeta* object, const YlmMetaType& meta) {
        if (const HqxResult result = meta._vPostRestore(object, m_context); result.IsError())
            HqxException::Throw(HqxError(result.Code(), result.File(), result.Line()),
                                "an object could not be restored");
    }

    /// The levels of each stored class that check what was loaded, from the root down, as `_vCheckLoaded` would find
    /// them for each object.
    void FindCheckLevels() {
        m_checkLevels.resize(m_classes.size());
        for (std::size_t number = 0; number < m_classes.size(); ++number) {
            for (YlmMetaType* meta : m_classes[number]->m_lineage) {
                // The lineage lists registered types even for a migrating copy, so each level is
                // mapped to its stored revision. A base that the class table does not list keeps
                // its current one.
                if (meta->m_routines.checkLoaded)
                    m_checkLevels[number].push_back({meta->m_routines.checkLoaded, m_context.AsStored(meta)});
            }
        }
    }

    void CheckLoaded(const YlmVMeta* object) {
        const Entry& entry = m_contents.entries[m_context.m_objectIndex - 1];
        for (const CheckLevel& check : m_checkLevels[entry.classNumber]) {
            const HqxScopedValue level(m_context.m_level, check.level);
            check.routine(object, m_context);
        }
    }

    /// Owning pointers must form trees of bounded depth.
    void CheckOwnership() const {
        // A depth of 0 means not yet known, and an object without an owner in the segment has
        // depth 1.
        const std::vector<std::uint32_t>& owners = m_context.m_owners;
        std::vector<std::uint32_t> depths(owners.size(), 0);
        std::vector<std::uint32_t> path;
        for (std::uint32_t start = 1; start < owners.size(); ++start) {
            // Most objects have no owner in the segment, or one whose depth is known: an owner mostly comes first.
            if (const std::uint32_t owner = owners[start]; depths[start] == 0) {
                if (owner == 0 || owner == kOutOfReach) {
                    depths[start] = 1;
                    continue;
                }
                if (depths[owner] != 0) {
                    depths[start] = depths[owner] + 1;
                    if (depths[start] > YlmMetaContext::kMaxOwnedDepth)
                        Fail("owned objects nest too deeply");
                    continue;
                }
            }
            // Reached when the owner comes later in the stream. The walk climbs to a known depth
            // or to the top, and the path is then numbered from the top down. If 1 belongs to 2, 2
            // to 3 and 3 to nobody, the path is 1, 2, 3, and the depths become 1 for object 3, 2
            // for object 2 and 3 for object 1.
            std::uint32_t index = start;
            for (; index != 0 && index != kOutOfReach && depths[index] == 0; index = owners[index]) {
                // Index 0 is never pushed, so a path without repeats is shorter than the table:
                // three objects make a table of four and a path of three at most. A path that
                // fills the table has visited an object twice.
                if (path.size() == owners.size())
                    Fail("owning pointers form a cycle");
                path.push_back(index);
            }
            // `depths[0]` stays 0, so a walk that ended at an ownerless object counts from 0. The
            // out-of-reach mark is no valid index and is tested first.
            std::uint32_t depth = index == kOutOfReach ? 0 : depths[index];
            for (; !path.empty(); path.pop_back())
                depths[path.back()] = ++depth;
            if (depth > YlmMetaContext::kMaxOwnedDepth)
                Fail("owned objects nest too deeply");
        }
    }

    // Only notes the use, because the object that the index names may not have been read yet.
    void ResolveLater(YlmTemplateRef& reference, std::uint32_t index, const HqxGUID& guid) override {
        m_templateUses.push_back({&reference, m_context.m_objectIndex, index, guid});
    }

    void ResolveTemplates() {
        const YlmTemplateInfoProvider* provider = YlmTemplateInfoProvider::Get();
        for (const TemplateUse& use : m_templateUses) {
            // If the user has been deleted, `use.reference` points into it and must not be
            // touched.
            const YlmRef<YlmVMeta>& user = m_context.m_addresses[use.user];
            if (!user.HasTarget())
                continue;
            const HqxScopedValue number(m_context.m_objectIndex, use.user);
            // A nil GUID means that the template is in this stream or among its external entries,
            // and the index finds it in the address table. Otherwise the template manager looks it
            // up by GUID.
            const YlmRefBase target =
                use.guid.IsNull() ? YlmRefBase(m_context.m_addresses[use.index]) : YlmTemplateMgr::Resolve(use.guid);
            // A reference without a target passes unchecked. One with a target needs a provider
            // that recognises it, so without a provider it is refused.
            if (target.HasTarget() && !(provider && provider->IsTemplate(*target.GetTarget())))
                Fail("a template reference names an object of the wrong class");
            YlmTemplateRefHelper::_Assign(*use.reference, YlmRef<KZxTemplate>::UpCastFrom(target),
                                          provider ? provider->ContainerOfUser(*user) : YlmRefBase());
        }
    }

    struct CheckLevel {
        void (*routine)(const YlmVMeta*, YlmMetaContext&) = nullptr;
        YlmMetaType* level = nullptr;
    };

    const Contents m_contents;
    std::vector<YlmMetaType*> m_classes;                ///< By class number, at their stored revisions.
    std::vector<std::vector<CheckLevel>> m_checkLevels; ///< By class number.
    std::size_t m_constructed = 0;
    std::map<HqxGUID, std::unordered_map<std::uint32_t, YlmRef<YlmVMeta>>> m_externals;
    std::vector<TemplateUse> m_templateUses;
};

void Ylm::LoadSegment(YlmSegment& segment, std::span<const std::uint8_t> bytes,
                      const std::function<void(YlmSegment&)>& afterFixUp) {
    // Stands outside the `try`, so that a misuse leaves the objects already in the segment alone.
    if (segment.LiveObjectCount() != 0)
        HqxException::Throw(HqxError(kYlmMisuse, "Ylm/Load", 2), "the segment to be loaded is not empty");
    try {
        YlmLoader(segment, bytes).Run(afterFixUp);
    } catch (...) {
        // The loader and the references it held are already gone here, as it was a temporary
        // inside the `try`.
        segment.Clear();
        throw;
    }
}
