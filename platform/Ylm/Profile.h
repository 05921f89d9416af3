#pragma once

class YlmVMeta;

/// Brackets the work done for an object, for a framework that profiles it. This one does not.
class DumpProfile {
public:
    explicit DumpProfile(const YlmVMeta* /*subject*/) {}
    DumpProfile(const DumpProfile&) = delete;
    DumpProfile& operator=(const DumpProfile&) = delete;
};
