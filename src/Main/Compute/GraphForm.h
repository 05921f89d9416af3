#pragma once

// The dependency graph as arrays, for the passes that visit every node: the sort and the cycle search. A hashed
// lookup reads the node's record and two scattered slots; on a model beyond the caches that is most of a pass.

#include <vexadil/object/Collections.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <span>
#include <vector>

/// Numbers references by their targets' creation serials without hashing. A model's nodes were mostly made together,
/// so their serials lie close: then an array spans them. Nodes made among many other objects, such as the trees of
/// their equations, leave their serials scattered: then a bitmap spans them, and a serial's entry is found from how
/// many serials of the index lie below it. It declines a span too wide even for that, and a serial of 0 (a null
/// reference).
class KZxSerialIndex {
public:
    static constexpr std::int32_t kAbsent = -1;

    /// Empties the index for at most `count` serials from `lowest` to `highest`, each of which `eachSerial` hands to
    /// the function that it is given; false when that span is too wide for `count` entries. Every serial that `At` is
    /// asked for must be among them.
    template <typename EachSerial>
    bool Cover(std::uint64_t lowest, std::uint64_t highest, std::size_t count, const EachSerial& eachSerial) {
        if (!Span(lowest, highest, count))
            return false;
        if (!m_words.empty()) {
            eachSerial([this](std::uint64_t serial) { Mark(serial); });
            Seal();
        }
        return true;
    }
    /// The entry of the serial, which must be among those covered: kAbsent until the caller fills it in.
    std::int32_t& At(std::uint64_t serial) {
        const std::uint64_t offset = serial - m_lowest;
        return m_numbers[m_words.empty() ? offset : Rank(offset)];
    }
    /// kAbsent for a serial that the index does not cover, too.
    std::int32_t Find(std::uint64_t serial) const {
        const std::uint64_t offset = serial - m_lowest;
        if (m_words.empty())
            return offset < m_numbers.size() ? m_numbers[offset] : kAbsent;
        if (offset >= m_words.size() * kWordBits || !(m_words[offset / kWordBits].bits >> (offset % kWordBits) & 1))
            return kAbsent;
        return m_numbers[Rank(offset)];
    }

private:
    static constexpr std::uint64_t kWordBits = 64;
    struct Word {
        std::uint64_t bits = 0;
        std::uint32_t below = 0; ///< Serials marked in the words before this one.
    };

    /// Empties the index as an array, or as a bitmap that is still to be marked.
    bool Span(std::uint64_t lowest, std::uint64_t highest, std::size_t count);
    void Mark(std::uint64_t serial) {
        const std::uint64_t offset = serial - m_lowest;
        m_words[offset / kWordBits].bits |= std::uint64_t{1} << (offset % kWordBits);
    }
    /// Counts the marks, and gives every serial marked an entry.
    void Seal();
    std::size_t Rank(std::uint64_t offset) const {
        const Word& word = m_words[offset / kWordBits];
        const std::uint64_t below = word.bits & ((std::uint64_t{1} << (offset % kWordBits)) - 1);
        return word.below + static_cast<std::size_t>(std::popcount(below));
    }

    std::uint64_t m_lowest = 0;
    std::vector<Word> m_words;           ///< Empty for an array.
    std::vector<std::int32_t> m_numbers; ///< By offset from the lowest serial, or by rank among those marked.
};

/// What filling a successor map afresh learns of its form on the way, where each node's record is at hand: the nodes
/// as listed, and the pairs as entered. Making the form from it spares reading every record again.
class KZxGraphDraft {
public:
    /// Starts a draft of a successor map that is being filled afresh.
    void Begin(std::size_t listed);
    void List(const YlmRef<KZxNode>& node) {
        m_listed.push_back({node.Serial(), node.GetIRef()});
        Widen(m_listed.back().serial);
    }
    /// Each pair of the map, in order.
    void Enter(const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
        m_pairs.push_back({from.Serial(), to.Serial()});
        Widen(m_pairs.back().from);
        Widen(m_pairs.back().to);
    }
    /// `isOwnFill` says that nothing else has changed the map meanwhile: then the draft is of the map as it stands.
    void Finish(const KZxDependencyMap& successors, bool isOwnFill) {
        m_map = isOwnFill && m_pairs.size() == successors.size() ? &successors : nullptr;
        m_version = successors.Version();
        m_isNew = true;
    }

private:
    friend class KZxGraphForm;

    void Widen(std::uint64_t serial) {
        m_lowest = std::min(m_lowest, serial);
        m_highest = std::max(m_highest, serial);
    }

