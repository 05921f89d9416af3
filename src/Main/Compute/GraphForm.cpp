/*
 * Turns a successor map into arrays of numbered nodes, so that graph passes can follow integers
 * instead of hashing. Of() keeps a form for as long as the map's version stands and no new draft
 * has been finished; otherwise it tries the draft first and then reads the map itself. Both ways
 * first size the serial index, then give each node a number on first sight, and record its
 * successors as a range of one shared array. The form holds pointers into the map, and one form,
 * kept at the root fragment, serves the whole tree.
 */
#include <Main/Compute/GraphForm.h>
#include <vexadil/graph/Fragment.h>

#include <algorithm>
#include <limits>

namespace {

/// Wider spans are numbered through a bitmap: an array would cost more to clear than the counting that it saves.
constexpr std::size_t kSpanPerEntry = 4;
// Lets a small index have its array even when its serials are scattered: 10 entries may span up to
// 1063.
constexpr std::size_t kSpanSlack = 1024;
/// Wider ones are declined: a bitmap takes a byte for every 4 serials that it spans, up to 128 bytes per entry here.
constexpr std::size_t kBitmapSpanPerEntry = 512;
/// How many keys of the map, against the nodes that a pass starts from, make its arrays worth their pass.
constexpr std::size_t kKeysPerNode = 2;
// Lets a small map pass whatever the number of starts: with none at all, up to 1024 keys still
// count as few.
constexpr std::size_t kKeysSlack = 1024;

} // namespace

