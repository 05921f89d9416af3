/*
 * Prints nodes, node lists and dependency maps as debug text, appended to a string that is passed
 * along. DebugNodes picks the printers by command name and finally rewrites the line breaks. Lists
 * and nodes call each other: PrintList prints a node, and an instance of a complex template in
 * turn prints the list of its inner fragment one level deeper. The map printers go through
 * PrintEdges, with a MapKind choosing the direction. KZxOutputBigDebugString sends a text to the
 * debugger in pieces.
 */
#include <vexadil/debug/NodeDebug.h>

#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Main/Debug/NodeDescription.h>

#include <Os/Debugger.h>

#include <cstdarg>
#include <cstdio>

using namespace KZxDebug;

namespace {

constexpr char kNullNode[] = "NULL Node!\n";
// Keeps a long template name from filling the 512-byte buffer of KZxNodeUtilDebugPrint, which
// drops a text that does not fit.
constexpr std::size_t kTemplateNameBytes = 63;
constexpr std::size_t kDebuggerPiece = 100;

/// The texts in which the two directions differ.
struct MapKind {
    Direction direction;
    const char* title;
    const char* word;
    const char* arrow;
    const char* footerDashes;
};
constexpr MapKind kPredecessorMap{Direction::kPredecessors, "Predecessor", "predecessor", "   pred: ", "-------"};
constexpr MapKind kSuccessorMap{Direction::kSuccessors, "Successor", "successor", "   succ: ", "----------"};

std::string Indentation(int level) {
    // A negative level counts as 0; level 2 gives 10 spaces.
    return std::string(5 * static_cast<std::size_t>(std::max(level, 0)), ' ');
}

/// That of the complex template which the node instances, or null.
KZxFragment* NestedFragmentOf(const KZxNode* node) {
    const auto* complex = node ? Ylm::Cast<KZxComplexTemplate>(TemplateOf(*node)) : nullptr;
    return complex ? complex->GetFragment().GetTarget() : nullptr;
}

const char* HealthWord(const KZxNode& node) {
    // The first match decides, so IsDead has to come before the two single states for a dead node
    // to show both words.
    return node.IsDead() ? "Comatose, Sick" : node.IsComatose() ? "Comatose" : node.IsSick() ? "Sick" : "Healthy";
}

void PrintNodeLine(const KZxNode& node, std::string& out) {
    const KZxTemplate* source = TemplateOf(node);
    const auto* instance = Ylm::Cast<KZxInstance>(&node);
    // Behind hides Edited in the status, so only the separate mark tells that such a node is
    // edited too: a node that is both reads "Status = Behind", with ", Edited" after the health
    // word.
    const char* state = node.IsBehind() ? "Behind" : node.IsEdited() ? "Edited" : "Stable";
    const char* suppression = node.IsIndirectlySuppressed() ? ", Indirectly suppressed"
                              : node.IsDirectlySuppressed() ? ", Directly suppressed"
                                                            : "";
    KZxNodeUtilDebugPrint(out, "%s  %s  NodeId = %d     Status = %s,  %s%s%s%s%s\n", ClassName(node).c_str(),
                          source ? ShortName(*source, kTemplateNameBytes).c_str() : "", PrintedId(node), state,
                          HealthWord(node), node.IsEdited() ? ", Edited" : "",
                          node.IsComputePending() ? ", Compute pending" : "", suppression,
                          instance && instance->IsDependencyUnresolved() ? ", Unresolved" : "");
}

template <class Nodes>
void PrintList(const char* header, const Nodes& nodes, std::string& out, int level, bool sorted) {
    out += header;
    for (const YlmRef<KZxNode>& node : nodes) {
        out += Indentation(level);
        KZxNodeUtilDebugNode(node, out, level, sorted, true);
    }
    out += Indentation(level);
    // Null references count as well, since each has printed a line of its own.
    KZxNodeUtilDebugPrint(out, "=== # %d\n", static_cast<int>(nodes.size()));
}

KZxNodeSet SortedNodesOf(KZxFragment& fragment) {
    KZxNodeSet nodes;
    fragment.GetAllNodesSorted(&nodes);
    return nodes;
}

/// One line for each of the node's neighbours, which it returns.
KZxNodeSet PrintEdges(const MapKind& kind, KZxFragment& fragment, const YlmRef<KZxNode>& node, std::string& out,
                      int level) {
    if (!node.HasTarget())
        return {};
    KZxNodeSet neighbours = NeighboursOf(fragment, node, kind.direction);
    for (const YlmRef<KZxNode>& neighbour : neighbours) {
        out += Indentation(level);
        KZxNodeUtilDebugNodeSmall(node, out);
        out += kind.arrow;
        KZxNodeUtilDebugNodeSmall(neighbour, out);
        out += '\n';
    }
    return neighbours;
}

// The count covers this fragment's own edges. A nested fragment prints a whole map with its own
// count, one level deeper, before the footer of this one.
void PrintWholeMap(const MapKind& kind, KZxFragment& fragment, std::string& out, int level) {
    KZxNodeUtilDebugPrint(out, "\n-----------%s Map--------\n", kind.title);
    std::size_t count = 0;
    for (const YlmRef<KZxNode>& node : MappedNodesOf(fragment)) {
        count += PrintEdges(kind, fragment, node, out, level).size();
        if (KZxFragment* nested = NestedFragmentOf(node.GetTarget()))
            PrintWholeMap(kind, *nested, out, level + 1);
    }
    KZxNodeUtilDebugPrint(out, "%s # %d --------------\n", kind.footerDashes, static_cast<int>(count));
}

/// Every edge that can be reached from the node, breadth first.
void PrintMapOfNode(const MapKind& kind, KZxFragment& fragment, std::uint32_t id, std::string& out) {
    const YlmRef<KZxNode> start = fragment.GetNode(id, false);
    if (!start.HasTarget())
        return KZxNodeUtilDebugPrint(out, "Node with id %d not found!\n", static_cast<int>(id));

    KZxNodeUtilDebugPrint(out, "\n-----------%s Map For Id: %d --------\n", kind.title, static_cast<int>(id));
    int count = 0;
    KZxNodeSet reached;
    reached.insert(start);
    // `reached` is both the queue and the record of visits: neighbours join at the end, and one
    // that is already there is not added again, so a cycle comes to an end.
    for (std::size_t i = 0; i < reached.size(); ++i) {
        const YlmRef<KZxNode> node = reached[i];
        for (const YlmRef<KZxNode>& neighbour : PrintEdges(kind, fragment, node, out, 0)) {
            reached.insert(neighbour);
            // Counts edges, not nodes. With edges from 1 to 2, 1 to 3, 2 to 3 and 3 to 1, three
            // nodes are reached and the count is 4.
            ++count;
        }
        if (KZxFragment* nested = NestedFragmentOf(node.GetTarget())) {
            // Ends without a line break because PrintWholeMap begins with one.
            KZxNodeUtilDebugPrint(out, "\n --- %d is a complex instance with the following %s map:", PrintedId(*node),
                                  kind.word);
            PrintWholeMap(kind, *nested, out, 1);
        }
    }
    KZxNodeUtilDebugPrint(out, "---------- # %d --------------\n", count);
}

// `nodeId` matters only to NodePred and NodeSucc. A command that matches none of the names prints
// nothing.
void RunCommand(KZxFragment& fragment, const std::string& command, std::uint32_t nodeId, std::string& out) {
    if (command == "AllNodes") {
        KZxNodeUtilDebugNodes(fragment.GetNodes(), out, 0, false);
    } else if (command == "AllTopoOrder") {
        KZxNodeUtilDebugNodeSet(SortedNodesOf(fragment), out, 0, true);
        KZxNodes browserNodes;
        KZxBrowserUtil::GetAllBrowserNodesInOrderNoDups(&fragment, browserNodes);
        KZxNodeUtilDebugNodes(browserNodes, out, 0, true);
    } else if (command == "AllPredSucc") {
        PrintWholeMap(kSuccessorMap, fragment, out, 0);
        PrintWholeMap(kPredecessorMap, fragment, out, 0);
    } else if (command == "NodePred" || command == "NodeSucc") {
        PrintMapOfNode(command == "NodePred" ? kPredecessorMap : kSuccessorMap, fragment, nodeId, out);
    }
}

} // namespace

