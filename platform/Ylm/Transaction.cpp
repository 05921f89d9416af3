#include <Ylm/Transaction.h>

namespace {

int trustDepth = 0;
int uncheckedDepth = 0;

} // namespace

void YlmTxnMgr::TrustMe() {
    ++trustDepth;
}

void YlmTxnMgr::StopTrustingMe() {
    --trustDepth;
}

bool YlmTxnMgr::IsTrusting() {
    return trustDepth > 0;
}

YlmPreventAccessChecks::YlmPreventAccessChecks() {
    ++uncheckedDepth;
}

YlmPreventAccessChecks::~YlmPreventAccessChecks() {
    --uncheckedDepth;
}

bool YlmPreventAccessChecks::IsActive() {
    return uncheckedDepth > 0;
}
