/*
 * Writes a fragment's dependency graph to a temporary XML file and returns the path. Each node
 * gets an element with its id, class and, for an instance, its template, followed by its
 * predecessors and successors where it has any. Class and template names pass through Escaped on
 * the way.
 */
#include <vexadil/debug/NodeDebug.h>

#include <Main/Debug/NodeDescription.h>

#include <Os/TemporaryFile.h>

using namespace KZxDebug;

namespace {

constexpr std::size_t kTemplateNameBytes = 31;

/// For element text and attribute values. What XML cannot hold at all becomes the replacement character.
std::string Escaped(const std::string& text) {
    std::wstring escaped;
    for (const wchar_t c : Hqx::MakeWideString(text)) {
        // Tabs and line breaks must be caught here, since the other branch would replace them as
        // control characters. As number references they also survive the whitespace normalization
        // of an XML parser. A less-than sign, code 60, becomes ampersand, hash, 60, semicolon.
        if (std::wstring_view(L"<>&\"\t\n\r").find(c) != std::wstring_view::npos)
            escaped += L"&#" + std::to_wstring(c) + L';';
        else
            escaped += c < L' ' || c == 0xFFFE || c == 0xFFFF ? static_cast<wchar_t>(Hqx::kReplacementCharacter) : c;
    }
    return Hqx::MakeNarrowString(escaped);
}

std::string KZxNodeUtilXmlNodeText(const KZxNode& node) {
    std::string attribute;
    if (const auto* instance = Ylm::Cast<KZxInstance>(&node)) {
        const YlmRef<KZxTemplate> source = instance->GetTemplate();
        // The name is shortened before it is escaped, so the cut cannot fall inside an escape.
        attribute = source.HasTarget() ? " template=\"" + Escaped(ShortName(*source, kTemplateNameBytes)) + '"'
                                       : " unloaded=\"true\"";
    }
    return "<Node><Id>" + std::to_string(PrintedId(node)) + "</Id><Class" + attribute + '>' + Escaped(ClassName(node)) +
           "</Class></Node>";
}

/// Empty when there are none.
std::string NeighboursElement(const std::string& tag, const KZxNodeSet& neighbours) {
    std::string lines;
    for (const YlmRef<KZxNode>& node : neighbours) {
        if (node.HasTarget())
            lines += "\t\t\t" + KZxNodeUtilXmlNodeText(*node) + '\n';
    }
    return lines.empty() ? lines : "\t\t<" + tag + ">\n" + lines + "\t\t</" + tag + ">\n";
}

} // namespace

std::string KZxNodeUtilXmlGenFragmentNodes(const YlmRef<KZxFragment>& fragment) {
    // Opened first: without a file to write, nothing is worth bringing the maps up to date for.
    Os::TemporaryFile file("fragmentNodes.xml");
    // The path is returned in this case too, so a path alone does not show that the file was
    // written.
    if (!file.IsOpen())
        return file.Path();
    file.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Fragment>\n");
    // A null fragment gives an empty Fragment element. The loop runs over a copy of the node list,
    // taken after the maps were updated.
    for (const YlmRef<KZxNode>& node : fragment.HasTarget() ? MappedNodesOf(*fragment) : KZxNodes()) {
        if (!node.HasTarget())
            continue;
        file.Write("\n\t<FragmentNode>\n\t\t" + KZxNodeUtilXmlNodeText(*node) + '\n');
        file.Write(NeighboursElement("PredecessorNodes", NeighboursOf(*fragment, node, Direction::kPredecessors)));
        file.Write(NeighboursElement("SuccessorNodes", NeighboursOf(*fragment, node, Direction::kSuccessors)));
        file.Write("\t</FragmentNode>\n");
    }
    file.Write("</Fragment>\n");
    return file.Path();
}
