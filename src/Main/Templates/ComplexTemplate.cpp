#include <vexadil/templates/ComplexTemplate.h>

#include <Main/Startup/ClassDefinition.h>
#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/graph/StopNode.h>

#include <Hqx/ScopedValue.h>
#include <Ojx/NameTable.h>
#include <Ylm/Segment.h>

#include <algorithm>

KZX_DEFINE_CLASS(KZxComplexTemplate, "90874D80-D1F8-11D0-BCCA-080009DC6306", 2, kYlmConcreteClass);

namespace {

/// A template whose fragment is already computing was instanced inside its own fragment, directly or through other
/// templates. Computing it again would never end.
constexpr HqxError kComputedInsideItself(kKZxEndlessCompute, "Main\\ComplexTemplate", 22);

/// How many such computes were refused. A compute that sees the count grow was part of the cycle, or held it, and
/// fails too, so that the failure shows outside however deep the cycle closed. The host calls from one thread.
constinit std::uint64_t refusedComputes = 0;

HqxResult ComputeUpToStopNode(KZxFragment& fragment, KZxComputeContext& context) {
    return fragment.ComputeAll(&context, KZxBrowserUtil::GetStopNode(&fragment));
}

/// The fragment serves every instance, so it must not stay ill on account of one.
HqxResult ComputeForInstance(KZxFragment& fragment, KZxComputeContext& context) {
    context.IncrementNestingLevel();
    const HqxScopeExit leave([&] {
        context.DecrementNestingLevel();
        for (const YlmRef<KZxNode>& node : KZxNodes(fragment.GetNodes())) {
            if (node.HasTarget() && !node->IsHealthy())
                node->SetHealthy();
        }
    });
    return ComputeUpToStopNode(fragment, context);
}

} // namespace

KZxComplexTemplate::KZxComplexTemplate(const HqxGUID& guid, const std::wstring& name, YlmRef<KZxFragment> fragment,
                                       std::uint32_t kind)
    : KZxTemplate(guid, name, kind), m_fragment(std::move(fragment)) {
    if (!m_fragment.HasTarget())
        m_fragment = Ylm::New<KZxFragment>(Ylm::SegmentOf(this));
    m_fragment->ClearComputeFlags();
    m_fragment->SetContainer(this);
}

KZxComplexTemplate::KZxComplexTemplate(const HqxGUID& guid, std::uint32_t nameMessageId, YlmRef<KZxFragment> fragment,
                                       std::uint32_t kind)
    : KZxComplexTemplate(guid, Hqx::LoadHqxMessage(nameMessageId), std::move(fragment), kind) {}

KZxComplexTemplate::KZxComplexTemplate(KZxComplexTemplate&& other) : KZxTemplate(std::move(other)) {
    TakePartsOf(other);
}

KZxComplexTemplate& KZxComplexTemplate::operator=(KZxComplexTemplate&& other) {
    if (this != &other) {
        KZxTemplate::operator=(std::move(other));
        TakePartsOf(other);
    }
    return *this;
}

void KZxComplexTemplate::TakePartsOf(KZxComplexTemplate& other) {
    m_fragment = std::move(other.m_fragment);
    m_nameTable = std::move(other.m_nameTable);
    m_ownership = std::move(other.m_ownership);
    if (m_fragment.HasTarget() && m_fragment->GetContainer().GetTarget() == &other)
        m_fragment->SetContainer(this);
}

KZxComplexTemplate::~KZxComplexTemplate() {
    if (!m_ownership.IsOwner())
        return;
    for (const YlmRef<KZxTemplateArg>& argument : m_args)
        Ylm::Delete(argument);
    Ylm::Delete(m_fragment);
    Ylm::Delete(m_nameTable);
}

HqxResult KZxComplexTemplate::RemoveArg(YlmRef<KZxTemplateArg> argument) {
    if (const auto entry = std::ranges::find(m_args, argument); entry != m_args.end())
        m_args.erase(entry);
    return {};
}

void KZxComplexTemplate::SetNameTable(YlmRef<OjxNameTable> table) {
    if (!m_nameTable.HasTarget())
        m_nameTable = std::move(table);
}

HqxResult KZxComplexTemplate::Compute(KZxComputeContext* context, const KZxStates& actuals) {
    KZxFragment* fragment = m_fragment.GetTarget();
    if (!fragment)
        return HqxResultCode(kKZxNothingToCompute);
    const auto* thisPointer = context->GetAttribute<KZxComputeContextThisPtrAttribute>();
    const YlmRef<KZxInstance> instance = thisPointer ? thisPointer->GetThisPtr() : nullptr;
    // Binding in would also overwrite the arguments of the compute that is under way.
    if (fragment->IsComputing()) {
        ++refusedComputes;
        if (instance.HasTarget())
            instance->SetComatose();
        return kComputedInsideItself;
    }
    const std::uint64_t refusedBefore = refusedComputes;

    const auto forgetActuals = [this] {
        ClearFormalValues();
        if (NeedClearComplexTemplateStateValues())
            ClearComplexTemplateStateValues();
    };

    HqxResult result;
    try {
        BindIn(actuals);
        result = instance.IsNull() ? ComputeUpToStopNode(*fragment, *context) : ComputeForInstance(*fragment, *context);
        if (!result.IsError() && refusedComputes != refusedBefore)
            result = kComputedInsideItself;
        fragment->ClearComputeFlags();
        if (!result.IsError())
            BindOut(actuals);
        else if (instance.HasTarget())
            instance->SetComatose();
    } catch (...) {
        // Otherwise the next caller would find this one's values in every argument that it leaves out.
        fragment->ClearComputeFlags();
        forgetActuals();
        throw;
    }
    forgetActuals();
    return result;
}

void KZxComplexTemplate::PrepareForMultiStageCompute(KZxComputeContext*, const KZxNodeSet& source, KZxNodeSet& passSet,
                                                     KZxNodeSet&, bool) {
    passSet = source;
}

// Its instances go by the name of a plain object.
std::wstring KZxComplexTemplate::GetInstanceName() {
    return KZxObject::GetTypeName();
}

void KZxComplexTemplate::ClearComplexTemplateStateValues() {
    if (m_fragment.HasTarget())
        m_fragment->ClearComplexTemplateStateValues();
}

void KZxComplexTemplate::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxTemplate::Dump_Children(type, label, children);
    if (type != kDefaultChildren)
        return;
    if (m_fragment.HasTarget())
        children.push_back(m_fragment.GetTarget());
    if (m_nameTable.HasTarget() && !m_nameTable->Entries().empty()) {
        auto* folder = new YlmTempDumpObj(L"[NameTable]");
        children.push_back(folder);
        for (const YlmRef<YlmIDed>& entry : m_nameTable->Entries())
            folder->AddChild(entry.GetTarget());
    }
}