// For 1000 entries, a span below 5024 gets an array, one below 513024 a bitmap, and a wider one is
// declined. The count is bounded because numbers are 32-bit and signed. Both vectors are emptied
// before any test, so after a refusal Find answers kAbsent for every serial.
bool KZxSerialIndex::Span(std::uint64_t lowest, std::uint64_t highest, std::size_t count) {
    m_words.clear();
    m_numbers.clear();
    if (lowest == 0 || highest < lowest || count >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    m_lowest = lowest;
    const std::uint64_t span = highest - lowest;
    if (span < kSpanPerEntry * count + kSpanSlack) {
        m_numbers.assign(span + 1, kAbsent);
        return true;
    }
    if (span >= kBitmapSpanPerEntry * count + kSpanSlack)
        return false;
    m_words.assign(span / kWordBits + 1, {});
    return true;
}

// Runs once all serials are marked, since a later mark would shift the ranks. Words with 3, 0 and
// 2 bits get 0, 3 and 3 as their counts below, and 5 entries are made. A serial marked twice sets
// one bit and so gets one entry.
void KZxSerialIndex::Seal() {
    std::uint32_t below = 0;
    for (Word& word : m_words) {
        word.below = below;
        below += static_cast<std::uint32_t>(std::popcount(word.bits));
    }
    m_numbers.assign(below, kAbsent);
}

// The map stays null until Finish, so a draft broken off half way matches no map. The limits start
// crossed: the first serial sets both, and a draft without any is declined by Span.
void KZxGraphDraft::Begin(std::size_t listed) {
    m_map = nullptr;
    m_listed.clear();
    m_listed.reserve(listed);
    m_pairs.clear();
    m_lowest = std::numeric_limits<std::uint64_t>::max();
    m_highest = 0;
}

const KZxGraphForm* KZxGraphForm::Of(const KZxDependencyMap& successors) {
    if (m_map != &successors || m_version != successors.Version() || m_draft.m_isNew) {
        // Until it is made, the form is of no map: one that runs out of memory half made must be made again.
        m_map = nullptr;
        m_isUsable = false;
        m_draft.m_isNew = false;
        // A draft that fails half way leaves partial arrays behind, which Make clears before it
        // starts. A failure of both is remembered with the version too, so the same map is not
        // tried again until it changes or a new draft is finished.
        const bool isUsable = MakeFromDraft(successors) || Make(successors);
        m_map = &successors;
        m_version = successors.Version();
        m_isUsable = isUsable;
    }
    return m_isUsable ? this : nullptr;
}

bool KZxGraphForm::NumbersInOrder(std::span<const YlmRef<KZxNode>> nodes) const {
    if (nodes.size() > m_inOrder)
        return false;
    for (std::size_t position = 0; position < nodes.size(); ++position) {
        if (m_records[position] != nodes[position].GetIRef())
            return false;
    }
    return true;
}

void KZxGraphForm::Clear() {
    m_inOrder = 0;
    m_records.clear();
    m_nodes.clear();
    m_ranges.clear();
    m_successors.clear();
}

bool KZxGraphForm::MakeFromDraft(const KZxDependencyMap& successors) {
    const KZxGraphDraft& draft = m_draft;
    const std::vector<KZxDependencyMap::Bucket>& list = successors.GetList();
    if (draft.m_map != &successors || draft.m_version != successors.Version() || draft.m_pairs.size() != list.size())
        return false;
    Clear();
    const auto eachSerial = [&draft](const auto& take) {
        for (const KZxGraphDraft::Listed& listed : draft.m_listed)
            take(listed.serial);
        for (const KZxGraphDraft::Pair& pair : draft.m_pairs) {
            take(pair.from);
            take(pair.to);
        }
    };
    if (!m_index.Cover(draft.m_lowest, draft.m_highest, draft.m_listed.size() + 2 * list.size(), eachSerial))
        return draft.m_listed.empty() && list.empty();

    // The listed nodes first, by their places; the map's references are filled in as its pairs name them.
    for (const KZxGraphDraft::Listed& listed : draft.m_listed) {
        std::int32_t& number = m_index.At(listed.serial);
        // A node listed twice cannot have both places as its number, so the draft is given up.
        if (number != kAbsent)
            return false;
        number = static_cast<std::int32_t>(m_records.size());
        m_records.push_back(listed.record);
        m_nodes.push_back(nullptr);
    }
    const auto numberOf = [this](const YlmRef<KZxNode>& node, std::uint64_t serial) {
        std::int32_t& number = m_index.At(serial);
        if (number == kAbsent) {
            number = static_cast<std::int32_t>(m_records.size());
            m_records.push_back(node.GetIRef());
            m_nodes.push_back(&node);
        } else if (m_records[number] != node.GetIRef()) {
            // Two different records under one serial cannot share an entry; the caller then gives
            // up the draft.
            return kAbsent;
        } else if (!m_nodes[number]) {
            m_nodes[number] = &node;
        }
        return number;
    };
    std::vector<std::int32_t> ends(2 * list.size());
    for (std::size_t position = 0; position < list.size(); ++position) {
        const KZxDependencyMap::value_type& pair = list[position].pair;
        ends[2 * position] = numberOf(pair.first, draft.m_pairs[position].from);
        ends[2 * position + 1] = numberOf(pair.second, draft.m_pairs[position].to);
        if (ends[2 * position] == kAbsent || ends[2 * position + 1] == kAbsent)
            return false;
    }

    // Each node's successors newest first, as the map reads them: the pairs from last to first.
    m_ranges.assign(m_records.size(), {});
    // A counting sort by source node: `last` first holds each node's count, then becomes the write
    // position. Counts of 2, 0 and 3 give ranges that start at 0, 2 and 2.
    for (std::size_t position = 0; position < list.size(); ++position)
        ++m_ranges[ends[2 * position]].last;
    std::int32_t first = 0;
    for (Range& range : m_ranges) {
        const std::int32_t count = range.last;
        range = {first, first};
        first += count;
    }
    m_successors.resize(list.size());
    // With the pairs A to B, C to B and A to D, the walk from the back writes D and then B for A.
    // Each `last` ends one past its node's final successor.
    for (std::size_t position = list.size(); position-- > 0;) {
        Range& range = m_ranges[ends[2 * position]];
        m_successors[range.last++] = ends[2 * position + 1];
    }
    m_inOrder = draft.m_listed.size();
    return true;
}

bool KZxGraphForm::IsSmallBeside(const KZxDependencyMap& successors, std::size_t nodes) {
    return successors.GetMap().size() <= kKeysPerNode * nodes + kKeysSlack;
}

bool KZxGraphForm::IsWorthMaking(const KZxDependencyMap& successors, std::size_t starts) {
    if (IfCurrent(successors) || IsSmallBeside(successors, starts))
        return true;
    // Only a question that gets this far is remembered, and one about another map or version in
    // between starts the count over.
    const bool isSecond = m_askedMap == &successors && m_askedVersion == successors.Version();
    m_askedMap = &successors;
    m_askedVersion = successors.Version();
    return isSecond;
}

bool KZxGraphForm::Make(const KZxDependencyMap& successors) {
    Clear();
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
    // The order of these two loops is relied on below: a key's serial is found by its entry
    // number, a value's by its list position after all the keys.
    for (const auto& [key, newest] : keys)
        widen(key);
    for (const KZxDependencyMap::Bucket& bucket : list)
        widen(bucket.pair.second);
    const auto eachSerial = [&serials](const auto& take) {
        for (const std::uint64_t serial : serials)
            take(serial);
    };
    if (!m_index.Cover(lowest, highest, keys.size() + list.size(), eachSerial))
        return keys.empty();
    const std::uint64_t* const valueSerials = serials.data() + keys.size();

    m_records.reserve(keys.size());
    m_nodes.reserve(keys.size());
    m_ranges.reserve(keys.size());
    m_successors.reserve(list.size());
    for (std::size_t entry = 0; entry < keys.size(); ++entry) {
        const auto& [key, newest] = keys.EntryAt(entry);
        // The key may already have a number, as the successor of an earlier key.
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
        // The range is stored by number only now, because numbering the successors can make
        // m_ranges grow and move. A node that is no key keeps the empty range that Number gave it.
        m_ranges[number] = {first, static_cast<std::int32_t>(m_successors.size())};
    }
    return true;
}

// The three arrays by number grow together here, so one number fits them all.
std::int32_t KZxGraphForm::Number(const YlmRef<KZxNode>& node, std::uint64_t serial) {
    std::int32_t& number = m_index.At(serial);
    if (number == kAbsent) {
        number = static_cast<std::int32_t>(m_nodes.size());
        m_records.push_back(node.GetIRef());
        m_nodes.push_back(&node);
        m_ranges.emplace_back();
    } else if (m_records[number] != node.GetIRef()) {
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
