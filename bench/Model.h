#pragma once

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/IncrementalMapUpdate.h>
#include <vexadil/templates/DesignUnit.h>

#include <Ylm/Segment.h>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <optional>

/// A design unit in a database of its own, as a host holds a part.
struct DesignModel {
    void ComputeAll() {
        KZxComputeContext context;
        fragment->ComputeAll(&context, nullptr);
    }
    bool ComputeMinimum() {
        KZxComputeContext context;
        return fragment->ComputeMinimum(&context, nullptr).IsOk();
    }

    YlmDatabase database;
    YlmSegment* segment = database.CreateSegment(L"Model");
    KZxDesignUnit* unit = Ylm::New<KZxDesignUnit>(segment, HqxGUID(HqxGUID::kUnique), L"Model", nullptr);
    KZxQixDesignUnit unitInterface{unit};
    YlmRef<KZxFragment> fragment = unit->GetFragment();
};

/// What a host opens around one edit: an incremental scope on the model's fragment, or nothing.
class EditScope {
public:
    EditScope(const DesignModel& model, bool isIncremental) : m_fragment(model.fragment) {
        if (isIncremental)
            m_scope.emplace(model.fragment);
    }
    /// False when a scope was asked for and the maps were out of date, so that it has no effect.
    bool IsRight() const { return !m_scope || KZxFragmentIncrementalMapUpdate::IsActive(m_fragment); }

private:
    YlmRef<KZxFragment> m_fragment;
    std::optional<KZxFragmentIncrementalMapUpdate> m_scope;
};

inline double HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

/// What a model of so many nodes took, per node, since `heapBefore`. The objects' identity records come from a pool
/// that earlier models may have filled, so they are counted by number.
inline double BytesPerNode(const DesignModel& model, double heapBefore, std::int64_t nodes) {
    const double records = static_cast<double>(model.segment->LiveObjectCount() * sizeof(YlmIRef));
    return (HeapInUse() - heapBefore + records) / static_cast<double>(nodes);
}

/// The structural edits run at 10,000 nodes and at each tenfold up to 1,000,000, one more than the passes over the
/// whole model. An edit that adds to the model keeps what it added: a deletion would make the next compute rebuild
/// everything, which would be timed with the next edit, or else paused for as long as the edits were fast. So such a
/// case runs a fixed number of edits at each size, few enough that the model grows by less than half a percent and that
/// the largest stays within seconds today.
struct EditsAtSize {
    std::int64_t nodes;
    benchmark::IterationCount addingEdits;
};
constexpr EditsAtSize kEditsAtSize[] = {{10000, 20}, {100000, 5}, {1000000, 2}};

template <class Case>
int RegisterAddingEdits(const char* name, Case edit) {
    for (const EditsAtSize& size : kEditsAtSize)
        benchmark::RegisterBenchmark(name, edit)
            ->Arg(size.nodes)
            ->Iterations(size.addingEdits)
            ->Unit(benchmark::kMicrosecond);
    return 0;
}

/// Called once every case has run: a model that cases share must go before the library does.
void ReleaseSharedModels();
