#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

class KZxFragment;

/// While it lives, it may change a root fragment's counter before each node id is drawn. A copy intercepts nothing.
class VEXADIL_API KZxFragmentNextNodeIdInterceptor {
public:
    KZxFragmentNextNodeIdInterceptor(const KZxFragmentNextNodeIdInterceptor& other) : m_fragment(other.m_fragment) {}
    /// An interceptor stays with the fragment for which it was constructed.
    KZxFragmentNextNodeIdInterceptor& operator=(const KZxFragmentNextNodeIdInterceptor&) { return *this; }
    virtual ~KZxFragmentNextNodeIdInterceptor();

    /// Runs the fragment's interceptors in their order of construction.
    static void GetFragmentsNextNodeId(const YlmRef<KZxFragment>& fragment, std::uint32_t& next);

protected:
    explicit KZxFragmentNextNodeIdInterceptor(YlmRef<KZxFragment> fragment);

    virtual void GetNextNodeId(std::uint32_t& next) = 0;

private:
    YlmRef<KZxFragment> m_fragment;
};

/// Keeps one id from being handed out.
class VEXADIL_API KZxFragmentSkipNodeIdInterceptor : public KZxFragmentNextNodeIdInterceptor {
public:
    KZxFragmentSkipNodeIdInterceptor(YlmRef<KZxFragment> fragment, std::uint32_t skippedId)
        : KZxFragmentNextNodeIdInterceptor(std::move(fragment)), m_skippedId(skippedId) {}

protected:
    void GetNextNodeId(std::uint32_t& next) override;

private:
    std::uint32_t m_skippedId = 0;
};
