/*
 * Checks the debugging output for a graph: text listings of nodes and edges, an XML file, and the
 * tree view of a fragment with its folders and attributes. The fixture builds one small graph
 * holding a sick state, a deleted input and an instance with a nested fragment, and the tests
 * compare the output with literal text. The expected node numbers follow from the order in which
 * nodes are made, so an extra node in the fixture shifts them throughout.
 */
#include <support/SolverHost.h>

#include <vexadil/debug/NodeDebug.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/values/Real.h>

#include <Hqx/String.h>

#include <filesystem>
#include <fstream>

namespace {

/// A sick state feeds a constraint whose other input is deleted, beside an instance of a template with one state.
class Dumps : public GraphTest {
protected:
    Dumps() {
        // The numbers come from here: sick is 1, doomed 2, the constraint 3 and the instance 4.
        // The state in the template's fragment is 1 again, as that fragment counts for itself.
        const YlmRef<TestState> sick = State(), doomed = State();
        sick->SetSick();
        Constraint({sick, doomed}, {})->MarkComputePending();
        // Deletes the object but not the constraint's reference to it, which is what the listings
        // show as a NULL node.
        delete doomed.GetTarget();
        // The name holds three characters that XML must escape and one beyond ASCII, for the test
        // of the XML file.
        const auto source = Make<KZxComplexTemplate>(HqxGUID(HqxGUID::kUnique), L"a<&\"é", YlmRef<KZxFragment>(), 0u);
        Make<TestState>(source->GetFragment())->MarkEdited(false);
        Make<KZxInstance>(root, source)->UnsetFlag(KZxNode::kBehind);
    }

    std::string Command(const std::string& command, std::uint32_t id = 0) {
        std::string out;
        DebugNodes(root, command, id, out);
        // The raw text has two carriage returns for each line feed in total. They are checked here
        // and then removed, so that the expected texts can do without them.
        EXPECT_EQ(std::ranges::count(out, '\r'), 2 * std::ranges::count(out, '\n'));
        std::erase(out, '\r');
        return out;
    }

