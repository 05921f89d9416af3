#pragma once

#include <string>
#include <vector>

/// The parser's texts by code. Empty until they are first asked for.
struct KZxParserStringCache {
    std::vector<std::wstring> texts;
};
