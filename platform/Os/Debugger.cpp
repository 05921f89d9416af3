/*
 * Passes debugger output to one sink shared by the whole process; wide text is converted to UTF-8
 * first and then takes the same path as narrow text.
 */
#include <Os/Debugger.h>

#include <Hqx/String.h>
#include <Os/Immortal.h>

#include <utility>

namespace Os {
namespace {

struct Debugger {
    DebuggerSink sink;
};

} // namespace

DebuggerSink SetDebuggerSink(DebuggerSink sink) {
    return std::exchange(Immortal<Debugger>().sink, std::move(sink));
}

void OutputDebugStringA(std::string_view text) {
    if (const DebuggerSink& sink = Immortal<Debugger>().sink)
        sink(text);
}

void OutputDebugStringW(std::wstring_view text) {
    OutputDebugStringA(Hqx::MakeNarrowString(text));
}

} // namespace Os
