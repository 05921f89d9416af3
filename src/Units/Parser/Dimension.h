#pragma once

#include <vexadil/expr/ExprTree.h>
#include <vexadil/units/UnitComplex.h>

/// What a unit or a tree measures, with prefixes and the choice of unit left aside.
class KZxDimension {
public:
    /// Temporary units are made in `segment`.
    KZxDimension(const KZxUnitComplex& unit, YlmSegment* segment) : m_baseType(unit.BaseType(segment)) {}
    /// Empty where the tree's units give no result.
    KZxDimension(KZxExprTree& tree, YlmSegment* segment, bool acceptUnitlessAngles = false) {
        const auto unit = Ylm::MakeOwned<KZxUnitComplex>(segment);
        m_isSound = tree.UnitEvaluate(segment, *unit, acceptUnitlessAngles) == KZxUnit::kEvalSuccess;
        m_baseType.reset(unit->BaseType(segment));
    }

    bool IsEmpty() const { return m_baseType->IsEmpty(); }
    /// False when the tree combines units that do not go together.
    bool IsSound() const { return m_isSound; }
    const KZxUnitComplex& BaseType() const { return *m_baseType; }
    /// An empty dimension agrees with nothing, although an empty unit equals the unitless one.
    bool AgreesWith(const KZxDimension& expected) const { return !IsEmpty() && BaseType() == expected.BaseType(); }

private:
    YlmOwned<KZxUnitComplex> m_baseType;
    bool m_isSound = true;
};
