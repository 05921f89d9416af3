#pragma once

#include <cstdint>
#include <vector>

/// Names one node within its fragment.
class OjxFeatureIdentifier {
public:
    OjxFeatureIdentifier(std::uint32_t nodeId) : m_nodeId(nodeId) {}

    std::uint32_t NodeId() const { return m_nodeId; }
    bool operator==(const OjxFeatureIdentifier&) const = default;

private:
    std::uint32_t m_nodeId = 0;
};

/// Names a node through the nodes whose nested fragments lead to it, outermost first.
class OjxFeatureTag : public std::vector<OjxFeatureIdentifier> {
public:
    using vector::vector;
};
