#pragma once

#include <Ylm/Clone.h>

/// For cloning whole fragments. With the keep flag, cloned nodes keep their ids and do not join their fragment anew.
class VEXADIL_PLATFORM_API OjxCloneContext : public YlmCloneContext {
public:
    explicit OjxCloneContext(bool keepsIds) : m_keepsIds(keepsIds) {}

    bool KeepsIds() const { return m_keepsIds; }

private:
    bool m_keepsIds = false;
};

/// For cloning parameters into another fragment. With the keep flag they join it under the ids of their sources.
class VEXADIL_PLATFORM_API KZxSheetMetalParameterCloneContext : public YlmCloneContext {
public:
    explicit KZxSheetMetalParameterCloneContext(bool keepsIds) : m_keepsIds(keepsIds) {}

    bool KeepsIds() const { return m_keepsIds; }

private:
    bool m_keepsIds = false;
};