    static std::string Contents(const std::filesystem::path& path) {
        // A file that cannot be opened reads as an empty string, so a missing file shows up as a
        // mismatch.
        std::ifstream file(path);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    static std::string NamesOf(IDumpObj& object) {
        std::vector<std::wstring> names;
        object.Dump_Name(names);
        return Hqx::MakeNarrowString(names.back());
    }
};

TEST_F(Dumps, ListNodesWithTheirNestedFragments) {
    // The nested fragment follows its instance, indented and with a count of its own. The outer
    // count is 3 because the deleted node 2 is no longer among the nodes.
    EXPECT_EQ(Command("AllNodes"), "===\n"
                                   "TestState    NodeId = 1     Status = Behind,  Sick\n"
                                   "TestConstraint    NodeId = 3     Status = Behind,  Healthy, Compute pending\n"
                                   "KZxInstance  a<&\"é  NodeId = 4     Status = Stable,  Healthy\n"
                                   "===\n"
                                   "     TestState    NodeId = 1     Status = Behind,  Healthy, Edited\n"
                                   "     === # 1\n"
                                   "=== # 3\n");
    EXPECT_THAT(Command("AllTopoOrder"), testing::EndsWith("=== # 3\n===\n=== # 0\n"));
    // Command names are case-sensitive, and one that is not known prints nothing.
    EXPECT_EQ(Command("allnodes"), "");

    const YlmRef<TestState> deleted = State();
    delete deleted.GetTarget();
    std::string out;
    // Unlike the fragment's own listing, an explicit list shows a dead reference and counts it.
    KZxNodeUtilDebugNodes(KZxNodes{deleted}, out, 0, false);
    // The width pads the text to 512 characters, and a text of that length is not added, so the
    // output stays as it was.
    KZxNodeUtilDebugPrint(out, "%512s", "dropped");
    EXPECT_EQ(out, "===\nNULL Node!\n=== # 1\n");
}

TEST_F(Dumps, ListEdges) {
    // The deleted input has no successor entry but still counts as a predecessor, hence 1 edge in
    // one direction and 2 in the other. The inner header with count 0 is for the instance's
    // fragment, whose single state has no edges.
    EXPECT_EQ(Command("AllPredSucc"), "\n-----------Successor Map--------\n"
                                      "[TestState,  Id: 1]   succ: [TestConstraint,  Id: 3]\n"
                                      "\n-----------Successor Map--------\n---------- # 0 --------------\n"
                                      "---------- # 1 --------------\n"
                                      "\n-----------Predecessor Map--------\n"
                                      "[TestConstraint,  Id: 3]   pred: NULL Node!\n\n"
                                      "[TestConstraint,  Id: 3]   pred: [TestState,  Id: 1]\n"
                                      "\n-----------Predecessor Map--------\n------- # 0 --------------\n"
                                      "------- # 2 --------------\n");
    EXPECT_EQ(Command("NodeSucc", 1), "\n-----------Successor Map For Id: 1 --------\n"
                                      "[TestState,  Id: 1]   succ: [TestConstraint,  Id: 3]\n"
                                      "---------- # 1 --------------\n");
    EXPECT_THAT(Command("NodePred", 4),
                testing::HasSubstr("\n --- 4 is a complex instance with the following predecessor map:\n"));
    EXPECT_EQ(Command("NodePred", 2), "Node with id 2 not found!\n");

    // Long text goes out in pieces of at most 100 characters: 203 characters make 100, 100 and 3.
    KZxOutputBigDebugString(std::string(200, 'x') + "end");
    EXPECT_EQ(debuggerOutput, (Texts{std::string(100, 'x'), std::string(100, 'x'), "end"}));
}

TEST_F(Dumps, ListTheEdgesOfASolverThatTheirOwnMapUpdateMakes) {
    TestFactory factory;
    const YlmRef<TestState> solved = State();
    Make<TestRelation>(root, KZxNodes{solved}, KZxSolverFactories{&factory});
    // The solver exists only once the maps have been updated. It appears in the first listing
    // already, as node 7 after the state 5 and the relation 6, so the update must come before the
    // edges are read.
    const std::string first = Command("AllPredSucc");
    EXPECT_THAT(first, testing::HasSubstr("[TestSolver,  Id: 7]   succ: [TestState,  Id: 5]\n"));
    EXPECT_EQ(first, Command("AllPredSucc"));
}

TEST_F(Dumps, WriteEscapedXmlWithoutFollowingALink) {
    const std::filesystem::path folder = testing::TempDir() + "vexadil-" + std::to_string(getpid());
    // A process of an earlier run may have had the same number and left its folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "victim") << "kept";
    // The output path is a link to another file. Writing through it would overwrite the victim, so
    // the checks below want the new text at the path and the old text in the victim.
    std::filesystem::create_symlink(folder / "victim", folder / "fragmentNodes.xml");
    // The changed TMPDIR stays in the other process and cannot affect later tests.
    InFreshProcess([&] {
        setenv("TMPDIR", folder.c_str(), 1);
        EXPECT_EQ(KZxNodeUtilXmlGenFragmentNodes(root), folder / "fragmentNodes.xml");
        const std::string state = "<Node><Id>1</Id><Class>TestState</Class></Node>\n";
        const std::string constraint = "<Node><Id>3</Id><Class>TestConstraint</Class></Node>\n";
        EXPECT_EQ(Contents(folder / "fragmentNodes.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Fragment>\n\n\t<FragmentNode>\n\t\t" + state +
                      "\t\t<SuccessorNodes>\n\t\t\t" + constraint +
                      "\t\t</SuccessorNodes>\n\t</FragmentNode>\n\n\t<FragmentNode>\n\t\t" + constraint +
                      "\t\t<PredecessorNodes>\n\t\t\t" + state +
                      "\t\t</PredecessorNodes>\n\t</FragmentNode>\n\n\t<FragmentNode>\n\t\t"
                      "<Node><Id>4</Id><Class template=\"a&#60;&#38;&#34;é\">KZxInstance</Class></Node>\n"
                      "\t</FragmentNode>\n</Fragment>\n");
        EXPECT_EQ(Contents(folder / "victim"), "kept");
        std::filesystem::remove_all(folder);
    });
    // Removing a folder that is already gone is no error, so this also clears up if the other
    // process ended early.
    std::filesystem::remove_all(folder);
}

TEST_F(Dumps, AskTheFragmentNothingWhenTheXmlFileCannotBeOpened) {
    TestFactory factory;
    // Serves as a telltale: a map update would have the factory produce a solver for this
    // relation.
    Make<TestRelation>(root, KZxNodes{State()}, KZxSolverFactories{&factory});
    const std::filesystem::path folder = testing::TempDir() + "vexadil-" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    // A folder that is not empty stands where the file should go, so the path cannot be opened for
    // writing. The path is returned all the same.
    std::filesystem::create_directories(folder / "fragmentNodes.xml" / "taken");
    InFreshProcess([&] {
        setenv("TMPDIR", folder.c_str(), 1);
        EXPECT_EQ(KZxNodeUtilXmlGenFragmentNodes(root), folder / "fragmentNodes.xml");
        EXPECT_TRUE(factory.produced.empty()) << "the maps were brought up to date";
    });
    std::filesystem::remove_all(folder);
}

TEST_F(Dumps, ShowAFragmentWithItsFolders) {
    const YlmRef<KZxFragment> sub = Subfragment(root);
    EXPECT_EQ(NamesOf(*root) + NamesOf(*sub), "[Root-Fragment][Sub-Fragment]");
    // The new real is node 5, since the fixture used up 1 to 4. This also gives the next number 6
    // and, with node 2 deleted, the 4 nodes expected below.
    sub->SetProgenitorNode(Make<KZxReal>(root, L"width", 1.0, false, false));
    EXPECT_THAT(NamesOf(*sub), testing::StartsWith("Progenitor: [id=5]"));

    std::wstring label;
    std::vector<IDumpObj*> children;
    root->Dump_Children(IDumpObj::kPredecessors, label, children);
    root->Dump_Children(IDumpObj::kDefaultChildren, label, children);
    // Stops the test here on a wrong count, before the entries are indexed.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(NamesOf(*children[0]) + NamesOf(*children[1]) + NamesOf(*children[2]),
              "[Sub-Fragments][Variables][id=1]");
    // Must follow the comparison of names, which still reads the children.
    Ylm::DisposeOfTemporaries(children);

    YlmDumpAttrs attributes;
    // Clears what earlier steps have set, so that the two flags set next are the whole list. Each
    // gets a line of its own, in the dump's order rather than the order written here.
    root->ClearFlags();
    root->SetFlag(KZxFragment::kDetached | KZxFragment::kSortNeeded);
    root->Dump_Attributes(attributes);
    const std::vector<YlmDumpAttrs::Line> expected = {{},
                                                      {L"NodesNum", L"4"},
                                                      {L"NextNodeId", L"6"},
                                                      {L"NextChronoId", L"1"},
                                                      {L"Flags", L"SortNeeded"},
                                                      {L"Flags", L"Detached"}};
    EXPECT_EQ(attributes.Lines(), expected);
}

} // namespace
