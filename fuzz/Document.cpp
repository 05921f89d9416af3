/*
 * Loads arbitrary bytes as a segment, then reads, computes and saves what came out of it. The
 * bytes are sealed first, since the loader would otherwise stop at the checksum and seldom reach
 * the contents. A load that throws ends the run once the segment proves empty. After a good load,
 * the reals are read as stored, before any compute can change them, and the save comes last, on
 * the computed state.
 */
#include "Targets.h"

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/expr/ExprTree.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/values/Real.h>

#include <Ylm/Persistence.h>

namespace {

void Compute(KZxFragment& fragment) {
    try {
        KZxComputeContext context;
        fragment.ComputeAll(&context, nullptr);
    } catch (const HqxException&) {
        // A cycle, or a node of a newer release: a document may hold either.
    }
}

void Show(KZxReal& real, const KZxUnitContext& context) {
    std::wstring text;
    real.GetDisplayValue(context, text);
    double value = real.GetValue();
    if (KZxExprTree* root = real.GetRoot())
        root->CoreEvaluate(value, nullptr);
}

} // namespace

void FuzzDocument(FuzzInput input) {
    YlmBytes bytes(input.begin(), input.end());
    Ylm::SealStream(bytes);
    YlmDatabase database;
    YlmSegment& segment = *database.CreateSegment(L"Document");
    try {
        Ylm::LoadSegment(segment, bytes);
    } catch (const HqxException&) {
        Require(segment.LiveObjectCount() == 0, "a failed load leaves nothing behind");
        return;
    }

    const KZxUnitContext context(segment.First<KZxUnitManager>());
    for (const YlmRef<KZxReal>& real : segment.Objects<KZxReal>())
        Show(*real, context);
    for (const YlmRef<KZxFragment>& fragment : segment.Objects<KZxFragment>()) {
        // An entry can have lost its target, so it is tested before it is dereferenced.
        if (fragment.HasTarget())
            Compute(*fragment);
    }
    Ylm::SaveSegment(segment);
}
