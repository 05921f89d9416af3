// The flat form of an expression, for trees that are evaluated again and again.

#include <Units/Expr/ExprProgram.h>

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/values/Real.h>

#include <Units/Expr/Arithmetic.h>
#include <Units/Expr/BuiltinFunctions.h>

#include <Hqx/ScopedValue.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <typeinfo>

enum class KZxExprProgram::Code : std::uint8_t {
    // No operand.
    kNumber,
    kVariable,
    kRandom,
    kFail, ///< A call without arguments.
    kNode, ///< A node that evaluates itself: a call in units, an external call, a node of a class not listed here.
    // One operand.
    kNegate,
    kCall,  ///< A function of one argument.
    kFirst, ///< `pow`, `max` or `min` with one argument, which it gives back.
    // Two operands.
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kModulo,
    kPower,
    kCallTwo,
};

/// Where a step finds an operand. A number or a variable read by the step itself saves a step of its own.
enum class KZxExprProgram::Source : std::uint8_t { kStack, kNumber, kVariable };

struct KZxExprProgram::Step {
    Code code{};
    std::uint8_t operands = 0; ///< Values that it takes from the stack.
    std::uint32_t slot = 0;    ///< Where on the stack its first operand lies, and its value goes.
    Source left = Source::kStack;
    Source right = Source::kStack;
    std::uint32_t function = 0;  ///< The id of a call.
    double value = 0.0;          ///< That of a number.
    KZxExprTree* node = nullptr; ///< A variable, or a node that evaluates itself.
    const KZxBuiltinFunction* row = nullptr;
    bool (*handler)(Machine& machine, const Step& step, const double* stack, double& out) = nullptr;
};

/// Where a step stands in the tree.
struct KZxExprProgram::Link {
    static constexpr std::uint32_t kNoParent = ~std::uint32_t{0};

    KZxExprTree* node = nullptr;      ///< The node whose value the step gives, below any parentheses.
    std::uint32_t parent = kNoParent; ///< The step that takes that value; none for the last step.
    std::uint8_t position = 0;        ///< Which operand of the parent's node it is.
};

namespace {

bool IsNumber(const KZxExprTree& node) {
    return typeid(node) == typeid(KZxExprNumeric) || typeid(node) == typeid(KZxExprConstant);
}

bool IsVariable(const KZxExprTree& node) {
    return typeid(node) == typeid(KZxExprVariable);
}

/// A node without all of its operands evaluates itself, as it always has.
bool IsWhole(KZxExprTree::Operands operands) {
    return std::ranges::all_of(operands, [](const auto& operand) { return operand.get() != nullptr; });
}

} // namespace

/// Lays out the steps of a subtree after one another, operands first, as the nodes evaluate them.
class KZxExprProgram::Builder {
public:
    explicit Builder(KZxExprProgram& program) : m_program(program) {}

    void Add(KZxExprTree& node);

private:
    static Code OperatorCode(const std::type_info& type);
    void AddCall(KZxExprFunctionOp& call);
    /// Emits the step of `node`, which has one or two operands, with what they need before it.
    void AddWith(Step step, KZxExprTree& node, KZxExprTree& left, KZxExprTree* right);
    /// Lets the step read the operand itself, if it is a number or a variable, through parentheses.
    bool Take(Step& step, Source& source, KZxExprTree& operand, bool numberOnly);
    /// Adds the operand's steps, and answers the last of them, which gives its value.
    std::uint32_t AddOperand(KZxExprTree& operand);
    void Emit(const Step& step, KZxExprTree& node);

    KZxExprProgram& m_program;
    std::uint32_t m_height = 0; ///< Values on the stack after the last step.
};

