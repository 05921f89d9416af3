#include <Main/Compute/GraphForm.h>
#include <vexadil/graph/Fragment.h>

#include <algorithm>
#include <limits>

namespace {

/// Wider spans cost more to clear than the hashing that they save.
constexpr std::size_t kSpanPerEntry = 4;
constexpr std::size_t kSpanSlack = 1024;
/// How many keys of the map, against the nodes that a pass starts from, make its arrays worth their pass.
constexpr std::size_t kKeysPerNode = 2;
constexpr std::size_t kKeysSlack = 1024;

} // namespace

bool KZxSerialIndex::Cover(std::uint64_t lowest, std::uint64_t highest, std::size_t count) {
    m_numbers.clear();
    if (lowest == 0 || highest < lowest || highest - lowest >= kSpanPerEntry * count + kSpanSlack ||
        count >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    m_lowest = lowest;
    m_numbers.assign(highest - lowest + 1, kAbsent);
    return true;
}

const KZxGraphForm* KZxGraphForm::Of(const KZxDependencyMap& successors) {
    if (m_map != &successors || m_version != successors.Version()) {
        m_map = &successors;
        m_version = successors.Version();
        m_isUsable = Make(successors);
    }
    return m_isUsable ? this : nullptr;
}

bool KZxGraphForm::IsSmallBeside(const KZxDependencyMap& successors, std::size_t nodes) {
    return successors.GetMap().size() <= kKeysPerNode * nodes + kKeysSlack;
}

bool KZxGraphForm::IsWorthMaking(const KZxDependencyMap& successors, std::size_t starts) {
    if (IfCurrent(successors) || IsSmallBeside(successors, starts))
        return true;
    const bool isSecond = m_askedMap == &successors && m_askedVersion == successors.Version();
    m_askedMap = &successors;
    m_askedVersion = successors.Version();
    return isSecond;
}

bool KZxGraphForm::Make(const KZxDependencyMap& successors) {
    m_nodes.clear();
    m_ranges.clear();
    m_successors.clear();
    const KZxDependencyMap::KeyTable& keys = successors.GetMap();
    const std::vector<KZxDependencyMap::Bucket>& list = successors.GetList();

    // Each record is read once: the serials of the keys, then those of the values by list position.
    std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t highest = 0;
    std::vector<std::uint64_t> serials;
    serials.reserve(keys.size() + list.size());
    const auto widen = [&](const YlmRefBase& node) {
        serials.push_back(node.Serial());
        lowest = std::min(lowest, serials.back());
        highest = std::max(highest, serials.back());
    };
    for (const auto& [key, newest] : keys)
        widen(key);
    for (const KZxDependencyMap::Bucket& bucket : list)
        widen(bucket.pair.second);
    if (!m_index.Cover(lowest, highest, keys.size() + list.size()))
        return keys.empty();
    const std::uint64_t* const valueSerials = serials.data() + keys.size();

    m_nodes.reserve(keys.size());
    m_ranges.reserve(keys.size());
    m_successors.reserve(list.size());
    for (std::size_t entry = 0; entry < keys.size(); ++entry) {
        const auto& [key, newest] = keys.EntryAt(entry);
        const std::int32_t number = Number(key, serials[entry]);
        if (number == kAbsent)
            return false;
        const auto first = static_cast<std::int32_t>(m_successors.size());
        for (std::int32_t position = newest; position != KZxDependencyMap::kNone; position = list[position].next) {
            const std::int32_t successor = Number(list[position].pair.second, valueSerials[position]);
            if (successor == kAbsent)
                return false;
            m_successors.push_back(successor);
        }
        m_ranges[number] = {first, static_cast<std::int32_t>(m_successors.size())};
    }
    return true;
}

std::int32_t KZxGraphForm::Number(const YlmRef<KZxNode>& node, std::uint64_t serial) {
    std::int32_t& number = m_index.At(serial);
    if (number == kAbsent) {
        number = static_cast<std::int32_t>(m_nodes.size());
        m_nodes.push_back(&node);
        m_ranges.emplace_back();
    } else if (*m_nodes[number] != node) {
        return kAbsent;
    }
    return number;
}

KZxGraphForm& KZxFragment::GraphForm() {
    KZxFragment& root = Root();
    if (!root.m_graphForm)
        root.m_graphForm = std::make_shared<KZxGraphForm>();
    return *root.m_graphForm;
}
