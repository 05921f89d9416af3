/*
 * Queues the nodes added, appended or changed in a root fragment while a scope is open on that
 * root. The constructor opens or deepens a scope, the destructor closes one level, and the last
 * close discards what is still queued. Scopes and queues sit in one process-wide object. A mode
 * from the registry can also switch queuing on or off regardless of scopes.
 */
#include <vexadil/graph/IncrementalMapUpdate.h>

#include <Main/Compute/EngineState.h>
#include <Main/Startup/ProcessWide.h>
#include <vexadil/graph/Fragment.h>

#include <Hqx/Preferences.h>
#include <Hqx/Util.h>

#include <algorithm>

namespace {

using Scope = KZxMapUpdateQueues::Scope;

KZxMapUpdateQueues& Queues() {
    return KZxProcessWide<KZxMapUpdateQueues>::Get();
}

bool IsLiveRoot(const YlmRef<KZxFragment>& fragment) {
    return fragment.HasTarget() && fragment->GetParentFragment().IsNull();
}

void CloseScope(const YlmRef<KZxFragment>& root) {
    std::vector<Scope>& scopes = Queues().scopes;
    const auto scope = std::ranges::find(scopes, root, &Scope::root);
    if (scope != scopes.end() && --scope->depth < 1) {
        scopes.erase(scope);
        KZxFragmentIncrementalMapUpdate::ClearQueues(root);
    }
}

} // namespace

KZxFragmentIncrementalMapUpdate::KZxFragmentIncrementalMapUpdate(YlmRef<KZxFragment> fragment) {
    // Returning here leaves m_root null, which tells the destructor that there is no scope to
    // close.
    if (!IsLiveRoot(fragment) || fragment->IsFlagOn(KZxFragment::kChangeFlags))
        return;
    m_root = std::move(fragment);
    if (!IsActive(m_root)) {
        Queues().scopes.push_back({m_root});
        return;
    }
    // The comparison adds 1 to the scope of this root and 0 to others. With kAlways no scope is
    // ever pushed, and the loop then has nothing to change.
    for (Scope& scope : Queues().scopes)
        scope.depth += scope.root == m_root;
}

KZxFragmentIncrementalMapUpdate::~KZxFragmentIncrementalMapUpdate() {
    if (m_root.IsNotNull())
        CloseScope(m_root);
}

// Takes away one level, as a destructor does. Once that has removed the scope, the destructors
// still to come find no entry and do nothing.
void KZxFragmentIncrementalMapUpdate::DisableIncrementalUpdate(YlmRef<KZxFragment> fragment) {
    if (IsLiveRoot(fragment))
        CloseScope(fragment);
}

int KZxFragmentIncrementalMapUpdate::GetModeFromRegistry() {
    const HqxLocaleEnglishSwitch english;
    const HqxPrefKey key = HqxPref_Reg::OpenKey(HqxUtil::GetSystemKey(), HqxUtil::GetSystemPreferencesKeyString());
    std::uint8_t mode = kInScopes;
    HqxPref_Reg::Read(key, L"IncrementalMapUpdate", mode);
    // A stored value above kNever counts as kInScopes, the same as the default.
    return mode > kNever ? int{kInScopes} : int{mode};
}

bool KZxFragmentIncrementalMapUpdate::IsActive(const YlmRef<KZxFragment>& fragment) {
    // Read at the first call and kept for the process, so a later change of the preference has no
    // effect until a restart.
    static const int mode = GetModeFromRegistry();
    if (!fragment.HasTarget())
        return false;
    if (mode != kInScopes)
        return mode == kAlways;
    const std::vector<Scope>& scopes = Queues().scopes;
    return !scopes.empty() && std::ranges::find(scopes, fragment->GetRootFragment(), &Scope::root) != scopes.end();
}

bool KZxFragmentIncrementalMapUpdate::MayQueue(const YlmRef<KZxFragment>& fragment) {
    if (!IsActive(fragment))
        return false;
    // A change in a nested fragment is not queued; it marks the root for a full map pass instead.
    if (!fragment->IsRoot())
        fragment->GetRootFragment()->m_needsFullMapPass = true;
    return fragment->IsRoot();
}

void KZxFragmentIncrementalMapUpdate::AddedNode(const YlmRef<KZxFragment>& fragment, const YlmRef<KZxNode>& node) {
    if (MayQueue(fragment))
        Queues().added.push_back({fragment, node});
}

void KZxFragmentIncrementalMapUpdate::AppendedNode(const YlmRef<KZxFragment>& fragment, const YlmRef<KZxNode>& node) {
    if (MayQueue(fragment))
        Queues().appended.push_back({fragment, node});
}

void KZxFragmentIncrementalMapUpdate::ChangedNode(const YlmRef<KZxFragment>& fragment, const YlmRef<KZxNode>& node) {
    if (MayQueue(fragment))
        Queues().changed.push_back({fragment, node});
}

void KZxFragmentIncrementalMapUpdate::ClearQueues(const YlmRef<KZxFragment>& fragment) {
    // Nobody else would ever take out the entries of a root that was deleted.
    const auto isSpent = [&](const auto& change) { return change.root == fragment || !change.root.HasTarget(); };
    for (auto* queue : {&Queues().added, &Queues().appended, &Queues().changed})
        std::erase_if(*queue, isSpent);
}