void KZxExprProgram::Builder::Add(KZxExprTree& node) {
    node.m_isInProgram = true;
    const std::type_info& type = typeid(node);
    if (IsNumber(node))
        return Emit({.code = Code::kNumber, .value = static_cast<KZxExprNumeric&>(node).GetCoreValue()}, node);
    if (IsVariable(node))
        return Emit({.code = Code::kVariable, .node = &node}, node);
    if (type == typeid(KZxExprFunctionOp))
        return AddCall(static_cast<KZxExprFunctionOp&>(node));

    const KZxExprTree::Operands operands = node.GetOperands();
    const Code code = OperatorCode(type);
    // Parentheses have no step of their own: they give their operand's outcome as it is.
    if (type == typeid(KZxExprParenOp) && IsWhole(operands))
        return Add(*operands[0]);
    if (code == Code::kNode || !IsWhole(operands))
        return Emit({.code = Code::kNode, .node = &node}, node);
    AddWith({.code = code}, node, *operands[0], code == Code::kNegate ? nullptr : operands[1].get());
}

KZxExprProgram::Code KZxExprProgram::Builder::OperatorCode(const std::type_info& type) {
    // By exact class: a host's subclass of an operator evaluates itself.
    static const struct {
        const std::type_info& type;
        Code code;
    } kOperators[] = {
        {typeid(KZxExprPlusOp), Code::kAdd},          {typeid(KZxExprBinaryMinusOp), Code::kSubtract},
        {typeid(KZxExprMultOp), Code::kMultiply},     {typeid(KZxExprDivOp), Code::kDivide},
        {typeid(KZxExprModuloOp), Code::kModulo},     {typeid(KZxExprPowerOp), Code::kPower},
        {typeid(KZxExprUnaryMinusOp), Code::kNegate},
    };
    for (const auto& [known, code] : kOperators) {
        if (type == known)
            return code;
    }
    return Code::kNode;
}

void KZxExprProgram::Builder::AddCall(KZxExprFunctionOp& call) {
    const std::uint32_t id = call.GetFunctionId();
    const KZxExprTree::Operands operands = call.GetOperands();
    if (id == KZxExprFunctionOp::kRandom)
        return Emit({.code = Code::kRandom}, call);
    if (id == KZxExprFunctionOp::kInUnits)
        return Emit({.code = Code::kNode, .node = &call}, call);
    if (operands.empty())
        return Emit({.code = Code::kFail}, call);

    // Arguments beyond those that the function takes are not evaluated.
    const bool takesTwo =
        id == KZxExprFunctionOp::kPow || id == KZxExprFunctionOp::kMax || id == KZxExprFunctionOp::kMin;
    const auto used = operands.first(takesTwo ? std::min<std::size_t>(operands.size(), 2) : 1);
    if (!IsWhole(used))
        return Emit({.code = Code::kNode, .node = &call}, call);
    const Code code = !takesTwo ? Code::kCall : used.size() == 2 ? Code::kCallTwo : Code::kFirst;
    AddWith({.code = code, .function = id, .row = &BuiltinFunction(id)}, call, *used[0],
            used.size() == 2 ? used[1].get() : nullptr);
}

void KZxExprProgram::Builder::AddWith(Step step, KZxExprTree& node, KZxExprTree& left, KZxExprTree* right) {
    // The step reads its own operands after those on the stack, so a left one that it reads must come out of turn.
    // Only a number may: it neither fails nor calls anything.
    const bool ownsRight = right && Take(step, step.right, *right, false);
    const bool ownsLeft = Take(step, step.left, left, right && !ownsRight);
    const std::uint32_t leftStep = ownsLeft ? Link::kNoParent : AddOperand(left);
    const std::uint32_t rightStep = !right || ownsRight ? Link::kNoParent : AddOperand(*right);
    step.operands = static_cast<std::uint8_t>(!ownsLeft + (right && !ownsRight));
    Emit(step, node);

    const auto parent = static_cast<std::uint32_t>(m_program.m_steps.size() - 1);
    const auto join = [&](std::uint32_t operand, std::uint8_t position) {
        if (operand != Link::kNoParent)
            m_program.m_links[operand] = {m_program.m_links[operand].node, parent, position};
    };
    join(leftStep, 0);
    join(rightStep, 1);
}

