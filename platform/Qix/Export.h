#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxScalar;

constexpr HqxGUID HqxGuidForQixExport() {
    return HqxGUID("6DFCD326-71C1-4186-A7D7-40BDFB60748E");
}

/// Publishes parameters and other nodes to the documents that use them. Process-wide.
class VEXADIL_PLATFORM_API QixExport {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixExport(); }
    virtual ~QixExport() = default;

    virtual void OnParameterChanged(const YlmRef<KZxScalar>& /*parameter*/) {}
    /// The parameter is in its destructor.
    virtual void OnParameterRemoved(const YlmRef<KZxScalar>& /*parameter*/, std::int32_t /*reason*/) {}

    /// Gets the exportable nodes of a document that was stored before nodes had an export status.
    virtual void MigrateExportStatus(const std::vector<YlmRef<YlmIDed>>& /*nodes*/) {}
    /// An exported parameter of an old document is exported anew unless either question is answered yes.
    virtual bool IsExported(const YlmRef<KZxScalar>& /*parameter*/) { return false; }
    virtual bool IsExportPending(const YlmRef<KZxScalar>& /*parameter*/) { return false; }
    virtual void SetExported(const YlmRef<KZxScalar>& /*parameter*/, bool /*isExported*/) {}
};
