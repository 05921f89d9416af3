#pragma once

#include <Hqx/Result.h>
#include <Ylm/Object.h>

#include <string>
#include <vector>

class YlmCloneCommander;
class YlmMetaContext;

/// The bits of a meta type's flag word, and the words that classes register with.
enum YlmMetaFlags : std::uint32_t {
    kYlmHasMeta = 0x8,
    kYlmIdentified = 0x10,
    kYlmMigratingCopy = 0x40,
    kYlmMakesNew = 0x80,
    kYlmStored = 0x200 | 0x400,
    kYlmHasClass = 0x100 | 0x800,
    kYlmNoInstances = 0x8000,

    kYlmTransientClass = kYlmHasMeta | kYlmIdentified,
    kYlmAliasClass = kYlmTransientClass | kYlmStored,
    kYlmConcreteClass = kYlmAliasClass | kYlmHasClass,
    kYlmAbstractClass = kYlmConcreteClass | kYlmNoInstances,
    kYlmValueClass = kYlmConcreteClass | kYlmMakesNew,
    kYlmUnidentifiedClass = kYlmConcreteClass & ~kYlmIdentified,
};

/// A class's identity in every stored document.
struct YlmClassInfo {
    const wchar_t* name = L"";
    HqxGUID guid;
    std::uint16_t revision = 0;
    std::uint32_t flags = 0;
    const HqxGUID* libraryGuid = nullptr;
};

/// A class's own routines. A null one means that only the base class takes part in that step.
struct YlmClassRoutines {
    struct Reading {
        void (*load)(YlmVMeta*, YlmStream&) = nullptr;
        void (*fixPtrs)(YlmVMeta*, YlmMetaContext&) = nullptr;
        HqxResult (*postRestore)(YlmVMeta*, YlmMetaContext&) = nullptr;
    };

    YlmVMeta* (*construct)(YlmSegment*) = nullptr;
    YlmVMeta* (*makeDefault)(YlmSegment*) = nullptr;
    void (*save)(YlmVMeta*, YlmStream&) = nullptr;
    Reading current;
    Reading migrating;
    void (*checkLoaded)(const YlmVMeta*, YlmMetaContext&) = nullptr;
    HqxResult (*clone)(YlmVMeta* source, YlmVMeta* target, YlmCloneCommander*) = nullptr;
    HqxResult (*postClone)(YlmVMeta* clone, YlmVMeta* source, YlmCloneCommander*) = nullptr;
};

/// What the framework knows of one class, or of one older revision of it.
class VEXADIL_PLATFORM_API YlmMetaType {
public:
    YlmMetaType(const YlmClassInfo& info, std::size_t objectSize, YlmMetaType* base, const YlmClassRoutines& routines);
    YlmMetaType(const YlmMetaType&) = delete;
    YlmMetaType& operator=(const YlmMetaType&) = delete;

    /// Null for an unknown GUID.
    static YlmMetaType* Get(const HqxGUID* guid);
    /// In order of registration.
    static const std::vector<YlmMetaType*>& Registered();

    const std::wstring& GetName() const { return m_name; }
    const HqxGUID& GetID() const { return m_guid; }
    const HqxGUID& GetLibraryID() const { return m_libraryGuid; }
    std::uint16_t GetRevID() const { return m_revision; }
    std::uint32_t GetFlags() const { return m_flags; }
    std::size_t GetObjectSize() const { return m_objectSize; }
    /// At its current revision; null for the root.
    YlmMetaType* GetBase() const { return m_base; }
    bool IsPersistent() const { return (m_flags & kYlmStored) != 0; }
    bool CloneEnabled() const { return (m_flags & kYlmHasClass) != 0 && CanConstruct(); }

    /// True when `other` is this class or derives from it, whatever their revisions.
    bool IsMetaBaseOf(const YlmMetaType* other) const {
        return other && m_lineage.size() <= other->m_lineage.size() &&
               other->m_lineage[m_lineage.size() - 1] == m_lineage.back();
    }

    /// The registered meta type: this one, unless it is a migrating copy.
    YlmMetaType* CurrentInst() const { return m_lineage.back(); }
    /// The copy that reads an older revision. It is made once and not registered.
    YlmMetaType* MigrateInst(std::uint16_t revision);

    bool CanConstruct() const { return m_routines.construct != nullptr; }
    /// An empty object for loading or cloning to fill; null for an abstract class.
    YlmVMeta* Construct(YlmSegment* segment) const;
    /// Makes `count` such objects, last to first, and returns the first.
    YlmVMeta* Construct(YlmSegment* segment, std::size_t count) const;
    /// A default-constructed object, or an empty one where the class has no default constructor.
    YlmVMeta* New(YlmSegment* segment) const;
    YlmVMeta* New(const YlmVMeta* beside) const;

    /// The object must be of this class, which is all that is read to tell whether it is identified.
    void SeedPtrs(const YlmVMeta* object, YlmAddrMap& addresses, std::uint32_t flags) const;