std::uint32_t KZxExprProgram::Builder::AddOperand(KZxExprTree& operand) {
    Add(operand);
    return static_cast<std::uint32_t>(m_program.m_steps.size() - 1);
}

bool KZxExprProgram::Builder::Take(Step& step, Source& source, KZxExprTree& operand, bool numberOnly) {
    KZxExprTree* inner = &operand;
    while (typeid(*inner) == typeid(KZxExprParenOp) && inner->GetOperands()[0])
        inner = inner->GetOperands()[0].get();
    if (IsNumber(*inner) && step.left != Source::kNumber && step.right != Source::kNumber) {
        source = Source::kNumber;
        step.value = static_cast<KZxExprNumeric*>(inner)->GetCoreValue();
    } else if (IsVariable(*inner) && !numberOnly && !step.node) {
        source = Source::kVariable;
        step.node = inner;
    } else {
        return false;
    }
    for (KZxExprTree* walk = &operand; walk != inner; walk = walk->GetOperands()[0].get())
        walk->m_isInProgram = true;
    inner->m_isInProgram = true;
    return true;
}

void KZxExprProgram::Builder::Emit(const Step& step, KZxExprTree& node) {
    m_program.m_links.push_back({.node = &node});
    m_program.m_steps.push_back(step);
    m_program.m_steps.back().slot = m_height - step.operands;
    m_height = m_height + 1 - step.operands;
    m_program.m_cells = std::max(m_program.m_cells, m_height);
}

/// Runs the steps of one program. It holds the host's floating-point masks as they were after the last call that may
/// have changed them.
///
/// Each step has a handler of its own kind and sources, so that a run does no more than the nodes would.
///
/// A call that changes the tree makes the steps after it stale. The step that made the call then finishes from the
/// nodes as they are now, and hands the run over: `GoOnFrom` takes up each operator that waits for a value where it
/// stands, and evaluates its other operands node by node.
class KZxExprProgram::Machine {
public:
    /// Takes the step's operands from `stack` and leaves its value in `out`, which may be the first of them. False
    /// also for a step that succeeded but handed the run over.
    using Handler = bool (*)(Machine& machine, const Step& step, const double* stack, double& out);

    Machine(const KZxExprProgram& program, KZxCoreEvaluateCtx* context) : m_program(program), m_context(context) {}

    /// Unless `out` is the caller's result, it starts at 0, as a node's temporary does.
    static Handler For(const Step& step, bool isResult);

    bool IsHandedOver() const { return m_isHandedOver; }
    /// Gives the outcome of the run after the step `index`, which succeeded and handed the run over.
    bool GoOnFrom(std::uint32_t index, double* cells, double& result);
    /// A failure below the root leaves the result alone, but for a division's.
    bool Failed(double& result) const;

private:
    struct Modulo {
        double operator()(double x, double y) const { return std::fmod(x, y); }
    };
    struct Raise {
        double operator()(double x, double y) const { return Power(x, y); }
    };
    template <class Operation>
    struct Arithmetic;
    struct Divide;
    struct CallTwo;
    struct Negate;
    struct Call;
    struct First;

    /// A family's step: `Family::Apply` takes the operands' values, and a failed read gives `Family::Failed`.
    template <class Family, Source kLeft, Source kRight>
    static bool Run(Machine& machine, const Step& step, const double* stack, double& out);
    /// The same, reading a variable in every way that it may be read.
    template <class Family, Source kLeft, Source kRight>
    static bool RunWhole(Machine& machine, const Step& step, const double* stack, double& out);
    template <class Family, Source kLeft, Source kRight>
    [[gnu::noinline]] static bool RunSlowly(Machine& machine, const Step& step, const double* stack, double& out) {
        return RunWhole<Family, kLeft, kRight>(machine, step, stack, out);
    }
    /// What a step of one operand or two leaves when an operand fails. Most leave their value alone.
    struct Failing {
        static constexpr bool kBinary = true;
        static bool Failed(double&) { return false; }
    };