void KZxNodeUtilDebugPrint(std::string& out, const char* format, ...) {
    char piece[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    // `length` is what the whole text needs without its terminator, or negative on an error. 511
    // characters still fit; from 512 on nothing is appended, rather than a text cut short.
    if (length > 0 && length < static_cast<int>(sizeof piece))
        out.append(piece, length);
}

void KZxNodeUtilDebugNode(const std::int32_t& number, std::string& out) {
    KZxNodeUtilDebugPrint(out, "integer %d\n", number);
}

void KZxNodeUtilDebugNode(const YlmRef<KZxNode>& node, std::string& out, int level, bool sorted, bool nested) {
    if (!node.HasTarget()) {
        out += kNullNode;
        return;
    }
    PrintNodeLine(*node, out);
    KZxFragment* inner = nested ? NestedFragmentOf(node.GetTarget()) : nullptr;
    // `sorted` reaches one level down: the inner list is printed with it off, so fragments nested
    // deeper come in the order of GetNodes.
    if (inner && sorted)
        KZxNodeUtilDebugNodeSet(SortedNodesOf(*inner), out, level + 1, false);
    else if (inner)
        KZxNodeUtilDebugNodes(inner->GetNodes(), out, level + 1, false);
}

void KZxNodeUtilDebugNodeSmall(const YlmRef<KZxNode>& node, std::string& out) {
    if (node.HasTarget())
        KZxNodeUtilDebugPrint(out, "[%s,  Id: %d]", ClassName(*node).c_str(), PrintedId(*node));
    else
        out += kNullNode;
}

void KZxNodeUtilDebugNodes(const KZxNodes& nodes, std::string& out, int level, bool sorted) {
    PrintList("===\n", nodes, out, level, sorted);
}

void KZxNodeUtilDebugNodeSet(const KZxNodeSet& nodes, std::string& out, int level, bool sorted) {
    PrintList("\n===\n", nodes, out, level, sorted);
}

void DebugNodes(const YlmRef<KZxFragment>& fragment, const std::string& command, const std::uint32_t& nodeId,
                std::string& out) {
    if (fragment.HasTarget())
        RunCommand(*fragment, command, nodeId, out);
    // The text is moved out and rebuilt, so whatever `out` held before the call is converted as
    // well, even for a null fragment. Each line feed gets two carriage returns in front: "a", line
    // feed, "b" grows from 3 to 5 characters.
    for (const char character : std::exchange(out, {})) {
        if (character == '\n')
            out += "\r\r";
        out += character;
    }
}

void KZxOutputBigDebugString(const std::string& text) {
    // 250 characters go out as 100, 100 and 50; an empty text sends nothing.
    for (std::size_t start = 0; start < text.size(); start += kDebuggerPiece)
        Os::OutputDebugStringA(std::string_view(text).substr(start, kDebuggerPiece));
}
