/*
 * Makes builtin templates by GUID and keeps the table of replaced GUIDs. A KZxTemplateFactory adds
 * itself to the default manager when it is constructed. Managers form a chain from newest to
 * oldest, and each holds a chain of factories in the same order, so the latest registration for a
 * GUID wins. KZxTemplateMgr flags what a factory produces and registers it with the framework. The
 * destructor of KZxTemplateServices frees the managers and the table.
 */
#include <vexadil/templates/TemplateFactory.h>

#include <Main/Templates/TemplateServices.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Hqx/HashedMap.h>
#include <Ylm/Segment.h>

#include <new>

namespace {

using Replacements = HqxHashedMap<HqxGUID, HqxGUID>;

// Plain pointers, filled on first use: a host's static objects may come before the library's own, and go after them.
constinit KZxTemplateFactoryMgr* newestManager = nullptr;
// This manager is also in the chain that starts at newestManager and is freed through that chain.
constinit KZxTemplateFactoryMgr* defaultManager = nullptr;
constinit Replacements* replacements = nullptr;

} // namespace

// Factories

KZxTemplateFactoryBase::~KZxTemplateFactoryBase() {
    // Null if the factory was never added or if its manager was destroyed first, so either may go
    // before the other.
    if (m_manager)
        m_manager->RemoveFactory(*this);
}

KZxTemplateFactory::KZxTemplateFactory(const HqxGUID& guid, const std::wstring& name, Producer producer,
                                       std::uint32_t category)
    : KZxTemplateFactoryBase(guid, category), m_name(name), m_producer(producer) {
    // The constructor receives the old newestManager before the assignment replaces it, which
    // links the managers that a host created earlier behind this one.
    if (!defaultManager)
        defaultManager = newestManager = new KZxTemplateFactoryMgr(HqxGUID(HqxGUID::kUnique), newestManager);
    defaultManager->AddFactory(this);
}

KZxTemplateFactory::KZxTemplateFactory(const HqxGUID& guid, std::uint32_t /*nameMessageId*/, Producer producer,
                                       std::uint32_t category)
    : KZxTemplateFactory(guid, std::wstring(), producer, category) {}

YlmRef<KZxTemplate> KZxTemplateFactory::ProduceTemplate(YlmSegment* segment) {
    return m_producer ? m_producer(segment) : nullptr;
}

KZxTemplateFactoryBase* KZxTemplateFactory::GetDefaultFactoryChain() {
    return defaultManager ? defaultManager->m_head : nullptr;
}

// Factory managers

KZxTemplateFactoryMgr* KZxTemplateFactoryMgr::CreateFactoryManager(const HqxGUID& guid) {
    // No two managers in the chain share a GUID. Null means either a duplicate or a failed
    // allocation.
    for (const KZxTemplateFactoryMgr* manager = newestManager; manager; manager = manager->m_older) {
        if (manager->m_guid == guid)
            return nullptr;
    }
    auto* manager = new (std::nothrow) KZxTemplateFactoryMgr(guid, newestManager);
    if (manager)
        newestManager = manager;
    return manager;
}

KZxTemplateFactoryMgr::~KZxTemplateFactoryMgr() {
    // RemoveFactory moves m_head to the next older factory, so the loop ends. The factories are
    // detached, not deleted.
    while (m_head)
        RemoveFactory(*m_head);
}

void KZxTemplateFactoryMgr::AddFactory(KZxTemplateFactoryBase* factory) {
    // The links live in the factory itself, so it can be in one chain at a time; adding it again
    // has no effect.
    if (!factory || factory->m_manager)
        return;
    factory->m_manager = this;
    factory->m_older = m_head;
    if (m_head)
        m_head->m_newer = factory;
    m_head = factory;
}

// A factory without a newer neighbour is the head, so m_head moves instead. Removing B from the
// chain C, B, A links C and A to each other; removing C makes B the head with no newer neighbour.
void KZxTemplateFactoryMgr::RemoveFactory(KZxTemplateFactoryBase& factory) {
    (factory.m_newer ? factory.m_newer->m_older : m_head) = factory.m_older;
    if (factory.m_older)
        factory.m_older->m_newer = factory.m_newer;
    // Lets the factory be added again, and keeps its destructor from removing it twice.
    factory.m_manager = nullptr;
    factory.m_older = factory.m_newer = nullptr;
}