    /// The instance of a family of handlers for the step's sources.
    template <class Family>
    static Handler BySources(const Step& step);

    static bool Number(Machine&, const Step& step, const double*, double& out) {
        out = step.value;
        return true;
    }
    static bool Variable(Machine& machine, const Step& step, const double*, double& out) {
        auto& variable = static_cast<KZxExprVariable&>(*step.node);
        return machine.ReadPlainly(variable, out) || (machine.ReadOther(variable, out) && machine.GoesOn());
    }
    static bool Random(Machine&, const Step&, const double*, double& out) {
        out = RandomNumber();
        return true;
    }
    static bool Fail(Machine&, const Step&, const double*, double&) { return false; }
    template <bool kIsResult>
    static bool Node(Machine& machine, const Step& step, const double*, double& out) {
        if constexpr (!kIsResult)
            out = 0.0;
        return machine.AfterCall(step.node->CoreEvaluate(out, machine.m_context)) && machine.GoesOn();
    }

    /// Reads one operand. A variable that fails leaves its value to be ignored.
    template <Source kSource>
    bool Read(const Step& step, const double*& stack, double& value) {
        if constexpr (kSource == Source::kStack)
            value = *stack++;
        else if constexpr (kSource == Source::kNumber)
            value = step.value;
        else
            return Read(static_cast<KZxExprVariable&>(*step.node), value);
        return true;
    }
    /// Reads one operand as `Read` does, where that needs no call: a real without a context. False for any other read.
    template <Source kSource>
    bool TryRead(const Step& step, const double*& stack, double& value) const {
        if constexpr (kSource == Source::kStack)
            value = *stack++;
        else if constexpr (kSource == Source::kNumber)
            value = step.value;
        else {
            // The class that the record holds, if it holds one; the others are asked on the whole path.
            const YlmRefBase& reference = static_cast<KZxExprVariable&>(*step.node).GetVariable();
            if (m_context || !reference.HasTarget())
                return false;
            const YlmMetaType* meta = reference.GetTarget()->GetIRef()->Meta();
            if (!meta || meta != KZxReal::s_metaType)
                return false;
            value = static_cast<const KZxReal*>(reference.GetTarget())->GetNominalValue();
        }
        return true;
    }
    bool Read(KZxExprVariable& variable, double& value) {
        return ReadPlainly(variable, value) || ReadOther(variable, value);
    }
    /// A real without a context. False, with nothing read, for any other variable.
    bool ReadPlainly(KZxExprVariable& variable, double& value) const {
        // An object made as a real needs no test of its class.
        const YlmRefBase& reference = variable.GetVariable();
        if (!m_context && reference.HasTarget() && Ylm::MetaTypeOf(reference) == KZxReal::s_metaType) {
            value = static_cast<const KZxReal*>(reference.GetTarget())->GetNominalValue();
            return true;
        }
        return false;
    }
    [[gnu::noinline]] bool ReadOther(KZxExprVariable& variable, double& value) {
        // A context may call the host or convert units.
        if (m_context)
            return AfterCall(variable.KZxExprVariable::CoreEvaluate(value, m_context));
        const KZxReal* real = Ylm::Cast<KZxReal>(variable.GetVariable());
        value = real ? real->GetNominalValue() : 0.0;
        return real != nullptr;
    }
    /// Takes the masks again after a call that may have changed them, and notes whether it changed the tree.
    bool AfterCall(bool succeeded) {
        m_arithmetic = KZxArithmetic();
        m_isTreeChanged = m_isTreeChanged || !m_program.IsCurrent();
        return succeeded;
    }
    /// Whether the steps after the present one may run: false, handing the run over, once the tree has changed.
    bool GoesOn() { return !m_isTreeChanged || HandOver(); }
    bool HandOver() {
        m_isHandedOver = true;
        return false;
    }

