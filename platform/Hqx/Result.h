#pragma once

#include <Os/Export.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/// 0 is success, 0xE....... an error, and anything else, such as 0x2......., information.
using HqxResTypeBase = std::uint32_t;

constexpr HqxResTypeBase kHqxUserInterrupt = 0xE015032E;

/// A code and the place that raised it. Hosts match on both, so the place is a literal and never `__LINE__`.
struct HqxError {
    constexpr HqxError(HqxResTypeBase code, const char* file, std::int32_t line) : code(code), line(line), file(file) {}

    HqxResTypeBase code;
    std::int32_t line;
    const char* file;
};

/// An error with the arguments of its message.
struct HqxErrorN : HqxError {
    HqxErrorN(const HqxError& error, std::vector<std::wstring> arguments)
        : HqxError(error), arguments(std::move(arguments)) {}

    std::vector<std::wstring> arguments;
};

/// An informational code.
struct HqxResultCode : HqxError {
    constexpr explicit HqxResultCode(HqxResTypeBase code, const char* file = "", std::int32_t line = 0)
        : HqxError(code, file, line) {}
};

class VEXADIL_PLATFORM_API HqxResult {
public:
    /// Success.
    HqxResult() = default;
    /// An error also becomes the current result.
    HqxResult(const HqxError& error);
    HqxResult(const HqxErrorN& error);

    /// False for informational results too.
    bool IsOk() const { return m_error.code == 0; }
    bool IsError() const { return m_error.code >> 28 == 0xE; }
    bool IsWarning() const { return !IsOk() && !IsError(); }
    bool IsUserInterrupt() const { return m_error.code == kHqxUserInterrupt; }
    bool operator==(HqxResTypeBase code) const { return m_error.code == code; }
    void Clear() { *this = HqxResult(); }

    HqxResTypeBase Code() const { return m_error.code; }
    const char* File() const { return m_error.file; }
    std::int32_t Line() const { return m_error.line; }
    std::vector<std::wstring> Arguments() const { return m_arguments ? *m_arguments : std::vector<std::wstring>(); }

    /// The error that was built last.
    static HqxResult GetCurrentResult();
    /// The text of a message; empty when there is none.
    static std::wstring GetStringFromId(std::uint32_t id);

private:
    HqxError m_error{0, "", 0};
    std::shared_ptr<const std::vector<std::wstring>> m_arguments;
};

class VEXADIL_PLATFORM_API HqxException : public std::runtime_error {
public:
    /// `detail` says what was wrong and leads the text of `what`.
    [[noreturn]] static void Throw(const HqxError& error, const std::string& detail = {});

    HqxResTypeBase Code() const { return m_error.code; }
    const char* File() const { return m_error.file; }
    std::int32_t Line() const { return m_error.line; }

private:
    HqxException(const HqxError& error, const std::string& text) : std::runtime_error(text), m_error(error) {}

    HqxError m_error;
};