    /// Each runs one step for this level of the object, and so for the levels below it.
    void _Save(const YlmVMeta* object, YlmStream& stream) const;
    void _Load(YlmVMeta* object, YlmStream& stream) const;
    void _vFixPtrs(YlmVMeta* object, YlmMetaContext& context) const;
    void _vCheckLoaded(const YlmVMeta* object, YlmMetaContext& context) const;
    HqxResult _vPostRestore(YlmVMeta* object, YlmMetaContext& context) const;
    HqxResult _Clone(const YlmVMeta* source, YlmVMeta* target, YlmCloneCommander* commander) const;
    HqxResult _PostClone(YlmVMeta* clone, YlmVMeta* source, YlmCloneCommander* commander) const;

    /// Numbers the classes from 0. A migrating copy has the number of its class.
    std::size_t Ordinal() const { return m_ordinal; }
    /// What records name this meta type by; unlike the ordinal, a migrating copy has a number of its own.
    std::uint32_t RecordSlot() const { return m_recordSlot; }

private:
    friend class YlmMetaRegistration;
    friend class YlmLoader;

    YlmMetaType(const YlmMetaType& current, std::uint16_t revision);
    const YlmClassRoutines::Reading& Reading() const;
    /// This level or the nearest base, at its stored revision, that has its own routine for the step; or null.
    template <auto Step, class Context>
    const YlmMetaType* FirstLevelWith(const Context& context) const;

    std::vector<YlmMetaType*> m_lineage; ///< The registered meta types from the root down to this class.
    YlmMetaType* m_base = nullptr;
    std::size_t m_ordinal = 0;
    std::uint32_t m_flags = 0;
    std::uint16_t m_revision = 0;
    YlmClassRoutines m_routines;
    std::wstring m_name;
    HqxGUID m_guid;
    HqxGUID m_libraryGuid;
    std::size_t m_objectSize = 0;
    std::uint32_t m_recordSlot = 0;
    std::vector<std::unique_ptr<YlmMetaType>> m_migratingCopies;
};

/// Keeps a class registered while the code that implements it is loaded. The meta type itself is never destroyed.
class VEXADIL_PLATFORM_API YlmMetaRegistration {
public:
    /// Throws when another class has the GUID.
    explicit YlmMetaRegistration(std::unique_ptr<YlmMetaType> meta);
    ~YlmMetaRegistration();
    YlmMetaRegistration(const YlmMetaRegistration&) = delete;
    YlmMetaRegistration& operator=(const YlmMetaRegistration&) = delete;

    YlmMetaType* Get() const { return m_meta; }

private:
    YlmMetaType* m_meta = nullptr;
};

/// The meta type of class `T`.
template <class T>
class YlmMeta {
public:
    /// Null until `Install` has run.
    static constexpr YlmMetaType* const& c_pTheOnlyOne = T::s_metaType;
    static YlmMetaType* Get() { return c_pTheOnlyOne; }
    /// The class's start-up step: registers it, after its bases.
    static void Install() { T::s_metaType = T::InitMeta(); }

    /// Defined in <Ylm/Meta.h>.
    static std::unique_ptr<YlmMetaType> Describe(const YlmClassInfo& info);
};

/// Builds and registers the meta type when that has not happened yet.
template <class T>
YlmMetaType* _InitMeta(const T*) {
    return T::InitMeta();
}

template <class T>
YlmMetaType* _GetMeta(const T*) {
    return YlmMeta<T>::Get();
}

namespace Ylm {

/// Stands for "no class": it is no object's meta type and the base of none.
VEXADIL_PLATFORM_API YlmMetaType* MetaVoid();

/// The meta type that the object was allocated with. Unlike `GetMeta` it is final inside constructors and destructors.
inline YlmMetaType* MetaTypeOf(const YlmVMeta* object) {
    if (!object)
        return nullptr;
    YlmMetaType* meta = object->GetIRef()->Meta();
    return meta ? meta : object->GetMeta();
}

/// Null unless the object is a `T`. Constant time for a class with a meta type of its own.
template <class T>
T* Cast(const YlmVMeta* object) {
    auto* changeable = const_cast<YlmVMeta*>(object);
    if constexpr (YlmHasOwnMeta<T>)
        return object && T::s_metaType->IsMetaBaseOf(object->GetMeta()) ? static_cast<T*>(changeable) : nullptr;
    else
        return dynamic_cast<T*>(changeable);
}

/// Makes a `T` in a segment, which may be null. The segment deletes it when it closes, if nobody else has.
template <class T, class... Arguments>
T* New(YlmSegment* segment, Arguments&&... arguments) {
    return new (T::s_metaType, segment) T(std::forward<Arguments>(arguments)...);
}

} // namespace Ylm

inline YlmMetaType* _GetMeta(const void*) {
    return Ylm::MetaVoid();
}
