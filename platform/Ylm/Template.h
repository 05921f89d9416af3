#pragma once

#include <Ylm/Ref.h>

#include <map>

class KZxTemplate;

/// A reference to a template, counted against the container that uses it. A stream stores the template's GUID when the
/// template lies elsewhere. A copy refers to the same template and is not counted.
class VEXADIL_PLATFORM_API YlmTemplateRef : public YlmRef<KZxTemplate> {
public:
    YlmTemplateRef() = default;
    explicit YlmTemplateRef(const YlmRef<KZxTemplate>& target) : YlmRef(target) {}
    YlmTemplateRef(const YlmTemplateRef& other) : YlmRef(static_cast<const YlmRef&>(other)) {}
    YlmTemplateRef& operator=(const YlmTemplateRef& other);
    /// Gives back its count.
    ~YlmTemplateRef();

    /// Also of an unresolved template; nil for a null or deleted one.
    HqxGUID GetGuid() const;

private:
    friend class YlmTemplateRefHelper;

    YlmRefBase m_container;
    bool m_isCounted = false;
};

/// Null templates and containers are allowed throughout. A reference is counted once at most.
class VEXADIL_PLATFORM_API YlmTemplateRefHelper {
public:
    static void _AddRef(YlmTemplateRef& reference, const YlmRefBase& container);
    /// Gives back the count. The reference keeps its target.
    static void _Release(YlmTemplateRef& reference);
    static void _Assign(YlmTemplateRef& reference, const YlmRef<KZxTemplate>& target, const YlmRefBase& container);
    static void _NullReference(YlmTemplateRef& reference);

    static int UseCount(const YlmRefBase& target, const YlmRefBase& container);
};

/// What the template manager keeps of a registered template.
class YlmTemplateInfo {
public:
    explicit YlmTemplateInfo(const YlmRef<KZxTemplate>& target) : m_template(target) {}

    const YlmRef<KZxTemplate>& Template() const { return m_template; }

private:
    YlmRef<KZxTemplate> m_template;
};

/// Answers the framework's questions about templates. The instance constructed last serves.
class VEXADIL_PLATFORM_API YlmTemplateInfoProvider {
public:
    enum Kind : std::int32_t { kOther = 0, kBuiltin = 1, kEmbedded = 2, kLinked = 3 };

    YlmTemplateInfoProvider();
    virtual ~YlmTemplateInfoProvider();
    YlmTemplateInfoProvider(const YlmTemplateInfoProvider&) = delete;
    YlmTemplateInfoProvider& operator=(const YlmTemplateInfoProvider&) = delete;

    /// Null when there is none.
    static YlmTemplateInfoProvider* Get();

    virtual const HqxGUID* GetGuid(const YlmRef<KZxTemplate>& target) const = 0;
    virtual Kind GetKind(const YlmRef<KZxTemplate>& target) const = 0;
    virtual YlmTemplateInfo* GetInfo(const YlmRef<KZxTemplate>& target) const = 0;
    virtual void SetInfo(const YlmRef<KZxTemplate>& target, YlmTemplateInfo* info) const = 0;
    virtual void Delete(const YlmRef<KZxTemplate>& target) const = 0;

    /// For loading: whether a stored index really names a template, and whom to count the reference against.
    virtual bool IsTemplate(const YlmVMeta& object) const = 0;
    virtual YlmRefBase ContainerOfUser(YlmVMeta& user) const = 0;
};

/// Finds templates by GUID. The instance constructed last serves.
class VEXADIL_PLATFORM_API YlmTemplateMgr {
public:
    YlmTemplateMgr();
    virtual ~YlmTemplateMgr();
    YlmTemplateMgr(const YlmTemplateMgr&) = delete;
    YlmTemplateMgr& operator=(const YlmTemplateMgr&) = delete;

    /// Null when there is none.
    static YlmTemplateMgr* Get();
    /// As `Find`, but an unresolved reference that keeps the GUID in place of null.
    static YlmRefBase Resolve(const HqxGUID& guid);

    /// Gives the template its information record. It stays registered until it is deleted.
    void Register(const YlmRef<KZxTemplate>& target);
    /// After replacing the GUID: the template registered last under it, else a new built-in one, else null.
    YlmRef<KZxTemplate> Find(const HqxGUID& guid);

    virtual YlmRef<KZxTemplate> MakeBuiltinTemplate(const HqxGUID& guid) = 0;
    virtual HqxGUID GetReplacementTemplate(const HqxGUID& guid) const = 0;

private:
    std::multimap<HqxGUID, YlmTemplateInfo> m_templates;
    std::size_t m_sweepAt = 64; ///< The size at which deleted templates are next cleared out.
};
