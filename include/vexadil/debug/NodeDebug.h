#pragma once

// Describe a graph for a developer. They append UTF-8 to `out`, and change nothing but that they may bring the
// fragment's maps up to date.

#include <vexadil/Export.h>
#include <vexadil/object/Collections.h>

#include <string>

class KZxFragment;

/// Like `printf`. A piece of more than 511 characters is dropped.
VEXADIL_API void KZxNodeUtilDebugPrint(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

VEXADIL_API void KZxNodeUtilDebugNode(const std::int32_t& number, std::string& out);
/// One line. With `nested`, an instance is followed by the nodes of its complex template, in compute order if `sorted`.
VEXADIL_API void KZxNodeUtilDebugNode(const YlmRef<KZxNode>& node, std::string& out, int level, bool sorted,
                                      bool nested);
/// The class and the id.
VEXADIL_API void KZxNodeUtilDebugNodeSmall(const YlmRef<KZxNode>& node, std::string& out);
VEXADIL_API void KZxNodeUtilDebugNodes(const KZxNodes& nodes, std::string& out, int level, bool sorted);
VEXADIL_API void KZxNodeUtilDebugNodeSet(const KZxNodeSet& nodes, std::string& out, int level, bool sorted);

/// Runs "AllNodes", "AllTopoOrder", "AllPredSucc", or for the node with that id "NodePred" or "NodeSucc". Afterwards
/// every line feed in `out`, also in what it held before, gets two carriage returns in front of it.
VEXADIL_API void DebugNodes(const YlmRef<KZxFragment>& fragment, const std::string& command,
                            const std::uint32_t& nodeId, std::string& out);

/// To the debugger, in pieces of 100 characters.
VEXADIL_API void KZxOutputBigDebugString(const std::string& text);

/// Writes the nodes with their neighbours to fragmentNodes.xml in the temporary directory. Returns that file's path,
/// also when it could not be written.
VEXADIL_API std::string KZxNodeUtilXmlGenFragmentNodes(const YlmRef<KZxFragment>& fragment);
