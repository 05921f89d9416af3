#include <Ylm/Template.h>

#include <Os/Immortal.h>

#include <vector>

namespace {

/// By template and container.
using UseCounts = std::map<std::pair<YlmRefBase, YlmRefBase>, int>;

template <class Service>
std::vector<Service*>& Instances() {
    return Os::Immortal<std::vector<Service*>>();
}

template <class Service>
Service* Newest() {
    return Instances<Service>().empty() ? nullptr : Instances<Service>().back();
}

} // namespace

YlmTemplateRef& YlmTemplateRef::operator=(const YlmTemplateRef& other) {
    if (this != &other) {
        YlmTemplateRefHelper::_Release(*this);
        YlmRef::operator=(other);
    }
    return *this;
}

YlmTemplateRef::~YlmTemplateRef() {
    YlmTemplateRefHelper::_Release(*this);
}

HqxGUID YlmTemplateRef::GetGuid() const {
    if (IsTargetUnresolved())
        return AbsentGuid();
    const YlmTemplateInfoProvider* provider = YlmTemplateInfoProvider::Get();
    return provider && HasTarget() ? *provider->GetGuid(*this) : HqxGUID();
}

void YlmTemplateRefHelper::_AddRef(YlmTemplateRef& reference, const YlmRefBase& container) {
    _Release(reference);
    if (reference.IsNull())
        return;
    ++Os::Immortal<UseCounts>()[{reference, container}];
    reference.m_container = container;
    reference.m_isCounted = true;
}

void YlmTemplateRefHelper::_Release(YlmTemplateRef& reference) {
    if (!std::exchange(reference.m_isCounted, false))
        return;
    UseCounts& counts = Os::Immortal<UseCounts>();
    const auto count = counts.find({reference, reference.m_container});
    if (count != counts.end() && --count->second == 0)
        counts.erase(count);
}

void YlmTemplateRefHelper::_Assign(YlmTemplateRef& reference, const YlmRef<KZxTemplate>& target,
                                   const YlmRefBase& container) {
    reference = YlmTemplateRef(target);
    _AddRef(reference, container);
}

void YlmTemplateRefHelper::_NullReference(YlmTemplateRef& reference) {
    reference = YlmTemplateRef();
}

int YlmTemplateRefHelper::UseCount(const YlmRefBase& target, const YlmRefBase& container) {
    const UseCounts& counts = Os::Immortal<UseCounts>();
    const auto count = counts.find({target, container});
    return count == counts.end() ? 0 : count->second;
}

YlmTemplateInfoProvider::YlmTemplateInfoProvider() {
    Instances<YlmTemplateInfoProvider>().push_back(this);
}

YlmTemplateInfoProvider::~YlmTemplateInfoProvider() {
    std::erase(Instances<YlmTemplateInfoProvider>(), this);
}

YlmTemplateInfoProvider* YlmTemplateInfoProvider::Get() {
    return Newest<YlmTemplateInfoProvider>();
}

YlmTemplateMgr::YlmTemplateMgr() {
    Instances<YlmTemplateMgr>().push_back(this);
}

YlmTemplateMgr::~YlmTemplateMgr() {
    std::erase(Instances<YlmTemplateMgr>(), this);
}

YlmTemplateMgr* YlmTemplateMgr::Get() {
    return Newest<YlmTemplateMgr>();
}

YlmRefBase YlmTemplateMgr::Resolve(const HqxGUID& guid) {
    const YlmRefBase found = Get() ? Get()->Find(guid) : nullptr;
    return found.HasTarget() ? found : YlmRefBase::MakeAbsent(YlmTargetState::kUnresolved, guid);
}

void YlmTemplateMgr::Register(const YlmRef<KZxTemplate>& target) {
    const YlmTemplateInfoProvider* provider = YlmTemplateInfoProvider::Get();
    if (!provider || !target.HasTarget())
        return;
    if (m_templates.size() >= m_sweepAt) {
        std::erase_if(m_templates, [](const auto& entry) { return !entry.second.Template().HasTarget(); });
        m_sweepAt = std::max(m_sweepAt, 2 * m_templates.size());
    }
    provider->SetInfo(target, &m_templates.emplace(*provider->GetGuid(target), target)->second);
}

YlmRef<KZxTemplate> YlmTemplateMgr::Find(const HqxGUID& guid) {
    const HqxGUID wanted = GetReplacementTemplate(guid);
    for (auto [oldest, entry] = m_templates.equal_range(wanted); entry != oldest;) {
        if (const YlmRef<KZxTemplate>& target = (--entry)->second.Template(); target.HasTarget())
            return target;
    }
    return MakeBuiltinTemplate(wanted);
}
