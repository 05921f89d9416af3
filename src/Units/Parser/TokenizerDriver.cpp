#include <vexadil/parser/EquationParser.h>

#include <Units/Names/Characters.h>
#include <Units/Parser/Tokenizers.h>

#include <array>
#include <new>
#include <optional>
#include <typeinfo>

namespace {

using Token = KZxExprToken;

constexpr std::array<Token::TokenIdentifier, 128> OperatorTable() {
    std::array<Token::TokenIdentifier, 128> table{};
    table[L'%'] = Token::Modulo;
    table[L'('] = Token::OpenParen;
    table[L')'] = Token::CloseParen;
    table[L'*'] = Token::Mult;
    table[L'+'] = Token::Plus;
    table[L'-'] = Token::Minus;
    table[L'/'] = Token::Div;
    table[L';'] = Token::Separator;
    table[L'='] = Token::Equals;
    table[L'^'] = Token::Power;
    return table;
}

/// `Error` for a character that is no operator.
Token::TokenIdentifier OperatorType(wchar_t character) {
    static constexpr std::array<Token::TokenIdentifier, 128> kOperators = OperatorTable();
    return KZxCharacters::IsAscii(character) ? kOperators[static_cast<std::size_t>(character)] : Token::Error;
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

/// The tokens at the position, which moves past them; null when nobody accepts what stands there. `ownMarks`, there
/// while the library's own tokenizers are alone on the list, lets them read what stands there once, rather than each
/// and again by the one that takes it.
Token* TakeTokens(const std::wstring& text, int& position, const std::optional<KZxTextMarks>& ownMarks) {
    if (const Token::TokenIdentifier type = OperatorType(text[position]); type != Token::Error) {
        auto* token = new Token(type, position, position, text.substr(position, 1));
        ++position;
        return token;
    }
    if (ownMarks)
        return KZxTokenizers::TakeOwn(text, position, *ownMarks);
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

KZxTokenRooms::~KZxTokenRooms() {
    while (m_first)
        ::operator delete(std::exchange(m_first, m_first->next), sizeof(Token));
}

void* KZxTokenRooms::Take() {
    if (!m_first)
        return nullptr;
    --m_count;
    return std::exchange(m_first, m_first->next);
}

bool KZxTokenRooms::Keep(void* room) {
    if (m_count == kMaxRooms)
        return false;
    m_first = new (room) Room{m_first};
    ++m_count;
    return true;
}

void* KZxExprToken::operator new(std::size_t size) {
    if (KZxTokenRooms* rooms = KZxTokenizers::Rooms::GetIfAlive(); rooms && size == sizeof(Token)) {
        if (void* room = rooms->Take())
            return room;
    }
    return ::operator new(size);
}

void KZxExprToken::operator delete(void* room, std::size_t size) noexcept {
    if (KZxTokenRooms* rooms = KZxTokenizers::Rooms::GetIfAlive(); rooms && room && size == sizeof(Token)) {
        if (rooms->Keep(room))
            return;
    }
    ::operator delete(room, size);
}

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
    std::optional<KZxTextMarks> ownMarks;
    if (IsOwnList(KZxExprTokenizer::TokenizerList()))
        ownMarks.emplace(text);
    const auto length = static_cast<int>(text.size());
    int position = 0;
    for (Token* tail = chain.Head();;) {
        while (position < length && KZxCharacters::IsSpace(text[position]))
            ++position;
        if (position >= length) {
            tail->next = new Token(Token::End, length, length);
            return chain.detach();
        }
        tail->next = TakeTokens(text, position, ownMarks);
        if (!tail->next) {
            tail->next = new Token(Token::Error, position, length - 1, text.substr(position));
            return chain.detach();
        }
        while (tail->next)
            tail = tail->next;
    }
}
