/*
 * Keeps the process-wide registry of classes and carries each step of saving, loading and cloning
 * through an object's class levels. A meta type takes over its base's lineage when it is made, so
 * the base must exist first. A step notes the running level in the meta context and calls that
 * level's routine. The routine reaches the level below through the base-only functions, which read
 * the level back from the same context.
 */
#include <Ylm/MetaType.h>

#include <Hqx/ScopedValue.h>
#include <Hqx/String.h>
#include <Os/Immortal.h>
#include <Ylm/Meta.h>
#include <Ylm/Segment.h>

#include <map>

namespace {

// `everMade` owns the registered meta types and is never shortened, so pointers to them stay valid
// after a class is unregistered. `inOrder` and `byGuid` list only the classes registered at
// present.
struct Registry {
    std::vector<std::unique_ptr<YlmMetaType>> everMade;
    std::vector<YlmMetaType*> inOrder;
    std::map<HqxGUID, YlmMetaType*> byGuid;
    // The next ordinal. It never goes down, so a class registered later cannot take over a former
    // one's place in tables kept by ordinal.
    std::size_t classCount = 0;
};

Registry& TheRegistry() {
    return Os::Immortal<Registry>();
}

} // namespace

YlmMetaType* YlmVMeta::InitMeta() {
    // A static inside the function, so that a derived class whose `Describe` asks for its base
    // gets the root whatever the order of static initialisers.
    static const YlmMetaRegistration registration(
        std::make_unique<YlmMetaType>(YlmClassInfo{L"YlmVMeta", HqxGUID("6B1E0C52-7A3D-4F08-9C41-0D5E8A27B301"), 0,
                                                   kYlmUnidentifiedClass | kYlmNoInstances},
                                      sizeof(YlmVMeta), nullptr, YlmClassRoutines()));
    return registration.Get();
}
YlmMetaType* YlmVMeta::s_metaType = YlmVMeta::InitMeta();

YLM_REGISTER_CLASS(YlmIDed, HqxGUID("6B1E0C52-7A3D-4F08-9C41-0D5E8A27B302"), 0, kYlmAbstractClass);

YlmMetaType* Ylm::MetaVoid() {
    // Made without a registration, so neither `Get` nor `Registered` finds it.
    static YlmMetaType* const meta = new YlmMetaType({L"void", HqxGUID(), 0, kYlmHasMeta}, 0, nullptr, {});
    return meta;
}

YlmMetaRegistration::YlmMetaRegistration(std::unique_ptr<YlmMetaType> meta) : m_meta(meta.get()) {
    Registry& registry = TheRegistry();
    // `emplace` leaves an existing entry as it is and reports the clash. The exception comes
    // before either list is changed.
    if (m_meta->IsPersistent() && !registry.byGuid.emplace(m_meta->GetID(), m_meta).second) {
        HqxException::Throw(HqxError(kYlmMisuse, "Ylm/MetaType", 1),
                            "the GUID of class " + Hqx::MakeNarrowString(m_meta->GetName()) + " is taken");
    }
    registry.inOrder.push_back(m_meta);
    registry.everMade.push_back(std::move(meta));
}

namespace {

/// Meta types are never destroyed, so their numbers are never given back.
std::uint32_t TakeRecordSlot(YlmMetaType* meta) {
    std::vector<YlmMetaType*>& slots = Os::Immortal<std::vector<YlmMetaType*>>();
    if (slots.empty())
        slots.push_back(nullptr);
    // Slot 0 was filled with null, so the first meta type gets number 1.
    slots.push_back(meta);
    // Growing may move the array, so the shared pointer must be renewed after each addition.
    YlmRecordSlots::metaTypes = slots.data();
    return static_cast<std::uint32_t>(slots.size() - 1);
}

} // namespace

YlmMetaRegistration::~YlmMetaRegistration() {
    std::erase(TheRegistry().inOrder, m_meta);
    // A registration refused for a taken GUID never gets here, as its constructor threw, so the
    // entry of the GUID's holder survives.
    if (m_meta->IsPersistent())
        TheRegistry().byGuid.erase(m_meta->GetID());
}

YlmMetaType::YlmMetaType(const YlmClassInfo& info, std::size_t objectSize, YlmMetaType* base,
                         const YlmClassRoutines& routines)
    : m_base(base), m_ordinal(TheRegistry().classCount++), m_flags(info.flags), m_revision(info.revision),
      m_routines(routines), m_name(info.name), m_guid(info.guid),
      m_libraryGuid(info.libraryGuid ? *info.libraryGuid : HqxGUID()), m_objectSize(objectSize) {
    // The lineage runs from the root to the class itself: for C derived from B it is `YlmVMeta`,
    // B, C. The checks after a load rely on this order.
    if (base)
        m_lineage = base->m_lineage;
    m_lineage.push_back(this);

    // An alias has no objects of its own and constructs those of its base. `makeDefault` is not
    // taken over, so `New` falls back on `construct`.
    if (m_flags == kYlmAliasClass && base) {
        m_routines.construct = base->m_routines.construct;
        m_objectSize = base->m_objectSize;
    }
    if (m_flags & kYlmNoInstances)
        m_routines.construct = m_routines.makeDefault = nullptr;
    m_recordSlot = TakeRecordSlot(this);
}

