#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

#include <string>

class KZxDeselTable;
class YlmDatabase;

/// The base of the host's rules for naming the members of a family. The library only stores, copies and deletes one.
class VEXADIL_API KZxNamingScheme : public YlmVMeta {
    YLM_DECLARE_CLASS(KZxNamingScheme, YlmVMeta)

    KZxNamingScheme() = default;
    explicit KZxNamingScheme(const YlmStream*) {}

    virtual bool IsValidScheme() const { return false; }
    /// False, with both texts untouched, when the scheme has no names to give.
    virtual bool GetNewNames(YlmRef<KZxDeselTable> /*table*/, std::wstring& /*first*/, std::wstring& /*second*/,
                             YlmDatabase* /*database*/) const {
        return false;
    }
};
