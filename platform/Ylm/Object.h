#pragma once

#include <Ylm/Dump.h>
#include <Ylm/Record.h>

#include <concepts>
#include <cstddef>
#include <memory>
#include <new>

class YlmAddrMap;
class YlmAuxData;
class YlmRefBase;
class YlmStream;
template <class T>
class YlmMeta;

/// Opens the body of a class that has a meta type of its own; what follows it is public.
/// One source file completes it with `YLM_REGISTER_CLASS` or one of its kin from <Ylm/Meta.h>.
#define YLM_DECLARE_CLASS(Class, Base)                                                                                 \
public:                                                                                                                \
    using MetaClass = Class;                                                                                           \
    using MetaBase = Base;                                                                                             \
    static YlmMetaType* s_metaType;                                                                                    \
    static YlmMetaType* InitMeta();                                                                                    \
    YlmMetaType* GetMeta() const override {                                                                            \
        return s_metaType;                                                                                             \
    }                                                                                                                  \
    friend class YlmMeta<Class>;

/// True of a class that does not merely inherit its meta type.
template <class T>
concept YlmHasOwnMeta = std::same_as<typename T::MetaClass, std::remove_const_t<T>>;

/// The root of everything that has a meta type and can lie in a segment.
///
/// An object made with plain `new` or on the stack lies in no segment. References to `this`, the segment and the
/// allocation's meta type are valid from this constructor to this destructor. Plain `delete` serves every object.
class VEXADIL_PLATFORM_API YlmVMeta {
public:
    using MetaClass = YlmVMeta;
    static YlmMetaType* s_metaType;
    static YlmMetaType* InitMeta();
    virtual YlmMetaType* GetMeta() const { return s_metaType; }

    YlmVMeta();
    /// A copy has an identity of its own and no auxiliary data. Assignment changes neither.
    YlmVMeta(const YlmVMeta&) : YlmVMeta() {}
    YlmVMeta& operator=(const YlmVMeta&) { return *this; }
    virtual ~YlmVMeta();

    /// In the segment, which may be null, or beside another object. `Ylm::New` is the short form.
    static void* operator new(std::size_t size, YlmMetaType* meta, YlmSegment* segment, int storageKind = 0);
    static void* operator new(std::size_t size, YlmMetaType* meta, const YlmVMeta* beside, int storageKind = 0);
    static void* operator new(std::size_t size, YlmMetaType* meta, const YlmRefBase& beside, int storageKind = 0);
    static void* operator new(std::size_t size);
    /// Given the size, an arena can use the room again. 0 stands for a size that is not known, as when a constructor
    /// throws.
    static void operator delete(void* memory, std::size_t size);
    static void operator delete(void* memory, YlmMetaType*, YlmSegment*, int) { operator delete(memory, 0); }
    static void operator delete(void* memory, YlmMetaType*, const YlmVMeta*, int) { operator delete(memory, 0); }
    static void operator delete(void* memory, YlmMetaType*, const YlmRefBase&, int) { operator delete(memory, 0); }

    /// The same for a class aligned beyond what plain `new` gives; the compiler picks these.
    static void* operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, YlmSegment* segment,
                              int storageKind = 0);
    static void* operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, const YlmVMeta* beside,
                              int storageKind = 0);
    static void* operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, const YlmRefBase& beside,
                              int storageKind = 0);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::align_val_t alignment, YlmMetaType*, YlmSegment*, int) {
        operator delete(memory, 0, alignment);
    }
    static void operator delete(void* memory, std::align_val_t alignment, YlmMetaType*, const YlmVMeta*, int) {
        operator delete(memory, 0, alignment);
    }
    static void operator delete(void* memory, std::align_val_t alignment, YlmMetaType*, const YlmRefBase&, int) {
        operator delete(memory, 0, alignment);
    }

    YlmIRef* GetIRef() const { return m_record; }

    /// Null when the object carries none.
    YlmAuxData* GetAuxData() const { return m_record->hasAuxData ? FindAuxData() : nullptr; }
    YlmAuxData& GetOrCreateAuxData();

private:
    YlmAuxData* FindAuxData() const;

    YlmIRef* m_record = nullptr;
};

/// An identified object: saved with its segment whether or not anything refers to it.
class VEXADIL_PLATFORM_API YlmIDed : public YlmVMeta, public IDumpObj {
    YLM_DECLARE_CLASS(YlmIDed, YlmVMeta)

    YlmIDed() = default;
    /// The constructor that loading and cloning use. The stream is null: `Load` or `Clone` fills the fields later.
    explicit YlmIDed(const YlmStream*) {}

    /// For the host's delete commands to ask.
    virtual bool OkToDelete() const { return true; }
    /// Gives the object its place in a stream that is about to be written.
    void SeedPtrs(YlmAddrMap& addresses, std::uint32_t flags) const;

    /// One name: that of the class.
    void Dump_Name(std::vector<std::wstring>& names) override;
};
