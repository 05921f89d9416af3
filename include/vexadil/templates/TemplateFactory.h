#pragma once

// Built-in templates, which are made on demand from their GUID. Everything here may be used by a host's static objects.

#include <vexadil/Export.h>

#include <Ylm/Template.h>

#include <string>

class KZxTemplateFactoryMgr;

/// Makes the template with one GUID. It serves from when it joins a manager's chain until it is destroyed.
class VEXADIL_API KZxTemplateFactoryBase {
public:
    KZxTemplateFactoryBase(const HqxGUID& guid, std::uint32_t category) : m_guid(guid), m_category(category) {}
    KZxTemplateFactoryBase(const KZxTemplateFactoryBase&) = delete;
    KZxTemplateFactoryBase& operator=(const KZxTemplateFactoryBase&) = delete;
    virtual ~KZxTemplateFactoryBase();

    const HqxGUID& GetGuid() const { return m_guid; }
    /// Stamped on every template that is made through a manager.
    std::uint32_t GetCategory() const { return m_category; }

    virtual const std::wstring& GetName() const = 0;
    virtual YlmRef<KZxTemplate> ProduceTemplate(YlmSegment* segment) = 0;

private:
    friend class KZxTemplateFactoryMgr;

    HqxGUID m_guid;
    std::uint32_t m_category = 0;
    KZxTemplateFactoryMgr* m_manager = nullptr; ///< Null outside any chain.
    KZxTemplateFactoryBase* m_older = nullptr;
    KZxTemplateFactoryBase* m_newer = nullptr;
};

/// A factory that calls a function. It joins the default chain by itself.
class VEXADIL_API KZxTemplateFactory : public KZxTemplateFactoryBase {
public:
    using Producer = YlmRef<KZxTemplate> (*)(YlmSegment*);

    KZxTemplateFactory(const HqxGUID& guid, const std::wstring& name, Producer producer, std::uint32_t category);
    /// The name stays empty: a static factory is constructed before any message can be loaded.
    KZxTemplateFactory(const HqxGUID& guid, std::uint32_t nameMessageId, Producer producer, std::uint32_t category);

    const std::wstring& GetName() const override { return m_name; }
    YlmRef<KZxTemplate> ProduceTemplate(YlmSegment* segment) override;

private:
    /// The newest of the living factories of this class, or null.
    static KZxTemplateFactoryBase* GetDefaultFactoryChain();

    std::wstring m_name;
    Producer m_producer = nullptr;
};

/// Holds one chain of factories, which stay the host's. The library owns the managers until it shuts down.
class VEXADIL_API KZxTemplateFactoryMgr {
public:
    /// Null when a manager has that GUID already.
    static KZxTemplateFactoryMgr* CreateFactoryManager(const HqxGUID& guid);
    /// Asks only the newest factory with that GUID of the newest manager that has one. Null when there is none.
    static YlmRef<KZxTemplate> MakeBuiltinTemplate(const HqxGUID& guid, YlmSegment* segment);

    KZxTemplateFactoryMgr(const KZxTemplateFactoryMgr&) = delete;
    KZxTemplateFactoryMgr& operator=(const KZxTemplateFactoryMgr&) = delete;

    /// A factory that is in a chain stays there.
    void AddFactory(KZxTemplateFactoryBase* factory);

private:
    friend class KZxTemplateFactory;
    friend class KZxTemplateFactoryBase;
    friend class KZxTemplateServices;

    KZxTemplateFactoryMgr(const HqxGUID& guid, KZxTemplateFactoryMgr* older) : m_guid(guid), m_older(older) {}
    ~KZxTemplateFactoryMgr();
    void RemoveFactory(KZxTemplateFactoryBase& factory);

    HqxGUID m_guid;
    KZxTemplateFactoryBase* m_head = nullptr; ///< The newest factory.
    KZxTemplateFactoryMgr* m_older = nullptr;
};

/// The framework's template manager, which the library installs when it is loaded.
class VEXADIL_API KZxTemplateMgr : public YlmTemplateMgr {
public:
    /// Null while a host's manager of another class serves.
    static KZxTemplateMgr* Get();

    /// Whoever looks for `old` gets `replacement`, whose own replacement is not followed. The last call holds.
    static void RegisterReplacementTemplate(const HqxGUID& old, const HqxGUID& replacement);
    /// Marks the template as embedded, so that it also registers itself whenever it is loaded.
    void RegisterEmbeddedTemplate(YlmRef<KZxTemplate> embedded);

    /// Makes and registers a new one in the template segment; `Find` gives the one that exists.
    YlmRef<KZxTemplate> MakeBuiltinTemplate(const HqxGUID& guid) override;
    HqxGUID GetReplacementTemplate(const HqxGUID& guid) const override;
};

/// Lets a static object register a replacement. The replacement outlasts it.
class KZxTemplateMgrHelper {
public:
    KZxTemplateMgrHelper(const HqxGUID& old, const HqxGUID& replacement) {
        KZxTemplateMgr::RegisterReplacementTemplate(old, replacement);
    }
};
