#pragma once

#include <vexadil/parser/Token.h>

#include <Main/Startup/ProcessWide.h>

/// The tokenizer list, and after it the library's own five in the order that settles ties.
struct KZxTokenizers {
    using List = KZxProcessWide<std::list<KZxExprTokenizer*>>;

    /// The tokens that these five, alone on the list, give at the position, which moves past them: what asking each
    /// of them and then the one that takes most gives, with each number and name read once. Null when none takes
    /// anything.
    static KZxExprToken* TakeOwn(const std::wstring& text, int& position);

    List m_sTokenizerList;
    KZxExprTokenizerDecimal m_sTokenizerDecimal;
    KZxExprTokenizerFractional m_sTokenizerFractional;
    KZxExprTokenizerArchitect m_sTokenizerArchitect;
    KZxExprTokenizerDegMinSec m_sTokenizerDegMinSec;
    KZxExprTokenizerNFUC m_sTokenizerNFUC;
};
