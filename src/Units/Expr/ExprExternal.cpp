// Calls of the functions that the host's modules supply.

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>

#include <Qix/ExternalFunction.h>
#include <Units/Expr/Arithmetic.h>

#include <functional>

namespace {

// Finds and runs functions named as module text, a colon and a function name, where the module
// text may hold a second part after a bar. IsExternalFunction tests a name before a node exists,
// and SplitQualifiedName then stores its parts, which evaluation and GetFunctionText rely on. The
// node keeps no module pointer: each evaluation looks the module up again through the context's
// segment.
constexpr std::size_t kMaxPathLength = 2047;
constexpr wchar_t kBar = L'|';

/// The module's text and the function's name.
std::pair<std::wstring, std::wstring> SplitAtColon(const std::wstring& qualifiedName) {
    // The first colon divides: "App.Mod:Area" gives "App.Mod" and "Area". Without a colon the
    // module text is empty and the whole name is the function.
    const std::size_t colon = qualifiedName.find(L':');
    if (colon == std::wstring::npos)
        return {{}, qualifiedName};
    return {qualifiedName.substr(0, colon), qualifiedName.substr(colon + 1)};
}

QixExternalModule* OpenModule(QixExternalModuleFinder* finder, const std::wstring& dottedPath) {
    QixModulePath path;
    // The order matters: `path` is filled by the split before CheckModule sees it. An empty text
    // splits into no parts and still goes to the finder.
    if (!finder || !KZxExprExternalFunctionOp::SplitModulePath(dottedPath, path) || finder->CheckModule(path) != 0)
        return nullptr;
    QixExternalModule* found = finder->LookupModule(path);
    if (found)
        found->Open(path);
    return found;
}

} // namespace

bool KZxExprExternalFunctionOp::IsExternalFunction(const std::wstring& name, const KZxUnitContext& context,
                                                   std::uint32_t& argumentCount, bool& isUnitless) {
    // Set before the lookup, so it holds true even when the answer is false.
    isUnitless = true;
    const auto [path, function] = SplitAtColon(name);
    QixExternalModule* home =
        OpenModule(Ylm::FindInterface<QixExternalFunctionMgr>(Ylm::InterfaceSet(context.Manager())), path);
    // The module answers 0 for success. The argument count is asked for last, so it may be left
    // unset when the result is false.
    return home && home->HasFunction(function) == 0 && home->GetArgumentCount(function, argumentCount) == 0;
}

bool KZxExprExternalFunctionOp::SplitModulePath(const std::wstring& path, std::vector<std::wstring>& parts) {
    if (path.size() > kMaxPathLength)
        return false;
    for (std::size_t start = 0; start < path.size();) {
        // For "App.Mod" the first pass takes 0 to 3 and goes on from 4. The next finds no dot, so
        // `min` turns npos into the length 7, and the start of 8 ends the loop. Empty parts, as in
        // "A..B", are skipped.
        const std::size_t end = std::min(path.find(L'.', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

void KZxExprExternalFunctionOp::SplitQualifiedName(const std::wstring& qualifiedName) {
    std::tie(m_moduleText, m_functionName) = SplitAtColon(qualifiedName);
}

std::wstring KZxExprExternalFunctionOp::GetNameBeforeBar() const {
    // Without a bar `find` gives npos, and `substr` then returns the whole text.
    return m_moduleText.substr(0, m_moduleText.find(kBar));
}

std::wstring KZxExprExternalFunctionOp::GetNameAfterBar() const {
    const std::size_t bar = m_moduleText.find(kBar);
    return bar == std::wstring::npos ? std::wstring() : m_moduleText.substr(bar + 1);
}

void KZxExprExternalFunctionOp::SetNameAfterBar(const std::wstring& text) {
    // Whatever followed the first bar is replaced: "Mod|old" set to "new" becomes "Mod|new".
    m_moduleText = GetNameBeforeBar() + kBar + text;
}

QixExternalModule* KZxExprExternalFunctionOp::FindModule(YlmSegment* segment) const {
    QixExternalModuleFinder* finder = Ylm::FindInterface<QixExternalFunctionMgr>(Ylm::InterfaceSet(segment));
    // The static set is a fallback for the template segment alone.
    if (!finder && segment == Ylm::TemplateSegment())
        finder = Ylm::FindInterface<QixStaticExternalFunctionMgr>(Ylm::StaticInterfaceSet());
    return OpenModule(finder, GetNameBeforeBar());
}

QixExternalModule* KZxExprExternalFunctionOp::GetModule(const KZxCoreEvaluateCtx* context) const {
    QixExternalModule* home = context && context->segment ? FindModule(context->segment) : nullptr;
    // In the template segment the function is defined from the text after the bar on each lookup,
    // before the caller can invoke it.
    if (home && context->segment == Ylm::TemplateSegment())
        home->DefineFunction(m_functionName, GetNameAfterBar());
    return home;
}

std::wstring KZxExprExternalFunctionOp::GetFunctionText() const {
    std::wstring source;
    // Searches from this node, as there is no evaluation context here. The text stays empty if no
    // module is found.
    auto* finder = Ylm::FindInterface<QixExternalFunctionMgr>(Ylm::InterfaceSet(this));
    if (QixExternalModule* home = OpenModule(finder, GetNameBeforeBar()))
        home->GetFunctionSource(m_functionName, QixExternalModule::kWholeSource, source);
    return source;
}

bool KZxExprExternalFunctionOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    std::vector<double> values;
    for (const YlmOwned<KZxExprTree>& argument : m_operands) {
        // A failed argument ends the evaluation before any module is looked up and leaves `result`
        // as it was.
        if (!argument->CoreEvaluate(values.emplace_back(), context))
            return false;
    }
    QixExternalModule* home = GetModule(context);
    if (!home) {
        // A fault that the host has unmasked gives 1 in place of a signal, as in every other node.
        const KZxArithmetic arithmetic;
        // Without a module the arguments' sum is left in `result` but the call still fails: 2 and
        // 3 leave 5 with false.
        double sum = 0.0;
        for (const double value : values) {
            if (!arithmetic(sum, std::plus<>(), sum, value))
                break;
        }
        result = sum;
        return false;
    }
    std::wstring message;
    // A negative answer is a failure. It overwrites `result` with 1, and the message is not passed
    // on.
    if (home->Invoke(m_functionName, values, {}, -1, &result, message) >= 0)
        return true;
    result = 1.0;
    return false;
}