    struct Listed {
        std::uint64_t serial = 0;
        const YlmIRef* record = nullptr;
    };
    struct Pair {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
    };

    const KZxDependencyMap* m_map = nullptr; ///< Null unless finished for that map.
    std::uint64_t m_version = 0;
    bool m_isNew = false; ///< Until a form is made: a fill that kept the map as it was lists its nodes anew.
    std::vector<Listed> m_listed;
    std::vector<Pair> m_pairs; ///< By the map's list position.
    std::uint64_t m_lowest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_highest = 0;
};

/// Every node that a successor map names, numbered, with its successors in the map's order: newest first. It points
/// into the map, so it serves only the version of the map that it was made from.
class KZxGraphForm {
public:
    static constexpr std::int32_t kAbsent = KZxSerialIndex::kAbsent;

    /// This form, made anew from the map unless it is from the map as it stands. Null when the map's nodes cannot be
    /// numbered by an array: then the caller hashes.
    const KZxGraphForm* Of(const KZxDependencyMap& successors);
    /// Where the next form is drafted. A draft serves only while its map stays as it was filled.
    KZxGraphDraft& Draft() { return m_draft; }
    /// Whether the form numbers the nodes by their positions in that list, from 0: then it was drafted from a list
    /// that began with these nodes, each once.
    bool NumbersInOrder(std::span<const YlmRef<KZxNode>> nodes) const;
    /// Null unless this form is from the map as it stands.
    const KZxGraphForm* IfCurrent(const KZxDependencyMap& successors) const {
        return m_map == &successors && m_version == successors.Version() && m_isUsable ? this : nullptr;
    }
    /// Whether a search from so many starts, which may not need the whole graph, should pay for making it: when the
    /// starts are a good part of the map, and else not the first time that a search asks about a version of the map,
    /// but the second.
    bool IsWorthMaking(const KZxDependencyMap& successors, std::size_t starts);
    /// Whether the map has few enough keys, against so many nodes, that a pass over them all pays for the arrays.
    static bool IsSmallBeside(const KZxDependencyMap& successors, std::size_t nodes);

    std::int32_t size() const { return static_cast<std::int32_t>(m_nodes.size()); }
    /// kAbsent for a node that the form does not number. It numbers every node that the map names, and those of a
    /// draft's list.
    std::int32_t IndexOf(const YlmRefBase& node) const { return IndexOf(node, node.Serial()); }
    std::int32_t IndexOf(const YlmRefBase& node, std::uint64_t serial) const {
        const std::int32_t index = m_index.Find(serial);
        return index != kAbsent && m_records[index] == node.GetIRef() ? index : kAbsent;
    }
    /// Only for a node that the map names.
    const YlmRef<KZxNode>& NodeAt(std::int32_t index) const { return *m_nodes[index]; }
    /// The record of the node under that number, found without reading the map.
    const YlmIRef* RecordAt(std::int32_t index) const { return m_records[index]; }
    std::span<const std::int32_t> SuccessorsOf(std::int32_t index) const {
        const Range range = m_ranges[index];
        return {m_successors.data() + range.first, static_cast<std::size_t>(range.last - range.first)};
    }

private:
    struct Range {
        std::int32_t first = 0;
        std::int32_t last = 0;
    };

    void Clear();
    bool Make(const KZxDependencyMap& successors);
    /// False when the draft is not of the map as it stands, or lists a node twice.
    bool MakeFromDraft(const KZxDependencyMap& successors);
    /// The number of the node, given one first if it has none. kAbsent only for two records with one serial.
    std::int32_t Number(const YlmRef<KZxNode>& node, std::uint64_t serial);

    const KZxDependencyMap* m_map = nullptr;
    std::uint64_t m_version = 0;
    bool m_isUsable = false;
    const KZxDependencyMap* m_askedMap = nullptr; ///< The map and version that a search last asked about.
    std::uint64_t m_askedVersion = 0;
    KZxGraphDraft m_draft;
    std::size_t m_inOrder = 0; ///< How many nodes, from number 0, are numbered by their place in the draft's list.
    KZxSerialIndex m_index;
    std::vector<const YlmIRef*> m_records;       ///< By number.
    std::vector<const YlmRef<KZxNode>*> m_nodes; ///< By number; the references are the map's, null for one it lacks.
    std::vector<Range> m_ranges;                 ///< By number: where its successors lie in `m_successors`.
    std::vector<std::int32_t> m_successors;
};
