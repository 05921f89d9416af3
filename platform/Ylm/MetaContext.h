#pragma once

#include <Ylm/MetaType.h>
#include <Ylm/Owned.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

/// The errors of saving, loading and cloning.
constexpr HqxResTypeBase kYlmCloneCountMismatch = 0xE0020324;
constexpr HqxResTypeBase kYlmRevisionRefused = 0xE00203ED;
constexpr HqxResTypeBase kYlmDamagedStream = 0xE0020401;
constexpr HqxResTypeBase kYlmUnknownClass = 0xE0020402;
constexpr HqxResTypeBase kYlmNewerRevision = 0xE0020403;
constexpr HqxResTypeBase kYlmMisuse = 0xE0020404;

/// Follows one save, load or clone through the levels of each object.
class VEXADIL_PLATFORM_API YlmMetaContext {
public:
    /// A load fails when owned objects nest deeper than this, since their owners walk them recursively.
    static constexpr std::uint32_t kMaxOwnedDepth = 2048;

    /// The level whose routine is running. While loading it has the stored revision.
    YlmMetaType* GetMT() const { return m_level; }
    /// The level below that one, likewise; null at the root.
    YlmMetaType* GetBaseMT() const { return AsStored(m_level->GetBase()); }
    std::uint16_t StoredRevision() const { return m_level->GetRevID(); }

    /// The loaded objects by stored index. Entry 0 is null.
    const std::vector<YlmRef<YlmVMeta>>& GetAddrVector() const { return m_addresses; }
    /// The object that `holder`'s stored index names, which now belongs to the object being fixed up.
    /// The load fails when it has an owner already.
    YlmVMeta* Claim(const YlmRefBase& holder);

    /// True once for each class level in a load: lets `CheckLoaded` check all objects together, in one pass.
    bool IsFirstCheckOfLevel() {
        m_isChecked.resize(std::max(m_isChecked.size(), m_level->Ordinal() + 1));
        return std::exchange(m_isChecked[m_level->Ordinal()], 1) == 0;
    }

    /// Ends the load with an exception that names the object and says what is wrong with it.
    [[noreturn]] void Fail(const std::string& problem) const;

private:
    friend class YlmLoader;
    friend class YlmMetaType;

    YlmMetaType* AsStored(YlmMetaType* meta) const {
        return meta && meta->Ordinal() < m_stored.size() && m_stored[meta->Ordinal()] ? m_stored[meta->Ordinal()]
                                                                                      : meta;
    }

    /// The level at which a meta type's step starts, as `YlmMetaType` found it.
    struct FirstLevel {
        const YlmMetaType* asker = nullptr;
        const YlmMetaType* level = nullptr;
    };

    YlmMetaType* m_level = nullptr;
    std::vector<YlmMetaType*> m_stored; ///< By ordinal: the meta type at its stored revision.
    /// By ordinal, for each reading step. Every level of every object asks, and the answer depends only on the class
    /// and `m_stored`, which is filled before the first object is read.
    mutable std::vector<std::array<FirstLevel, 3>> m_firstLevels;
    std::vector<std::uint8_t> m_isChecked; ///< By ordinal.
    std::vector<YlmRef<YlmVMeta>> m_addresses;
    std::vector<std::uint32_t> m_owners; ///< By index: the index of the owner, 0 for none.
    std::uint32_t m_objectIndex = 0;     ///< Of the object in hand; 0 between objects.
};

/// The base class's part of each step, and the whole step of a class without a routine of its own.
/// Those with a result answer success whatever the base class answered.
VEXADIL_PLATFORM_API void SaveBaseOnly(const YlmVMeta* object, YlmStream& stream);
VEXADIL_PLATFORM_API void LoadBaseOnly(YlmVMeta* object, YlmStream& stream);
VEXADIL_PLATFORM_API void FixPtrsBaseOnly(YlmVMeta* object, YlmMetaContext& context);
VEXADIL_PLATFORM_API HqxResult PostRestoreBaseOnly(YlmVMeta* object, YlmMetaContext& context);
VEXADIL_PLATFORM_API HqxResult CloneBaseOnly(const YlmVMeta* source, YlmVMeta* target, YlmCloneCommander* commander);
VEXADIL_PLATFORM_API HqxResult PostCloneBaseOnly(YlmVMeta* clone, YlmVMeta* source, YlmCloneCommander* commander);

namespace Ylm {

/// Whether the reference's target is a `T`. The class is read from the target's record, which a fix-up has in hand,
/// so that checking a loaded reference need not touch its target.
template <class T>
bool TargetIsA(const YlmRefBase& reference) {
    const YlmVMeta* object = reference.GetTarget();
    if constexpr (YlmHasOwnMeta<T>) {
        const YlmMetaType* meta = object ? reference.GetIRef()->Meta() : nullptr;
        return object && T::s_metaType->IsMetaBaseOf(meta ? meta : object->GetMeta());
    } else {
        return dynamic_cast<const T*>(object) != nullptr;
    }
}

} // namespace Ylm

/// Replaces a stored index by the object it names, whatever its class.
inline void YlmFixPtr(YlmRefBase& reference, YlmMetaContext& context) {
    if (reference.IsIndex())
        reference = context.GetAddrVector().at(reference.GetTargetIndex());
}

/// The same, but the load fails unless the object is a `T`.
template <class T>
void YlmFixPtr(YlmRef<T>& reference, YlmMetaContext& context) {
    YlmRefBase& untyped = reference;
    if (!untyped.IsIndex())
        return;
    const YlmRef<YlmVMeta>& target = context.GetAddrVector().at(untyped.GetTargetIndex());
    if (target.HasTarget() && !Ylm::TargetIsA<T>(target))
        context.Fail("a reference names an object of the wrong class");
    untyped = target;
}

template <class T>
void YlmFixPtr(YlmOwned<T>& pointer, YlmMetaContext& context) {
    if (!pointer.Ref().IsIndex())
        return;
    T* child = Ylm::Cast<T>(context.Claim(pointer.Ref()));
    if (!child)
        context.Fail("an owning pointer names an object of the wrong class");
    pointer.reset(child);
}
