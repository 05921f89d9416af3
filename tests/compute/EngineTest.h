#pragma once

#include <support/GraphHost.h>

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/compute/TieBreaker.h>
#include <vexadil/values/Real.h>

#include <map>

/// Builds graphs of named nodes, and logs the constraints that compute.
class EngineTest : public GraphTest {
protected:
    template <class T>
    YlmRef<T> Named(const std::string& name, const YlmRef<T>& node) {
        m_names[node] = name;
        return node;
    }
    YlmRef<KZxReal> Real(const std::string& name, double value = 0.0) {
        return Named(name, Make<KZxReal>(root, value, false));
    }

    /// Lies in `root` unless a fragment is given.
    YlmRef<TestConstraint> Step(const std::string& name, KZxNodes inputs, KZxNodes outputs,
                                std::function<HqxResult()> action = {}, YlmRef<KZxFragment> fragment = {}) {
        const auto step = Named(name, Make<TestConstraint>(fragment.IsNull() ? root : fragment, inputs, outputs));
        Act(step, std::move(action));
        return step;
    }
    void Act(const YlmRef<TestConstraint>& step, std::function<HqxResult()> action) {
        step->onCompute = [this, name = m_names.at(step), action](KZxComputeContext*) {
            Log(name);
            return action ? action() : HqxResult();
        };
    }
    static std::function<HqxResult()> Sets(const YlmRef<KZxReal>& real, std::function<double()> value) {
        return [=] {
            real->SetValue(value());
            return HqxResult();
        };
    }

    void Log(const std::string& entry) { m_log += (m_log.empty() ? "" : " ") + entry; }
    std::string TakeLog() { return std::exchange(m_log, {}); }
    /// What a compute logged, with "failed" at the end if it did.
    std::string LogOf(const HqxResult& result) {
        if (!result.IsOk())
            Log("failed");
        return TakeLog();
    }
    std::string All(const YlmRef<KZxNode>& upTo = {}) { return LogOf(root->ComputeAll(&context, upTo)); }
    std::string Minimum(const YlmRef<KZxNode>& upTo = {}) { return LogOf(root->ComputeMinimum(&context, upTo)); }

    template <class Nodes>
    std::string NamesOf(const Nodes& nodes) const {
        std::string names;
        for (const YlmRef<KZxNode>& node : nodes)
            names += (names.empty() ? "" : " ") + (m_names.contains(node) ? m_names.at(node) : "?");
        return names;
    }
    std::string Order() {
        KZxNodeSet sorted;
        EXPECT_TRUE(root->GetAllNodesSorted(&sorted).IsOk());
        return NamesOf(sorted);
    }
    KZxComputeContextRecomputeAttrib& Recompute() { return *context.GetAttribute<KZxComputeContextRecomputeAttrib>(); }

    KZxComputeContext context;

private:
    std::map<YlmRefBase, std::string> m_names;
    std::string m_log;
};

/// a = 2p, b = p + 3 and r = a + b, and beside them s = q.
class Diamond : public EngineTest {
protected:
    YlmRef<KZxReal> p = Real("p", 2), a = Real("a"), b = Real("b"), r = Real("r"), q = Real("q", 5), s = Real("s");
    YlmRef<TestConstraint> A = Step("A", {p}, {a}, Sets(a, [this] { return 2 * p->GetValue(); }));
    YlmRef<TestConstraint> B = Step("B", {p}, {b}, Sets(b, [this] { return p->GetValue() + 3; }));
    YlmRef<TestConstraint> R = Step("R", {a, b}, {r}, Sets(r, [this] { return a->GetValue() + b->GetValue(); }));
    YlmRef<TestConstraint> S = Step("S", {q}, {s}, Sets(s, [this] { return q->GetValue(); }));
};

/// A host's ready sets: a stack, and the plain queue, which gives the fragment's own order through the host's
/// interface, where the sort serves it without its arrays.
struct LastInFirstOut : KZxTieBreakerFunctionObject {
    void push(YlmRef<KZxNode> ready) override { nodes.push_back(ready); }
    YlmRef<KZxNode> pop() override {
        YlmRef<KZxNode> node = nodes.back();
        nodes.pop_back();
        return node;
    }
    bool empty() override { return nodes.empty(); }
    KZxNodes nodes;
};
struct FirstInFirstOut : KZxTieBreakerFunctionObject {
    void push(YlmRef<KZxNode> ready) override { nodes.push_back(ready); }
    YlmRef<KZxNode> pop() override { return nodes[front++]; }
    bool empty() override { return front == nodes.size(); }
    KZxNodes nodes;
    std::size_t front = 0;
};

inline HqxResult Failure() {
    return HqxError(0xE0130001, "Test", 1);
}

/// The code and line of a result or an exception.
using Origin = std::pair<HqxResTypeBase, std::int32_t>;
inline Origin OriginOf(const HqxResult& result) {
    return {result.Code(), result.Line()};
}
inline Origin OriginOf(const std::optional<HqxException>& exception) {
    return exception ? Origin(exception->Code(), exception->Line()) : Origin();
}
