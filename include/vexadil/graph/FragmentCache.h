#pragma once

#include <vexadil/Export.h>
#include <vexadil/object/Collections.h>

#include <Ylm/Notifier.h>

#include <memory>
#include <vector>

class KZxFragment;

/// Asks which nodes of a fragment match. A recursive query covers the sub-fragments too.
class VEXADIL_API KZxFragmentQuery {
public:
    explicit KZxFragmentQuery(bool recursive) : m_isRecursive(recursive) {}
    virtual ~KZxFragmentQuery() = default;

    bool IsRecursive() const { return m_isRecursive; }

    /// A copy for the caller to delete. The answer to a query that gives null is never cached.
    virtual KZxFragmentQuery* CloneInSegment(YlmSegment* /*segment*/) const { return nullptr; }
    /// A void query asks nothing.
    virtual bool IsVoid() const { return true; }
    virtual void MakeVoid() {}
    virtual bool Matches(YlmRef<KZxNode> node) const = 0;
    /// Appends the matching nodes. False when the fragment is gone.
    virtual bool SearchFragment(YlmRef<KZxFragment> fragment, KZxNodes& out) const;
    virtual bool IsEqual(const KZxFragmentQuery& other) const { return m_isRecursive == other.m_isRecursive; }
    /// Whether this query's answer can be filtered out of the other's.
    virtual bool IsSubsetOf(const KZxFragmentQuery& other) const { return !m_isRecursive && other.m_isRecursive; }

private:
    bool m_isRecursive = false;
};

/// Asks for the nodes of a class and of the classes derived from it.
class VEXADIL_API KZxFragmentQueryByType : public KZxFragmentQuery {
public:
    KZxFragmentQueryByType(YlmMetaType* type, bool recursive) : KZxFragmentQuery(recursive), m_type(type) {}

    KZxFragmentQuery* CloneInSegment(YlmSegment* segment) const override;
    bool IsVoid() const override;
    void MakeVoid() override;
    bool Matches(YlmRef<KZxNode> node) const override;
    bool IsEqual(const KZxFragmentQuery& other) const override;
    bool IsSubsetOf(const KZxFragmentQuery& other) const override;

private:
    YlmMetaType* m_type = nullptr;
};

/// Remembers the answers to a few queries until a node enters or leaves the fragment. It learns of that through the
/// fragment's container, and so not of changes in sub-fragments.
class VEXADIL_API KZxFragmentCache : public YlmObjectObserver {
public:
    KZxFragmentCache(YlmRef<KZxFragment> fragment, int slots);

    /// The cached answer to an equal query replaces the contents of `out`; any other answer is appended.
    virtual bool SearchFragment(const KZxFragmentQuery& query, KZxNodes& out);
    virtual bool InvalidateCaches();
    /// Forgets the answers to the queries that the node matches.
    virtual bool InvalidateCaches(YlmRef<KZxNode> node);

    /// False when the cache has that many slots already.
    bool ExpandTo(int slots);
    /// A cache never shrinks.
    bool ContractTo(int /*slots*/) { return false; }
    YlmRef<KZxFragment> GetFragment() const { return m_fragment; }

protected:
    void DeclareInterests();
    void OnEvent(const YlmEvent* event) override;

    /// The slot for a new answer: the first free one, else round robin. -1 when there are no slots.
    virtual int CacheReplacementPolicy(const KZxFragmentQuery& query) const;
    /// Only an answer smaller than a fifth of the fragment is worth keeping.
    virtual bool WorthyResult(const KZxNodes& result);
    /// These two answer false for an index out of range.
    virtual bool OverwriteCache(int index, const KZxFragmentQuery& query, KZxNodes& result);
    virtual bool InvalidateCache(int index);

private:
    struct VEXADIL_API Slot {
        Slot() = default;
        Slot(const Slot& other) { *this = other; }
        Slot(Slot&&) noexcept = default;
        Slot& operator=(const Slot& other);

        bool IsFree() const { return !query || query->IsVoid(); }

        KZxNodes result;
        std::unique_ptr<KZxFragmentQuery> query;
    };

    int SlotCount() const { return static_cast<int>(m_slots.size()); }
    bool AnswerFromSlots(const KZxFragmentQuery& query, KZxNodes& out) const;

    YlmRef<KZxFragment> m_fragment;
    std::vector<Slot> m_slots;
    std::int32_t m_lastWritten = -1;
};
