#pragma once

#include <vexadil/templates/DesignUnit.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/values/Real.h>

#include <Ylm/Segment.h>
#include <Ylm/Stream.h>

#include <stdexcept>

/// Says, in words for the user, why an edit was refused.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A document of named parameters, each with an equation. An edit that is refused leaves it as it was.
class Part {
public:
    /// An empty part, in millimetres.
    Part();
    /// Throws `HqxException` for damaged bytes.
    explicit Part(const YlmBytes& stored);

    void Add(const std::wstring& name, const std::wstring& unit, const std::wstring& equation);
    void Edit(const std::wstring& name, const std::wstring& equation);
    /// Gives a parameter an ISO 286 hole class, whose limits then follow its value.
    void SetHoleFit(const std::wstring& name, const std::wstring& holeClass);
    /// Computes what is stale, and returns the names in the order in which they were computed.
    std::vector<std::wstring> Recompute();

    std::vector<YlmRef<KZxReal>> Parameters() const { return m_segment->Objects<KZxReal>(); }
    KZxReal& Parameter(const std::wstring& name) const;
    std::wstring EquationOf(KZxReal& parameter) const;
    /// A value in internal units, written in the parameter's own.
    std::wstring Format(const KZxReal& parameter, double value) const;

    YlmBytes Save() const;

private:
    /// The roots of the document are found by their classes, in a new part and in a loaded one.
    void FindRoots();
    YlmOwned<KZxExprTree> Parse(const std::wstring& text, KZxUnitComplex& unit) const;

    YlmDatabase m_database;
    YlmSegment* m_segment = m_database.CreateSegment(L"Parameters");
    YlmRef<KZxUnitManager> m_units;
    YlmRef<KZxFragment> m_fragment;
    std::unique_ptr<KZxQixDesignUnit> m_designUnitInterface; ///< Through it a parameter finds its tolerances.
};
