#pragma once

#include <Ylm/Interface.h>

#include <memory>
#include <string>
#include <vector>

constexpr HqxGUID HqxGuidForQixDocumentData() {
    return HqxGUID("F2A6097D-C418-4B3E-85F1-0D9B7E34A6C2");
}

/// The host's view of a factory's table.
class VEXADIL_PLATFORM_API QixFactoryTable {
public:
    virtual ~QixFactoryTable() = default;

    /// The index of the row that has those values in those columns; negative when there is none.
    virtual std::int32_t FindRow(const std::vector<std::wstring>& columns, const std::vector<std::wstring>& values) = 0;
    virtual std::wstring GetRowKey(std::int32_t index) = 0;
};

/// Opens the data of a document.
class VEXADIL_PLATFORM_API QixDocumentData {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixDocumentData(); }
    virtual ~QixDocumentData() = default;

    /// Null when the document has none.
    virtual std::unique_ptr<QixFactoryTable> OpenFactoryTable() = 0;
};