    /// Gives the step's value from the `known` values of its first operands and the nodes of the others.
    bool Finish(const Step& step, unsigned known, double x, double y, double& out);
    /// The step's own arithmetic.
    bool Apply(const Step& step, double x, double y, double& out);
    /// Evaluates an operand that no step has evaluated.
    bool Evaluate(KZxExprTree* operand, double& value) {
        return operand && AfterCall(operand->CoreEvaluate(value, m_context));
    }

    const KZxExprProgram& m_program;
    KZxCoreEvaluateCtx* m_context;
    KZxArithmetic m_arithmetic;
    bool m_isTreeChanged = false; ///< By a call during this run.
    bool m_isHandedOver = false;
};

template <class Family, KZxExprProgram::Source kLeft, KZxExprProgram::Source kRight>
bool KZxExprProgram::Machine::RunWhole(Machine& machine, const Step& step, const double* stack, double& out) {
    double x = 0.0;
    double y = 0.0;
    if (!machine.Read<kLeft>(step, stack, x))
        return Family::Failed(out);
    if constexpr (kLeft == Source::kVariable) {
        // The right operand that the step holds may have changed or gone.
        if (machine.m_isTreeChanged)
            return machine.Finish(step, 1, x, y, out) && machine.HandOver();
    }
    // The right operand is read only when the left one could be.
    if (Family::kBinary && !machine.Read<kRight>(step, stack, y))
        return Family::Failed(out);
    if constexpr (Family::kBinary && kRight == Source::kVariable)
        return Family::Apply(machine, step, x, y, out) && machine.GoesOn();
    return Family::Apply(machine, step, x, y, out);
}

template <class Family, KZxExprProgram::Source kLeft, KZxExprProgram::Source kRight>
bool KZxExprProgram::Machine::Run(Machine& machine, const Step& step, const double* stack, double& out) {
    constexpr bool kReadsVariable = kLeft == Source::kVariable || (Family::kBinary && kRight == Source::kVariable);
    if constexpr (!kReadsVariable) {
        return RunWhole<Family, kLeft, kRight>(machine, step, stack, out);
    } else {
        // A variable that needs more than a plain read starts the step again, on the path that keeps no value in
        // hand across a call: reading a real has no effect.
        double x = 0.0;
        double y = 0.0;
        const double* cursor = stack;
        if (machine.TryRead<kLeft>(step, cursor, x) && (!Family::kBinary || machine.TryRead<kRight>(step, cursor, y)))
            [[likely]]
            return Family::Apply(machine, step, x, y, out);
        return RunSlowly<Family, kLeft, kRight>(machine, step, stack, out);
    }
}

template <class Operation>
struct KZxExprProgram::Machine::Arithmetic : Failing {
    static bool Apply(Machine& machine, const Step&, double x, double y, double& out) {
        return machine.m_arithmetic(out, Operation(), x, y);
    }
};

struct KZxExprProgram::Machine::Divide : Failing {
    static bool Apply(Machine& machine, const Step&, double dividend, double divisor, double& out) {
        if (!IsZeroDivisor(divisor))
            return machine.m_arithmetic(out, std::divides(), dividend, divisor);
        return Failed(out);
    }
    static bool Failed(double& out) {
        out = std::numeric_limits<double>::max();
        return false;
    }
};

struct KZxExprProgram::Machine::CallTwo : Failing {
    static bool Apply(Machine& machine, const Step& step, double x, double w, double& out) {
        return EvaluateTwoArguments(step.function, x, w, out, machine.m_arithmetic);
    }
};

struct KZxExprProgram::Machine::Negate : Failing {
    static constexpr bool kBinary = false;
    static bool Apply(Machine& machine, const Step&, double x, double, double& out) {
        return machine.m_arithmetic(out, std::multiplies(), x, -1.0);
    }
};

