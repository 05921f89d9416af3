#pragma once

#include <Os/Export.h>

#include <functional>
#include <string_view>

namespace Os {

/// Receives each piece of debugger output as UTF-8.
using DebuggerSink = std::function<void(std::string_view)>;

/// Returns the sink that it replaces. Without a sink the output is dropped.
VEXADIL_PLATFORM_API DebuggerSink SetDebuggerSink(DebuggerSink sink);

VEXADIL_PLATFORM_API void OutputDebugStringA(std::string_view text);
VEXADIL_PLATFORM_API void OutputDebugStringW(std::wstring_view text);

} // namespace Os
