#pragma once

#include <vexadil/Export.h>
#include <vexadil/units/DisplaySettings.h>

#include <list>
#include <new>
#include <string>
#include <utility>

/// One link of a tokenized text. Deleting a token does not delete those that follow.
class VEXADIL_API KZxExprToken {
public:
    enum TokenIdentifier : std::int32_t {
        Error = 0, ///< The rest of the text.
        Begin,
        End,
        Plus,
        Minus,
        Mult,
        Div,
        OpenParen,
        CloseParen,
        Separator,
        Equals,
        Number,
        Modulo,
        Power,
        Name,
        // What the parser makes of a name that it resolves.
        Variable,
        Function,
        Unit,
        Constant,
    };

    explicit KZxExprToken(TokenIdentifier type, int start = 0, int end = 0, std::wstring text = {})
        : start(start), end(end), text(std::move(text)), type(type) {}

    /// The library keeps the rooms of a few hundred deleted tokens for the next ones, since every parse makes and
    /// deletes a token for each word and sign.
    static void* operator new(std::size_t size);
    static void operator delete(void* room, std::size_t size) noexcept;
    // The other forms, which these would hide from a host's code, are the global ones.
    static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
        return ::operator new(size, tag);
    }
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void* operator new(std::size_t size, void* place) noexcept { return ::operator new(size, place); }
    static void operator delete(void* room, const std::nothrow_t& tag) noexcept { ::operator delete(room, tag); }
    static void operator delete(void* room, std::size_t size, std::align_val_t alignment) noexcept {
        ::operator delete(room, size, alignment);
    }
    static void operator delete(void* room, void* place) noexcept { ::operator delete(room, place); }

    TokenIdentifier Type() const { return type; }
    double GetValue() const { return value; }

    int start = 0; ///< The indexes of the first and the last character.
    int end = 0;
    std::wstring text;
    KZxExprToken* next = nullptr;
    TokenIdentifier type = Error;
    double value = 0.0;
    std::int16_t precision = -1; ///< How finely a number was written; -1 for none.
    KZxUnit::EnglishLengthDisplay valueFormat = KZxUnit::kDecimalLength;
};

/// Owns a chain of tokens.
class VEXADIL_API KZxExprTokenLifetime {
public:
    explicit KZxExprTokenLifetime(KZxExprToken* head = nullptr) : m_head(head) {}
    KZxExprTokenLifetime(KZxExprTokenLifetime&& other) noexcept : m_head(other.detach()) {}
    KZxExprTokenLifetime& operator=(KZxExprTokenLifetime other) noexcept {
        std::swap(m_head, other.m_head);
        return *this;
    }
    ~KZxExprTokenLifetime();

    KZxExprToken* Head() const { return m_head; }
    KZxExprToken* detach() { return std::exchange(m_head, nullptr); }

private:
    KZxExprToken* m_head = nullptr;
};

/// Recognises one kind of token. At each position the one that accepts the most wins, the older one on a tie.
class VEXADIL_API KZxExprTokenizer {
public:
    /// Joins the list for as long as it lives. A copy does not.
    KZxExprTokenizer();
    KZxExprTokenizer(const KZxExprTokenizer&) = default;
    KZxExprTokenizer& operator=(const KZxExprTokenizer&) = default;
    virtual ~KZxExprTokenizer();

    /// Returns how many characters from `position` on it accepts. With `commit`, and then only, `token` becomes a new
    /// token or a short chain of them.
    virtual int Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) = 0;

    static std::list<KZxExprTokenizer*>& TokenizerList();
};

/// `1.5`, `1,5` and `15e-1`.
class VEXADIL_API KZxExprTokenizerDecimal : public KZxExprTokenizer {
public:
    int Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) override;
};

/// `1 1/2`, `1 1/2 in` and `3/4"`. The denominator is a power of two up to 128.
class VEXADIL_API KZxExprTokenizerFractional : public KZxExprTokenizer {
public:
    int Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) override;
};

/// `5'`, `5'-6 1/2"` and `6"`.
class VEXADIL_API KZxExprTokenizerArchitect : public KZxExprTokenizer {
public:
    int Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) override;
};

/// `30°15'` and `30°15'20.5"`.
class VEXADIL_API KZxExprTokenizerDegMinSec : public KZxExprTokenizer {
public:
    int Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) override;
};

/// The names of parameters, functions, units and constants.
class VEXADIL_API KZxExprTokenizerNFUC : public KZxExprTokenizer {
public:
    int Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) override;
};

/// Says where one parse went wrong.
class VEXADIL_API KZxParserResult {
public:
    explicit KZxParserResult(bool keepTokens = false) : m_keepTokens(keepTokens) {}

    /// Counted from 1; the text's length plus one stands for its end. Both are 0 after a success and -1 before a parse.
    int StartBadChar() const { return m_start; }
    int EndBadChar() const { return m_end; }
    /// Null unless they were to be kept.
    const KZxExprToken* Tokens() const { return m_tokens.Head(); }

private:
    friend class KZxTokenizedText;

    int m_start = -1;
    int m_end = -1;
    bool m_keepTokens = false;
    KZxExprTokenLifetime m_tokens;
};
