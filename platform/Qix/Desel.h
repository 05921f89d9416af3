#pragma once

#include <Ylm/Interface.h>

#include <string>
#include <vector>

constexpr HqxGUID HqxGuidForQixDesel() {
    return HqxGUID("8D41C6E2-3B7A-4F05-A9D8-62E1F07B5C34");
}

/// Says which member of its family a document is.
class VEXADIL_PLATFORM_API QixDesel {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixDesel(); }
    virtual ~QixDesel() = default;

    /// The headings of the columns that tell members apart, and this member's texts in them. False on failure.
    virtual bool GetKeyColumns(std::vector<std::wstring>& columns) = 0;
    virtual bool GetKeyValues(std::vector<std::wstring>& values) = 0;
};
