#pragma once

#include <Os/Export.h>

/// Tells a host's undo recorder which changes need no record because they only touch derived data.
class VEXADIL_PLATFORM_API YlmTxnMgr {
public:
    /// The calls nest.
    static void TrustMe();
    static void StopTrustingMe();
    static bool IsTrusting();

    /// Brackets a scope with the two calls.
    struct TrustScope {
        TrustScope() { TrustMe(); }
        ~TrustScope() { StopTrustingMe(); }
        TrustScope(const TrustScope&) = delete;
        TrustScope& operator=(const TrustScope&) = delete;
    };
};

/// While one lives, a host that polices access to objects must let the caller through. This platform polices nothing
/// itself.
class VEXADIL_PLATFORM_API YlmPreventAccessChecks {
public:
    YlmPreventAccessChecks();
    ~YlmPreventAccessChecks();
    YlmPreventAccessChecks(const YlmPreventAccessChecks&) = delete;
    YlmPreventAccessChecks& operator=(const YlmPreventAccessChecks&) = delete;

    static bool IsActive();
};

/// The same for following references into a segment that is still loading.
using YlmAllowYlmRefAccess = YlmPreventAccessChecks;
