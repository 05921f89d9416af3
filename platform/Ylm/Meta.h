#pragma once

// What the source file of a persistent class needs: registration, streams, containers and cloning.
//
// A class takes part in a step by declaring a public routine of that name itself. Each starts with the base class's
// step: `SaveBaseOnly(this, stream)` and its kin.
//
//     void Save(YlmStream&) const;
//     void Load(YlmStream&);                                   void LoadMigrate(YlmStream&);
//     void FixPtrs(YlmMetaContext&);                           void FixPtrsMigrate(YlmMetaContext&);
//     void CheckLoaded(YlmMetaContext&) const;
//     HqxResult PostRestore(YlmMetaContext&);                  HqxResult PostRestoreMigrate(YlmMetaContext&);
//     HqxResult Clone(T* target, YlmCloneCommander*) const;
//     HqxResult PostClone(T* source, YlmCloneCommander*);
//
// For an older stored revision the right-hand routines run instead of the left-hand ones. `CheckLoaded` runs for every
// level and revision, without a base call, once all objects are fixed up and before any is post-restored: it is the
// place to refuse, with `YlmMetaContext::Fail`, what no save could have written.

#include <Ylm/Containers.h>
#include <Ylm/MetaType.h>

namespace Ylm::Detail {

/// Names the class that declares a routine, so that an inherited one is not taken for a class's own.
template <class... Parameters>
struct Routine {
    template <class Result, class Class>
    static Class* DeclaredBy(Result (Class::*)(Parameters...));
    template <class Result, class Class>
    static Class* DeclaredBy(Result (Class::*)(Parameters...) const);
};

} // namespace Ylm::Detail

// clang-format off
#define YLM_DECLARES(routine, ...) \
    requires { { Ylm::Detail::Routine<__VA_ARGS__>::DeclaredBy(&T::routine) } -> std::same_as<T*>; }

template <class T>
std::unique_ptr<YlmMetaType> YlmMeta<T>::Describe(const YlmClassInfo& info) {
    using Object = YlmVMeta*;
    using Context = YlmMetaContext;
    using Commander = YlmCloneCommander;
    YlmClassRoutines own;

    if constexpr (std::is_base_of_v<YlmVMeta, T> && !std::is_abstract_v<T>) {
        if constexpr (requires { new T(); })
            own.construct = own.makeDefault = [](YlmSegment* segment) -> Object { return new (Get(), segment) T(); };
        if constexpr (requires(const YlmStream* stream) { new T(stream); })
            own.construct = [](YlmSegment* segment) -> Object {
                return new (Get(), segment) T(static_cast<const YlmStream*>(nullptr));
            };
    }
    if constexpr (YLM_DECLARES(Save, YlmStream&))
        own.save = [](Object o, YlmStream& stream) { static_cast<T*>(o)->Save(stream); };
    if constexpr (YLM_DECLARES(Load, YlmStream&))
        own.current.load = [](Object o, YlmStream& stream) { static_cast<T*>(o)->Load(stream); };
    if constexpr (YLM_DECLARES(LoadMigrate, YlmStream&))
        own.migrating.load = [](Object o, YlmStream& stream) { static_cast<T*>(o)->LoadMigrate(stream); };
    if constexpr (YLM_DECLARES(FixPtrs, Context&))
        own.current.fixPtrs = [](Object o, Context& context) { static_cast<T*>(o)->FixPtrs(context); };
    if constexpr (YLM_DECLARES(FixPtrsMigrate, Context&))
        own.migrating.fixPtrs = [](Object o, Context& context) { static_cast<T*>(o)->FixPtrsMigrate(context); };
    if constexpr (YLM_DECLARES(CheckLoaded, Context&))
        own.checkLoaded = [](const YlmVMeta* o, Context& context) { static_cast<const T*>(o)->CheckLoaded(context); };
    if constexpr (YLM_DECLARES(PostRestore, Context&))
        own.current.postRestore = [](Object o, Context& context) { return static_cast<T*>(o)->PostRestore(context); };
    if constexpr (YLM_DECLARES(PostRestoreMigrate, Context&))
        own.migrating.postRestore = [](Object o, Context& context) {
            return static_cast<T*>(o)->PostRestoreMigrate(context);
        };
    if constexpr (YLM_DECLARES(Clone, T*, Commander*))
        own.clone = [](Object source, Object target, Commander* commander) {
            return static_cast<T*>(source)->Clone(static_cast<T*>(target), commander);
        };
    if constexpr (YLM_DECLARES(PostClone, T*, Commander*))
        own.postClone = [](Object clone, Object source, Commander* commander) {
            return static_cast<T*>(clone)->PostClone(static_cast<T*>(source), commander);
        };
    return std::make_unique<YlmMetaType>(info, sizeof(T), T::MetaBase::InitMeta(), own);
}

#undef YLM_DECLARES
// clang-format on

/// Completes `YLM_DECLARE_CLASS`; the arguments after the class are those of `YlmClassInfo` after the name.
/// The library that holds the class calls `YlmMeta<Class>::Install()` when it starts.
#define YLM_DEFINE_CLASS(Class, ...)                                                                                   \
    YlmMetaType* Class::InitMeta() {                                                                                   \
        static const YlmMetaRegistration registration(YlmMeta<Class>::Describe({L"" #Class, __VA_ARGS__}));            \
        return registration.Get();                                                                                     \
    }                                                                                                                  \
    YlmMetaType* Class::s_metaType = nullptr

/// The same, installed by a static initialiser: the form for a host's classes.
#define YLM_REGISTER_CLASS(Class, guid, revision, flags)                                                               \
    YLM_DEFINE_CLASS(Class, guid, revision, flags);                                                                    \
    [[maybe_unused]] static const bool isInstalled##Class = (YlmMeta<Class>::Install(), true)

/// Declares a further stored name of a class. An object stored under it loads as the base class.
/// It is defined like a class, with `kYlmAliasClass`.
#define YLM_DECLARE_ALIAS(Alias, Base)                                                                                 \
    struct Alias {                                                                                                     \
        using MetaBase = Base;                                                                                         \
        static YlmMetaType* s_metaType;                                                                                \
        static YlmMetaType* InitMeta();                                                                                \
    }
