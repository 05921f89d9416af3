#pragma once

#include <utility>

/// Says whether an object must delete the parts that it refers to. A copy shares them without owning them, and a move
/// hands them over. What an assignment displaces is left to its segment.
class KZxOwnership {
public:
    KZxOwnership() = default;
    KZxOwnership(const KZxOwnership&) : m_isOwner(false) {}
    KZxOwnership(KZxOwnership&& other) noexcept : m_isOwner(std::exchange(other.m_isOwner, false)) {}
    KZxOwnership& operator=(const KZxOwnership& other) {
        m_isOwner = m_isOwner && this == &other;
        return *this;
    }
    KZxOwnership& operator=(KZxOwnership&& other) noexcept {
        m_isOwner = std::exchange(other.m_isOwner, false);
        return *this;
    }

    bool IsOwner() const { return m_isOwner; }
    void Disown() { m_isOwner = false; }

private:
    bool m_isOwner = true;
};
