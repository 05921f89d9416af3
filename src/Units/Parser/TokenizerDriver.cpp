#include <vexadil/parser/EquationParser.h>

#include <Units/Names/Characters.h>
#include <Units/Parser/Tokenizers.h>

#include <typeinfo>

namespace {

using Token = KZxExprToken;

/// `Error` for a character that is no operator.
Token::TokenIdentifier OperatorType(wchar_t character) {
    constexpr std::pair<wchar_t, Token::TokenIdentifier> kOperators[] = {
        {L'%', Token::Modulo}, {L'(', Token::OpenParen}, {L')', Token::CloseParen}, {L'*', Token::Mult},
        {L'+', Token::Plus},   {L'-', Token::Minus},     {L'/', Token::Div},        {L';', Token::Separator},
        {L'=', Token::Equals}, {L'^', Token::Power},
    };
    for (const auto& [sign, type] : kOperators) {
        if (sign == character)
            return type;
    }
    return Token::Error;
}

/// Whether the list holds the library's own tokenizers alone, in their order. Then no host's code can take part in
/// a text, and the list cannot change while one is cut up.
bool IsOwnList(const std::list<KZxExprTokenizer*>& list) {
    const std::type_info* const kOwn[] = {&typeid(KZxExprTokenizerDecimal), &typeid(KZxExprTokenizerFractional),
                                          &typeid(KZxExprTokenizerArchitect), &typeid(KZxExprTokenizerDegMinSec),
                                          &typeid(KZxExprTokenizerNFUC)};
    if (list.size() != std::size(kOwn))
        return false;
    const std::type_info* const* own = kOwn;
    for (const KZxExprTokenizer* tokenizer : list) {
        if (typeid(*tokenizer) != **own++)
            return false;
    }
    return true;
}

/// The tokens at the position, which moves past them; null when nobody accepts what stands there. `isOwnList` lets
/// the library's own tokenizers read what stands there once, rather than each and again by the one that takes it.
Token* TakeTokens(const std::wstring& text, int& position, bool isOwnList) {
    if (const Token::TokenIdentifier type = OperatorType(text[position]); type != Token::Error) {
        auto* token = new Token(type, position, position, text.substr(position, 1));
        ++position;
        return token;
    }
    if (isOwnList)
        return KZxTokenizers::TakeOwn(text, position);
    KZxExprTokenizer* best = nullptr;
    int longest = 0;
    Token* first = nullptr;
    for (KZxExprTokenizer* tokenizer : KZxExprTokenizer::TokenizerList()) {
        if (const int length = tokenizer->Tokenize(text, position, false, first); length > longest) {
            best = tokenizer;
            longest = length;
        }
    }
    const bool isConfirmed = best && best->Tokenize(text, position, true, first) == longest;
    KZxExprTokenLifetime tokens(first);
    if (!isConfirmed || !first)
        return nullptr;
    position += longest;
    return tokens.detach();
}

} // namespace

KZxExprTokenLifetime::~KZxExprTokenLifetime() {
    while (m_head)
        delete std::exchange(m_head, m_head->next);
}

KZxExprTokenizer::KZxExprTokenizer() {
    TokenizerList().push_back(this);
}

KZxExprTokenizer::~KZxExprTokenizer() {
    if (auto* list = KZxTokenizers::List::GetIfAlive())
        list->remove(this);
}

std::list<KZxExprTokenizer*>& KZxExprTokenizer::TokenizerList() {
    return KZxTokenizers::List::Get();
}

KZxExprToken* KZxUnitEquationParser::Tokenizer(const std::wstring& text) {
    // Until the cache has been filled no language is known, and so no word.
    FillStringCache();
    KZxExprTokenLifetime chain(new Token(Token::Begin));
    const bool isOwnList = IsOwnList(KZxExprTokenizer::TokenizerList());
    const auto length = static_cast<int>(text.size());
    int position = 0;
    for (Token* tail = chain.Head();;) {
        while (position < length && KZxCharacters::IsSpace(text[position]))
            ++position;
        if (position >= length) {
            tail->next = new Token(Token::End, length, length);
            return chain.detach();
        }
        tail->next = TakeTokens(text, position, isOwnList);
        if (!tail->next) {
            tail->next = new Token(Token::Error, position, length - 1, text.substr(position));
            return chain.detach();
        }
        while (tail->next)
            tail = tail->next;
    }
}