// The copy shares the ordinal, so tables kept by ordinal can hold it in place of the registered
// type, but it has a record slot of its own. Its lineage still ends with the registered type, not
// with the copy.
YlmMetaType::YlmMetaType(const YlmMetaType& current, std::uint16_t revision)
    : m_lineage(current.m_lineage), m_base(current.m_base), m_ordinal(current.m_ordinal),
      m_flags(current.m_flags | kYlmMigratingCopy), m_revision(revision), m_routines(current.m_routines),
      m_name(current.m_name), m_guid(current.m_guid), m_libraryGuid(current.m_libraryGuid),
      m_objectSize(current.m_objectSize), m_recordSlot(TakeRecordSlot(this)) {}

YlmMetaType* YlmMetaType::Get(const HqxGUID* guid) {
    const auto& byGuid = TheRegistry().byGuid;
    // A null pointer is answered like an unknown GUID.
    const auto found = guid ? byGuid.find(*guid) : byGuid.end();
    return found == byGuid.end() ? nullptr : found->second;
}

const std::vector<YlmMetaType*>& YlmMetaType::Registered() {
    return TheRegistry().inOrder;
}

// Copies are kept with the current type and made once for each revision, so asking a copy for
// another revision does not start a second list.
YlmMetaType* YlmMetaType::MigrateInst(std::uint16_t revision) {
    auto& copies = CurrentInst()->m_migratingCopies;
    for (const auto& copy : copies) {
        if (copy->m_revision == revision)
            return copy.get();
    }
    return copies.emplace_back(new YlmMetaType(*CurrentInst(), revision)).get();
}

YlmVMeta* YlmMetaType::Construct(YlmSegment* segment) const {
    return CanConstruct() ? m_routines.construct(segment) : nullptr;
}

YlmVMeta* YlmMetaType::Construct(YlmSegment* segment, std::size_t count) const {
    YlmVMeta* first = nullptr;
    while (count-- > 0)
        first = Construct(segment);
    return first;
}

YlmVMeta* YlmMetaType::New(YlmSegment* segment) const {
    // `makeDefault` exists only for a class with a default constructor. Others go through the
    // constructor that takes a stream, which is passed null.
    return m_routines.makeDefault ? m_routines.makeDefault(segment) : Construct(segment);
}

YlmVMeta* YlmMetaType::New(const YlmVMeta* beside) const {
    return New(Ylm::SegmentOf(beside));
}

// The object's class is this one, so the test need not touch the object.
void YlmMetaType::SeedPtrs(const YlmVMeta* object, YlmAddrMap& addresses, std::uint32_t flags) const {
    // The lineage test must precede the cast, which is valid only for classes derived from
    // `YlmIDed`.
    if (IsPersistent() && YlmMeta<YlmIDed>::Get()->IsMetaBaseOf(this))
        static_cast<const YlmIDed*>(object)->SeedPtrs(addresses, flags);
}

const YlmClassRoutines::Reading& YlmMetaType::Reading() const {
    return m_flags & kYlmMigratingCopy ? m_routines.migrating : m_routines.current;
}

// A level without a routine of its own would only hand the object on to its base, so the steps go straight down to
// the first level that has one, as the base-only routines would have reached it.

void YlmMetaType::_Save(const YlmVMeta* object, YlmStream& stream) const {
    YlmMetaContext& context = stream.GetMetaContext();
    // Saving visits each level in turn, because one without a routine may still have a writer
    // chosen by option. Such a writer goes before the level's own routine, and once it has taken
    // the object the walk ends.
    for (const YlmMetaType* level = this; level; level = context.AsStored(level->m_base)) {
        const HqxScopedValue inHand(context.m_level, const_cast<YlmMetaType*>(level));
        if (stream.m_hasLevelWriters && stream.SaveLevelByOption(*level, object))
            return;
        // The levels below are left to the routine, which comes back here for them through
        // `SaveBaseOnly`.
        if (level->m_routines.save)
            return level->m_routines.save(const_cast<YlmVMeta*>(object), stream);
    }
}

template <auto Step, class Context>
const YlmMetaType* YlmMetaType::FirstLevelWith(const Context& context) const {
    // The three steps' routines differ in type.
    using Reading = YlmClassRoutines::Reading;
    constexpr std::size_t step = std::is_same_v<decltype(Step), decltype(&Reading::load)>      ? 0
                                 : std::is_same_v<decltype(Step), decltype(&Reading::fixPtrs)> ? 1
                                                                                               : 2;
    auto& found = context.m_firstLevels;
    // A registered type and its migrating copies share this slot but may have different answers,
    // so the entry counts only if the same type asked. Otherwise it is worked out again and
    // overwritten.
    if (m_ordinal < found.size() && found[m_ordinal][step].asker == this)
        return found[m_ordinal][step].level;

    const YlmMetaType* level = this;
    // If C and B have no routine for the step and A has one, C is answered with A. Moving through
    // `AsStored` lets each level choose between current and migrating routines by its own stored
    // revision.
    while (level && !(level->Reading().*Step))
        level = context.AsStored(level->m_base);
    if (m_ordinal >= found.size())
        found.resize(m_ordinal + 1);
    // A null level is a valid answer, meaning that nothing runs. `asker` tells it from a slot not
    // yet filled.
    found[m_ordinal][step] = {this, level};
    return level;
}