YlmRef<KZxTemplate> KZxTemplateFactoryMgr::MakeBuiltinTemplate(const HqxGUID& guid, YlmSegment* segment) {
    for (const KZxTemplateFactoryMgr* manager = newestManager; manager; manager = manager->m_older) {
        for (KZxTemplateFactoryBase* factory = manager->m_head; factory; factory = factory->m_older) {
            if (factory->GetGuid() != guid)
                continue;
            YlmRef<KZxTemplate> product = factory->ProduceTemplate(segment);
            if (product.HasTarget())
                product->SetCategory(factory->GetCategory());
            // The first factory with the GUID ends the search even if it produced nothing; older
            // ones are not tried.
            return product;
        }
    }
    return {};
}

// The template manager

KZxTemplateMgr* KZxTemplateMgr::Get() {
    // Null if the framework's manager is of another type.
    return dynamic_cast<KZxTemplateMgr*>(YlmTemplateMgr::Get());
}

void KZxTemplateMgr::RegisterReplacementTemplate(const HqxGUID& old, const HqxGUID& replacement) {
    if (!replacements)
        replacements = new Replacements;
    (*replacements)[old] = replacement;
}

HqxGUID KZxTemplateMgr::GetReplacementTemplate(const HqxGUID& guid) const {
    if (!replacements)
        return guid;
    // Replacements are followed for one step only: with A to B and B to C registered, A gives B.
    const auto entry = replacements->find(guid);
    return entry == replacements->end() ? guid : entry->second;
}

void KZxTemplateMgr::RegisterEmbeddedTemplate(YlmRef<KZxTemplate> embedded) {
    if (!embedded.HasTarget())
        return;
    // Set before Register, so that GetKind already answers kEmbedded during registration.
    embedded->SetFlag(KZxTemplate::kEmbedded);
    Register(embedded);
}

YlmRef<KZxTemplate> KZxTemplateMgr::MakeBuiltinTemplate(const HqxGUID& guid) {
    YlmRef<KZxTemplate> product = KZxTemplateFactoryMgr::MakeBuiltinTemplate(guid, Ylm::TemplateSegment());
    if (product.HasTarget()) {
        product->SetFlag(KZxTemplate::kBuiltin);
        Register(product);
    }
    return product;
}

// The information provider

const HqxGUID* KZxTemplateInfoProvider::GetGuid(const YlmRef<KZxTemplate>& target) const {
    return &target->GetGuid();
}

YlmTemplateInfoProvider::Kind KZxTemplateInfoProvider::GetKind(const YlmRef<KZxTemplate>& target) const {
    // The order matters if several flags are set: builtin wins over embedded, and embedded over
    // linked.
    if (target->IsBuiltin())
        return kBuiltin;
    if (target->IsEmbedded())
        return kEmbedded;
    return target->IsLinked() ? kLinked : kOther;
}

YlmTemplateInfo* KZxTemplateInfoProvider::GetInfo(const YlmRef<KZxTemplate>& target) const {
    return target->GetInfo();
}

void KZxTemplateInfoProvider::SetInfo(const YlmRef<KZxTemplate>& target, YlmTemplateInfo* info) const {
    target->SetInfo(info);
}

void KZxTemplateInfoProvider::Delete(const YlmRef<KZxTemplate>& target) const {
    Ylm::Delete(target);
}

bool KZxTemplateInfoProvider::IsTemplate(const YlmVMeta& object) const {
    return Ylm::Cast<KZxTemplate>(&object) != nullptr;
}

// Only a node that lies in a fragment has a container; anything else gives null.
YlmRefBase KZxTemplateInfoProvider::ContainerOfUser(YlmVMeta& user) const {
    const auto* node = Ylm::Cast<KZxNode>(&user);
    const YlmRef<KZxFragment> fragment = node ? node->GetFragment() : nullptr;
    return fragment.HasTarget() ? fragment->GetContainer().GetTarget() : nullptr;
}

// Start-up and shut-down

KZxTemplateServices::KZxTemplateServices() {
    new KZxTemplateMgr;
    new KZxTemplateInfoProvider;
}

KZxTemplateServices::~KZxTemplateServices() {
    delete std::exchange(replacements, nullptr);
    // Cleared first, because the loop below deletes this manager along with the others. Each
    // manager detaches its factories as it goes, so a factory destroyed later does not reach back
    // to it.
    defaultManager = nullptr;
    while (newestManager)
        delete std::exchange(newestManager, newestManager->m_older);
}
