#pragma once

#include <Os/Export.h>

#include <cstdint>

namespace Os {

/// Unicode character classes, whatever the locale of the process.
VEXADIL_PLATFORM_API bool IsSpace(wchar_t c);
VEXADIL_PLATFORM_API bool IsPunct(wchar_t c);
VEXADIL_PLATFORM_API bool IsUpper(wchar_t c);
VEXADIL_PLATFORM_API wchar_t ToUpper(wchar_t c);
VEXADIL_PLATFORM_API wchar_t ToLower(wchar_t c);

/// The first character of the decimal mark in the calling thread's locale.
VEXADIL_PLATFORM_API char DecimalMark();

/// The host's narrow code page: 65001 (UTF-8) until it is set.
VEXADIL_PLATFORM_API std::uint32_t GetACP();
VEXADIL_PLATFORM_API void SetACP(std::uint32_t codePage);

/// While it lives, the C library formats and scans numbers with English conventions on this thread.
class VEXADIL_PLATFORM_API NeutralLocaleScope {
public:
    NeutralLocaleScope();
    ~NeutralLocaleScope();
    NeutralLocaleScope(const NeutralLocaleScope&) = delete;
    NeutralLocaleScope& operator=(const NeutralLocaleScope&) = delete;

private:
    void* m_previous = nullptr;
};

} // namespace Os