void YlmMetaType::_Load(YlmVMeta* object, YlmStream& stream) const {
    YlmMetaContext& context = stream.GetMetaContext();
    if (const YlmMetaType* level = FirstLevelWith<&YlmClassRoutines::Reading::load>(context)) {
        // The level found is noted, not `this`. Otherwise `LoadBaseOnly`, called from the routine,
        // would start too high, find the same routine and run it again.
        const HqxScopedValue inHand(context.m_level, const_cast<YlmMetaType*>(level));
        level->Reading().load(object, stream);
    }
}

void YlmMetaType::_vFixPtrs(YlmVMeta* object, YlmMetaContext& context) const {
    if (const YlmMetaType* level = FirstLevelWith<&YlmClassRoutines::Reading::fixPtrs>(context)) {
        const HqxScopedValue inHand(context.m_level, const_cast<YlmMetaType*>(level));
        level->Reading().fixPtrs(object, context);
    }
}

void YlmMetaType::_vCheckLoaded(const YlmVMeta* object, YlmMetaContext& context) const {
    for (YlmMetaType* meta : m_lineage) {
        if (meta->m_routines.checkLoaded) {
            const HqxScopedValue level(context.m_level, context.AsStored(meta));
            meta->m_routines.checkLoaded(object, context);
        }
    }
}

/// A level without a routine answers success, whatever its bases answered.
HqxResult YlmMetaType::_vPostRestore(YlmVMeta* object, YlmMetaContext& context) const {
    const YlmMetaType* level = FirstLevelWith<&YlmClassRoutines::Reading::postRestore>(context);
    if (!level)
        return {};
    const HqxScopedValue inHand(context.m_level, const_cast<YlmMetaType*>(level));
    HqxResult result = level->Reading().postRestore(object, context);
    // Had the skipped levels been visited, `PostRestoreBaseOnly` would have dropped the result, so
    // the shortcut must drop it too.
    return level == this ? result : HqxResult();
}

HqxResult YlmMetaType::_Clone(const YlmVMeta* source, YlmVMeta* target, YlmCloneCommander* commander) const {
    // Cloning goes down one level at a time: without a routine, `CloneBaseOnly` moves on to the
    // base of the level noted here.
    const HqxScopedValue level(commander->GetMetaContext().m_level, const_cast<YlmMetaType*>(this));
    return m_routines.clone ? m_routines.clone(const_cast<YlmVMeta*>(source), target, commander)
                            : CloneBaseOnly(source, target, commander);
}

HqxResult YlmMetaType::_PostClone(YlmVMeta* clone, YlmVMeta* source, YlmCloneCommander* commander) const {
    const HqxScopedValue level(commander->GetMetaContext().m_level, const_cast<YlmMetaType*>(this));
    return (m_routines.postClone ? m_routines.postClone : PostCloneBaseOnly)(clone, source, commander);
}

void SaveBaseOnly(const YlmVMeta* object, YlmStream& stream) {
    // The level comes from the context, not from the object, so this may be called only while a
    // step is running. At the root there is no base and nothing happens.
    if (const YlmMetaType* base = stream.GetMetaContext().GetBaseMT())
        base->_Save(object, stream);
}

void LoadBaseOnly(YlmVMeta* object, YlmStream& stream) {
    if (const YlmMetaType* base = stream.GetMetaContext().GetBaseMT())
        base->_Load(object, stream);
}

void FixPtrsBaseOnly(YlmVMeta* object, YlmMetaContext& context) {
    if (const YlmMetaType* base = context.GetBaseMT())
        base->_vFixPtrs(object, context);
}

HqxResult PostRestoreBaseOnly(YlmVMeta* object, YlmMetaContext& context) {
    if (const YlmMetaType* base = context.GetBaseMT())
        base->_vPostRestore(object, context);
    return {};
}

HqxResult CloneBaseOnly(const YlmVMeta* source, YlmVMeta* target, YlmCloneCommander* commander) {
    // Cloning has no stream, so the level is kept in the commander's own context.
    if (const YlmMetaType* base = commander->GetMetaContext().GetBaseMT())
        base->_Clone(source, target, commander);
    return {};
}

HqxResult PostCloneBaseOnly(YlmVMeta* clone, YlmVMeta* source, YlmCloneCommander* commander) {
    // `_PostClone` notes this base as the level before its routine runs, so the next call from
    // there goes one level further down.
    if (const YlmMetaType* base = commander->GetMetaContext().GetBaseMT())
        base->_PostClone(clone, source, commander);
    return {};
}
