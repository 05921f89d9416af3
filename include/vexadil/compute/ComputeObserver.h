#pragma once

#include <vexadil/Export.h>

#include <cstdint>
#include <vector>

class KZxComputeContext;

/// Hears of every compute in the process while it lives. None may be created or destroyed during a notification.
class VEXADIL_API KZxComputeObserver {
public:
    /// The data of the node events is the `KZxNode*`, or null if the node was deleted meanwhile. The others have none.
    enum Event : unsigned int { kComputeStarted = 0, kComputeEnded = 1, kNodeStarted = 2, kNodeEnded = 3 };

    KZxComputeObserver();
    virtual ~KZxComputeObserver();
    KZxComputeObserver(const KZxComputeObserver&) = delete;
    KZxComputeObserver& operator=(const KZxComputeObserver&) = delete;

    virtual void OnComputeEvent(unsigned int event, void* data) = 0;

private:
    friend class KZxComputePass;
    friend class KZxFragment;

    static void NotifyComputeObservers(unsigned int event, void* data);
};

/// Marks that the host keeps while it computes client features. The library does not read them.
class VEXADIL_API KZxIsClientFeatureCompute {
public:
    /// The calls nest.
    static void SetCFCompute(bool isComputing);
    static bool IsCFCompute() { return m_nCFComputeCounter != 0; }

    /// A null context is ignored.
    static void PushCFComputeContext(KZxComputeContext* context);
    static void PopCFComputeContext();
    /// Null when the stack is empty.
    static KZxComputeContext* GetCFComputeContext();

    static std::uint32_t m_nCFComputeCounter;
    static std::vector<KZxComputeContext*> m_vecCFComputeContext;
};
