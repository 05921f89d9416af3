/*
 * Saves, loads, relinks and clones variable equations and the constraints that refer to one. Each
 * method lets the base class do its part first, then handles the class's own fields. Save and Load
 * go through the stream in one fixed order, while FixPtrs visits only the fields that refer to
 * other objects.
 */
#include <vexadil/expr/VariableEquation.h>

#include <vexadil/units/UnitComplex.h>
#include <vexadil/values/Real.h>

#include <Ylm/Meta.h>

void KZxVariableEquation::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_name);
    stream.Write(m_unit);
    stream.Write(m_root);
    stream.Write(m_variable);
    stream.Write(m_originalEquation);
    stream.Write(m_showUnits);
}

// The reads follow the writes of Save one for one, so a field added to one belongs at the same
// place in the other.
void KZxVariableEquation::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_name);
    stream.Read(m_unit);
    stream.Read(m_root);
    stream.Read(m_variable);
    stream.Read(m_originalEquation);
    stream.Read(m_showUnits);
}

void KZxVariableEquation::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_unit, context);
    YlmFixPtr(m_root, context);
    YlmFixPtr(m_variable, context);
}

// Name, original equation and unit flag are copied as they are; for the three references the
// commander decides what the target points to.
HqxResult KZxVariableEquation::Clone(KZxVariableEquation* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_name = m_name;
    target->m_unit = commander->ClonePtr(m_unit);
    target->m_root = commander->ClonePtr(m_root);
    target->m_variable = commander->ClonePtr(m_variable);
    target->m_originalEquation = m_originalEquation;
    target->m_showUnits = m_showUnits;
    return {};
}

void KZxVariableEquationConstraint::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_equation);
}

void KZxVariableEquationConstraint::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_equation);
}

void KZxVariableEquationConstraint::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_equation, context);
}

HqxResult KZxVariableEquationConstraint::Clone(KZxVariableEquationConstraint* target,
                                               YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_equation, target->m_equation);
    return {};
}
