#pragma once

#include <Hqx/Guid.h>

#include <string>

/// How a template wants its instances to appear in the browser.
class KZxBrowserRep {
public:
    KZxBrowserRep(const HqxGUID& representationGuid, std::wstring label)
        : m_representationGuid(representationGuid), m_label(std::move(label)) {}

    const HqxGUID& GetRepresentationGUID() const { return m_representationGuid; }
    const std::wstring& GetLabelString() const { return m_label; }

private:
    HqxGUID m_representationGuid;
    std::wstring m_label;
};