struct KZxExprProgram::Machine::Call : Failing {
    static constexpr bool kBinary = false;
    static bool Apply(Machine& machine, const Step& step, double x, double, double& out) {
        return EvaluateOneArgument(*step.row, step.function, x, out, machine.m_context, machine.m_arithmetic);
    }
};

struct KZxExprProgram::Machine::First : Failing {
    static constexpr bool kBinary = false;
    static bool Apply(Machine&, const Step&, double x, double, double& out) {
        out = x;
        return true;
    }
};

template <class Family>
KZxExprProgram::Machine::Handler KZxExprProgram::Machine::BySources(const Step& step) {
    using enum Source;
    const auto right = [&step]<Source kLeft>() -> Handler {
        if (step.right == kNumber)
            return Run<Family, kLeft, kNumber>;
        return step.right == kVariable ? Run<Family, kLeft, kVariable> : Run<Family, kLeft, kStack>;
    };
    if (step.left == kNumber)
        return right.template operator()<kNumber>();
    return step.left == kVariable ? right.template operator()<kVariable>() : right.template operator()<kStack>();
}

KZxExprProgram::Machine::Handler KZxExprProgram::Machine::For(const Step& step, bool isResult) {
    switch (step.code) {
    case Code::kNumber:
        return Number;
    case Code::kVariable:
        return Variable;
    case Code::kRandom:
        return Random;
    case Code::kFail:
        return Fail;
    case Code::kNode:
        return isResult ? Node<true> : Node<false>;
    case Code::kNegate:
        return BySources<Negate>(step);
    case Code::kCall:
        return BySources<Call>(step);
    case Code::kFirst:
        return BySources<First>(step);
    case Code::kAdd:
        return BySources<Arithmetic<KZxSum>>(step);
    case Code::kSubtract:
        return BySources<Arithmetic<std::minus<>>>(step);
    case Code::kMultiply:
        return BySources<Arithmetic<KZxProduct>>(step);
    case Code::kDivide:
        return BySources<Divide>(step);
    case Code::kModulo:
        return BySources<Arithmetic<Modulo>>(step);
    case Code::kPower:
        return BySources<Arithmetic<Raise>>(step);
    case Code::kCallTwo:
        return BySources<CallTwo>(step);
    }
    return Fail;
}

bool KZxExprProgram::Machine::Finish(const Step& step, unsigned known, double x, double y, double& out) {
    const KZxExprTree::Operands operands = m_program.m_links[&step - m_program.m_steps.data()].node->GetOperands();
    switch (step.code) {
    case Code::kNegate:
    case Code::kCall:
        return Apply(step, x, y, out);
    case Code::kFirst:
    case Code::kCallTwo:
        // As the call does, by the arguments that it has now.
        if (known < 2 && operands.size() == 1) {
            out = x;
            return true;
        }
        return (known == 2 || Evaluate(operands[1].get(), y)) && CallTwo::Apply(*this, step, x, y, out);
    case Code::kDivide:
        if (known < 2 && !Evaluate(operands[1].get(), y))
            return Divide::Failed(out);
        return Apply(step, x, y, out);
    default:
        return (known == 2 || Evaluate(operands[1].get(), y)) && Apply(step, x, y, out);
    }
}

bool KZxExprProgram::Machine::Apply(const Step& step, double x, double y, double& out) {
    switch (step.code) {
    case Code::kNegate:
        return Negate::Apply(*this, step, x, y, out);
    case Code::kCall:
        return Call::Apply(*this, step, x, y, out);
    case Code::kFirst:
        return First::Apply(*this, step, x, y, out);
    case Code::kAdd:
        return Arithmetic<KZxSum>::Apply(*this, step, x, y, out);
    case Code::kSubtract:
        return Arithmetic<std::minus<>>::Apply(*this, step, x, y, out);
    case Code::kMultiply:
        return Arithmetic<KZxProduct>::Apply(*this, step, x, y, out);
    case Code::kDivide:
        return Divide::Apply(*this, step, x, y, out);
    case Code::kModulo:
        return Arithmetic<Modulo>::Apply(*this, step, x, y, out);
    case Code::kPower:
        return Arithmetic<Raise>::Apply(*this, step, x, y, out);
    case Code::kCallTwo:
        return CallTwo::Apply(*this, step, x, y, out);
    default:
        return false; // The others take no operand.
    }
}

