#pragma once

#include <vexadil/parser/Token.h>

#include <Main/Startup/ProcessWide.h>

/// The tokenizer list, and after it the library's own five in the order that settles ties.
struct KZxTokenizers {
    using List = KZxProcessWide<std::list<KZxExprTokenizer*>>;

    List m_sTokenizerList;
    KZxExprTokenizerDecimal m_sTokenizerDecimal;
    KZxExprTokenizerFractional m_sTokenizerFractional;
    KZxExprTokenizerArchitect m_sTokenizerArchitect;
    KZxExprTokenizerDegMinSec m_sTokenizerDegMinSec;
    KZxExprTokenizerNFUC m_sTokenizerNFUC;
};
