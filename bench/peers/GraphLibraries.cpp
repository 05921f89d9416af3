// A chain of n steps, each adding 1 to the value before it, as a plain loop of virtual calls ("floor"), as a
// Boost.Graph adjacency list sorted by `topological_sort` ("bgl") and as a oneTBB flow graph run on one thread
// ("tbb"). Like the project's chain, it has 2n nodes: a value and a step for each.

#include "Peers.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/topological_sort.hpp>
#include <tbb/flow_graph.h>
#include <tbb/global_control.h>

#include <deque>

namespace {

constexpr int kRounds = 21;
/// Ten recomputes per sample, whose mean is the sample.
constexpr int kRecomputes = 10;

/// What a host without any graph would do: the steps in a vector, in order.
void Floor(int steps) {
    Figures figures;
    for (int round = 0; round < kRounds; ++round) {
        const double heap = HeapInUse();
        std::vector<double> values;
        std::vector<std::unique_ptr<Step>> chain;
        figures.Add("build", Timed([&] {
                        values.resize(steps + 1);
                        chain.reserve(steps);
                        for (int i = 0; i < steps; ++i)
                            chain.push_back(MakeStep(&values[i], &values[i + 1]));
                    }));
        figures.Add("bytes", HeapInUse() - heap);
        figures.Add("recompute", Timed([&] {
                                     for (int k = 0; k < kRecomputes; ++k) {
                                         values[0] = k;
                                         for (const auto& step : chain)
                                             step->Run();
                                     }
                                 }) / kRecomputes);
        Check(values[steps] == steps + kRecomputes - 1, "floor");
    }
    figures.Print("floor", steps, 2.0 * steps);
}

/// A vertex for each value and each step; a step's vertex holds it.
struct Vertex {
    Step* step = nullptr;
};

/// The sort is what the project's `DeriveOrder` and its structural edits are measured against.
void BoostGraph(int steps, int rounds) {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::bidirectionalS, Vertex>;
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        const double heap = HeapInUse();
        std::vector<double> values;
        std::vector<std::unique_ptr<Step>> chain;
        Graph graph;
        figures.Add("build", Timed([&] {
                        values.resize(steps + 1);
                        chain.reserve(steps);
                        auto input = add_vertex(graph);
                        for (int i = 0; i < steps; ++i) {
                            chain.push_back(MakeStep(&values[i], &values[i + 1]));
                            const auto step = add_vertex(Vertex{chain.back().get()}, graph);
                            const auto output = add_vertex(graph);
                            add_edge(input, step, graph);
                            add_edge(step, output, graph);
                            input = output;
                        }
                    }));
        figures.Add("bytes", HeapInUse() - heap);
        // Last first: the sort gives the reverse of a compute order.
        std::vector<std::size_t> order;
        figures.Add("sort", Timed([&] {
                        order.reserve(2 * steps + 1);
                        boost::topological_sort(graph, std::back_inserter(order));
                    }));
        figures.Add("recompute", Timed([&] {
                                     for (int k = 0; k < kRecomputes; ++k) {
                                         values[0] = k;
                                         for (auto vertex = order.rbegin(); vertex != order.rend(); ++vertex)
                                             if (Step* step = graph[*vertex].step)
                                                 step->Run();
                                     }
                                 }) / kRecomputes);
        Check(values[steps] == steps + kRecomputes - 1, "bgl");
    }
    figures.Print("bgl", steps, 2.0 * steps);
}

/// A continue node for each step and one for each value after it, so that the graph has as many nodes.
void FlowGraph(int steps) {
    using namespace tbb::flow;
    Figures figures;
    for (int round = 0; round < kRounds; ++round) {
        const double heap = HeapInUse();
        graph graph;
        std::vector<double> values;
        std::deque<continue_node<continue_msg>> nodes;
        figures.Add("build", Timed([&] {
                        values.resize(steps + 1);
                        for (int i = 0; i < steps; ++i) {
                            double* value = &values[i];
                            nodes.emplace_back(graph, [value](const continue_msg&) { value[1] = value[0] + 1; });
                            if (i > 0)
                                make_edge(nodes[2 * i - 1], nodes[2 * i]);
                            nodes.emplace_back(graph, [](const continue_msg&) {});
                            make_edge(nodes[2 * i], nodes[2 * i + 1]);
                        }
                    }));
        figures.Add("bytes", HeapInUse() - heap);
        figures.Add("recompute", Timed([&] {
                                     for (int k = 0; k < kRecomputes; ++k) {
                                         values[0] = k;
                                         nodes[0].try_put(continue_msg());
                                         graph.wait_for_all();
                                     }
                                 }) / kRecomputes);
        Check(values[steps] == steps + kRecomputes - 1, "tbb");
    }
    figures.Print("tbb", steps, 2.0 * steps);
}

} // namespace

int main() {
    const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    constexpr int kSizes[] = {500, 5000, 50000};
    for (int steps : kSizes)
        Floor(steps);
    for (int steps : kSizes)
        BoostGraph(steps, kRounds);
    for (int steps : kSizes)
        FlowGraph(steps);
    // The sort of a 1,000,000-node chain, beside the structural edits of that size. It takes long to build, so fewer
    // rounds serve.
    BoostGraph(500000, 5);
}
