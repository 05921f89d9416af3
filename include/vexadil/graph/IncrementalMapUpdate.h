#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

class KZxFragment;
class KZxNode;

/// While one lives, a root fragment's dependency maps are mended from the nodes that were added or changed instead of
/// being rebuilt. The preference "IncrementalMapUpdate" can switch this on or off for the whole process.
class VEXADIL_API KZxFragmentIncrementalMapUpdate {
public:
    enum Mode : int { kInScopes = 0, kAlways = 1, kNever = 2 };

    /// Has no effect on a sub-fragment, nor on a root whose maps are already out of date.
    explicit KZxFragmentIncrementalMapUpdate(YlmRef<KZxFragment> fragment);
    ~KZxFragmentIncrementalMapUpdate();
    KZxFragmentIncrementalMapUpdate(const KZxFragmentIncrementalMapUpdate&) = delete;
    KZxFragmentIncrementalMapUpdate& operator=(const KZxFragmentIncrementalMapUpdate&) = delete;

    /// Ends one level of a root's scopes early.
    static void DisableIncrementalUpdate(YlmRef<KZxFragment> fragment);
    /// Answers for the fragment's root. The first call reads the preference.
    static bool IsActive(const YlmRef<KZxFragment>& fragment);
    static int GetModeFromRegistry();

    /// These queue a node of an active root. A change in a sub-fragment makes the next update a full one instead.
    /// An appended node only gained edges; a changed one may also have lost some.
    static void AddedNode(const YlmRef<KZxFragment>& fragment, const YlmRef<KZxNode>& node);
    static void AppendedNode(const YlmRef<KZxFragment>& fragment, const YlmRef<KZxNode>& node);
    static void ChangedNode(const YlmRef<KZxFragment>& fragment, const YlmRef<KZxNode>& node);
    static void ClearQueues(const YlmRef<KZxFragment>& fragment);

private:
    static bool MayQueue(const YlmRef<KZxFragment>& fragment);

    YlmRef<KZxFragment> m_root; ///< Null when the scope has no effect.
};