bool KZxExprProgram::Machine::GoOnFrom(std::uint32_t index, double* cells, double& result) {
    const std::vector<Step>& steps = m_program.m_steps;
    const auto last = static_cast<std::uint32_t>(steps.size() - 1);
    while (index != last) {
        // The values of the parent's operands before this one lie on the stack below it, or in the step itself.
        const Link& link = m_program.m_links[index];
        const Step& parent = steps[link.parent];
        const double value = cells[steps[index].slot];
        double x = value;
        double y = 0.0;
        if (link.position == 1) {
            x = parent.left == Source::kStack ? cells[parent.slot] : parent.value;
            y = value;
        }
        double temporary = 0.0;
        if (!Finish(parent, link.position + 1u, x, y, link.parent == last ? result : temporary))
            return link.parent == last ? false : Failed(result);
        if (link.parent != last)
            cells[parent.slot] = temporary;
        index = link.parent;
    }
    return true;
}

bool KZxExprProgram::Machine::Failed(double& result) const {
    if (m_program.m_steps.back().code == Code::kDivide)
        result = std::numeric_limits<double>::max();
    return false;
}

KZxExprProgram::KZxExprProgram(KZxExprTree& root) {
    Builder(*this).Add(root);
    // A root that evaluates itself would run its own program again.
    if (m_steps.size() == 1 && m_steps[0].node == &root) {
        m_steps.clear();
        m_links.clear();
        m_cells = 0;
    }
    for (Step& step : m_steps)
        step.handler = Machine::For(step, &step == &m_steps.back());
}

KZxExprProgram::~KZxExprProgram() = default;

inline bool KZxExprProgram::RunOn(double* cells, double& result, KZxCoreEvaluateCtx* context) const {
    ++m_runs;
    const HqxScopeExit done([this] { --m_runs; });
    Machine machine(*this, context);
    const Step& last = m_steps.back();
    for (const Step* step = m_steps.data(); step != &last; ++step) {
        double* operands = cells + step->slot;
        if (!step->handler(machine, *step, operands, *operands)) {
            if (machine.IsHandedOver())
                return machine.GoOnFrom(static_cast<std::uint32_t>(step - m_steps.data()), cells, result);
            return machine.Failed(result);
        }
    }
    return last.handler(machine, last, cells + last.slot, result) || machine.IsHandedOver();
}

bool KZxExprProgram::Run(double& result, KZxCoreEvaluateCtx* context) const {
    constexpr std::uint32_t kLocalCells = 32;
    if (m_cells > kLocalCells) [[unlikely]] {
        const std::unique_ptr<double[]> spilled(new double[m_cells]);
        return RunOn(spilled.get(), result, context);
    }
    double local[kLocalCells];
    return RunOn(local, result, context);
}

const KZxExprProgram* KZxExprProgram::Renew(KZxExprTree& root, bool& wasEvaluated, KZxExprProgramOwner& program) {
    // One evaluation is not worth a program: many trees are evaluated once, when they are made.
    if (!program && !wasEvaluated) {
        wasEvaluated = true;
        return nullptr;
    }
    if (program && program->m_runs != 0)
        return nullptr;
    program.reset(new KZxExprProgram(root));
    return program->m_cells == 0 ? nullptr : program.get();
}

// The tree's side

void KZxExprProgramDeleter::operator()(KZxExprProgram* program) const {
    delete program;
}

void KZxExprTree::MakeProgramsStale() {
    KZxExprProgram::NoteEdit();
}
