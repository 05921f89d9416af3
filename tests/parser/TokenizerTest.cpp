/*
 * Cuts texts into chains of tokens and checks types, positions, values and formats. Tokenizer
 * returns a linked chain that a KZxExprTokenLifetime holds while a test walks it, starting with a
 * head token that most checks skip. Long input, the forms of operator new and the rounding of
 * typed numbers have tests of their own. The last test cuts random texts twice, with and without a
 * host's tokenizer listed, and expects identical chains.
 */
#include <support/Host.h>

#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>

#include <Units/Names/Characters.h>

#include <Hqx/String.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {

/// "type:start-end" for each token after the first.
std::string ChainOf(const std::wstring& text) {
    // Positions here count from 0 and include the last character, unlike the spans that the parser
    // reports.
    const KZxExprTokenLifetime chain(KZxUnitEquationParser::Tokenizer(text));
    std::string listing;
    for (const KZxExprToken* token = chain.Head()->next; token; token = token->next)
        listing +=
            std::to_string(token->Type()) + ':' + std::to_string(token->start) + '-' + std::to_string(token->end) + ' ';
    return listing;
}

// Compares the library's own character classes with the platform's for each ASCII character, so
// the two must not differ on any of them.
TEST(Tokenizer, KnowsTheLocalesClassesOfAsciiCharacters) {
    for (wchar_t c = 0; KZxCharacters::IsAscii(c); ++c) {
        EXPECT_EQ(KZxCharacters::IsSpace(c), Os::IsSpace(c)) << static_cast<int>(c);
        EXPECT_EQ(KZxCharacters::IsPunct(c), Os::IsPunct(c)) << static_cast<int>(c);
    }
}

// Type 2 closes a text that was cut completely and stands at its length. A bad character instead
// gives one token of type 0 that runs to the end, and nothing follows it: in 3 # 4 it covers 2 to
// 4. A fraction is one number only when a length unit follows. In 1-1/2" that number covers 2 to 5
// and the inch token 5 to 5, so both hold the mark.
TEST(Tokenizer, CutsTextIntoOperatorsNumbersNamesAndABadRest) {
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L" \u3000", "2:2-2 "},
        {L"+-*/();=%^", "3:0-0 4:1-1 5:2-2 6:3-3 7:4-4 8:5-5 9:6-6 10:7-7 12:8-8 13:9-9 2:10-10 "},
        {L"x1=2 µm", "14:0-1 10:2-2 11:3-3 14:5-6 2:7-7 "},
        {L"3 # 4", "11:0-0 0:2-4 "},
        {L"3em", "0:0-2 "},
        {L"2e+", "11:0-1 3:2-2 2:3-3 "},
        {L"3/4", "11:0-0 6:1-1 11:2-2 2:3-3 "},
        {L"1 1/3", "11:0-0 11:2-2 6:3-3 11:4-4 2:5-5 "},
        {L"1-1/2\"", "11:0-0 4:1-1 11:2-5 14:5-5 2:6-6 "},
        {L"1.5\"", "11:0-2 0:3-3 "},
        {L"30°", "11:0-1 14:2-2 2:3-3 "},
    };
    for (const auto& [text, chain] : cases)
        EXPECT_EQ(ChainOf(text), chain) << text;
}

// Feet and inches make one number in feet: 5'-6 1/2" is 5 + 6.5 / 12. Degrees, minutes and seconds
// make one in degrees. A part without its mark is left out, so 5' 6 has length 2 and value 5.
// Exponents out of range do not fail: 1e999 becomes DBL_MAX and 1e-400 becomes 0.
TEST(Tokenizer, ReadsEveryFormOfNumber) {
    const std::wstring manyDecimals = L"0.5" + std::wstring(400, L'0');
    // clang-format off
    const struct { std::wstring text; double value; int precision, format; std::size_t length; const wchar_t* unit; } cases[] = {
        {L",5", 0.5, 1, 0, 2, L""}, {L"5.", 5, 0, 0, 2, L""}, {L"5.e3", 5000, -4, 0, 4, L""},
        {L"1.25e-1", 0.125, 3, 0, 7, L""}, {L"1.5E+1", 15, 0, 0, 6, L""}, {L"1e5", 1e5, -6, 0, 3, L""},
        {L"1e999", DBL_MAX, -1000, 0, 5, L""}, {L"1e-400", 0, 400, 0, 6, L""}, {L"0e999", 0, -1000, 0, 5, L""},
        {manyDecimals, 0.5, 401, 0, 403, L""},
        {L"1 1/2\"", 1.5, 1, 1, 6, L"inch"}, {L"1 1/2 x", 1.5, 1, 1, 6, L""}, {L"3 / 128 in", 3.0 / 128, 7, 1, 10, L"inch"},
        {L"6\"", 6, 8, 1, 2, L"inch"}, {L"5 ' - 6\"", 5.5, 8, 2, 8, L"foot"}, {L"5' 6", 5, 8, 2, 2, L"foot"},
        {L"5'-6 1/2\"", 5 + 6.5 / 12, 1, 2, 9, L"foot"}, {L"5' 1/4\"", 5 + 0.25 / 12, 2, 2, 7, L"foot"},
        {L"30°15' ", 30.25, 1, 0, 7, L"degree"}, {L"30 deg 15' 20", 30.25, 1, 0, 10, L"degree"},
        {L"30°15'20.5\"", 30.25 + 20.5 / 3600, 3, 0, 11, L"degree"},
    };
    // clang-format on
    for (const auto& [text, value, precision, format, length, unit] : cases) {
        // Adds the text to the message of every check in this round, as the checks themselves do
        // not name it.
        SCOPED_TRACE(Hqx::MakeNarrowString(text));
        const KZxExprTokenLifetime chain(KZxUnitEquationParser::Tokenizer(text));
        const KZxExprToken& number = *chain.Head()->next;
        // Stops at once on another type, since the checks after it make sense only for a number.
        ASSERT_EQ(number.Type(), KZxExprToken::Number);
        EXPECT_DOUBLE_EQ(number.GetValue(), value);
        EXPECT_EQ(std::tuple(number.precision, number.valueFormat, number.text.size()),
                  std::tuple(precision, format, length));
        // A unit that belongs to the number starts on the number's last character. Any other token
        // starts later, and the case then expects no unit, as for the x in 1 1/2 x.
        EXPECT_EQ(number.next->start == number.end ? number.next->text : L"", unit);
    }
}

TEST(Tokenizer, CutsALongTextOfNumbersAndBlanks) {
    // Each number is read up to its end and no further: read to the end of the text at each, these would take many
    // seconds.
    std::wstring text;
    // Each 1 before a blank and digits could be the whole part of a mixed fraction, so the reader
    // has to look beyond the blank. The text has 250,000 characters and two numbers in every five.
    for (int i = 0; i < 50000; ++i)
        text += L"1 22 ";
    const KZxExprTokenLifetime chain(KZxUnitEquationParser::Tokenizer(text));
    int numbers = 0;
    for (const KZxExprToken* token = chain.Head(); token; token = token->next)
        numbers += token->Type() == KZxExprToken::Number ? 1 : 0;
    EXPECT_EQ(numbers, 100000);
}

/// A host's token that asks for more alignment than the library's own.
struct alignas(64) WideToken : KZxExprToken {
    using KZxExprToken::KZxExprToken;
};

// A class that declares its own operator new hides the global forms, so plain, nothrow, aligned
// and placement new each have to work on a token.
TEST(Tokenizer, MakesAHostsTokensInEveryFormOfNew) {
    std::vector<std::unique_ptr<KZxExprToken>> tokens;
    for (int i = 0; i < 8; ++i) {
        tokens.emplace_back(new KZxExprToken(KZxExprToken::Name));
        tokens.emplace_back(new (std::nothrow) KZxExprToken(KZxExprToken::Name));
        ASSERT_NE(tokens.back(), nullptr);
    }
    std::vector<std::unique_ptr<WideToken>> wide;
    // A single block could lie on a 64-byte boundary by chance, eight in a row hardly.
    for (int i = 0; i < 8; ++i) {
        wide.emplace_back(new WideToken(KZxExprToken::Name));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.back().get()) % alignof(WideToken), 0u);
    }
    alignas(KZxExprToken) std::byte place[sizeof(KZxExprToken)];
    KZxExprToken* placed = new (place) KZxExprToken(KZxExprToken::Name, 0, 2, L"kg");
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(place));
    EXPECT_EQ(KZxExprTokenLifetime(KZxUnitEquationParser::Tokenizer(L"kg")).Head()->next->text, placed->text);
    // The token lives in a local buffer, so its destructor is called by hand and nothing is
    // deleted.
    placed->~KZxExprToken();
}

double NumberOf(const std::wstring& text) {
    const KZxExprTokenLifetime chain(KZxUnitEquationParser::Tokenizer(text));
    // Expects the number to be the first thing in the text, right after the head token.
    const KZxExprToken& number = *chain.Head()->next;
    EXPECT_EQ(number.Type(), KZxExprToken::Number) << Hqx::MakeNarrowString(text);
    return number.GetValue();
}

TEST(Tokenizer, HoldsATypedNumberAsTheDoubleNearestToIt) {
    // The value has to be exactly 1990 and not a neighbouring double, because a power of a
    // negative base needs to see a whole exponent.
    EXPECT_EQ(NumberOf(L"19.9e2"), 1990.0);
    EXPECT_EQ(NumberOf(L"30°15'6.671008\""), 30.25 + 6.671008 / 3600);
    // Either mark, with or without a whole part.
    const char* const exponents[] = {"", "e2", "E-3", "e+1", "e-12", "e21", "e0"};
    // For i = 5 the whole part is 0 and the decimals are 3645, so text is 0.3645e21. The leading
    // zero is dropped and, as i is odd, the point becomes a comma, which makes the typed form
    // ,3645e21. The largest products stay below 2^31.
    for (int i = 0; i < 2400; ++i) {
        char text[32];
        const int whole = i % 5 == 0 ? 0 : i * 7919 % 100000;
        std::snprintf(text, sizeof text, "%d.%04d%s", whole, i * 104729 % 10000, exponents[i % 7]);
        std::wstring typed = Hqx::MakeWideString(whole == 0 ? text + 1 : text);
        if (i % 2)
            typed[typed.find(L'.')] = L',';
        // The reference is read from the unchanged text, with its point and leading zero, which
        // strtod needs in the C locale.
        EXPECT_EQ(NumberOf(typed), std::strtod(text, nullptr)) << text;
    }
}

/// Every field of every token.
std::wstring ListingOf(const std::wstring& text) {
    const KZxExprTokenLifetime chain(KZxUnitEquationParser::Tokenizer(text));
    std::wstring listing;
    for (const KZxExprToken* token = chain.Head(); token; token = token->next) {
        // The value is listed by its bits, so a difference in the last place or in the sign of a
        // zero shows up too.
        listing += std::to_wstring(token->Type()) + L' ' + std::to_wstring(token->start) + L'-' +
                   std::to_wstring(token->end) + L" [" + token->text + L"] " +
                   std::to_wstring(std::bit_cast<std::uint64_t>(token->value)) + L' ' +
                   std::to_wstring(token->precision) + L' ' + std::to_wstring(token->valueFormat) + L'\n';
    }
    return listing;
}

/// A host's tokenizer that takes nothing. While one is listed, every tokenizer measures every position.
struct TakingNothing : KZxExprTokenizer {
    int Tokenize(const std::wstring&, int, bool, KZxExprToken*&) override { return 0; }
};

TEST(Tokenizer, CutsTheSameTokensWhenEveryTokenizerIsAsked) {
    // Names, numbers in every form, marks that end or continue them, and characters that no tokenizer takes.
    // clang-format off
    const std::wstring pieces[] = {
        L"kg", L"m", L"mm", L"s", L"x_1", L"a:b", L"\u00B5m", L"\u00B0", L"deg", L"in", L"\u30A2\u30FC", L"\u00E9t\u00E9",
        L"0", L"12", L"3.5", L",5", L".", L",", L"1e3", L"2E-", L"1e999", L"1e-400", L"e", L"1/2", L"1 3/4\"", L"5'",
        L"6\"", L"5' 6\"", L"30\u00B015'", L"'", L"\"", L"/", L"^", L"*", L"(", L")", L"-", L"+", L"=", L";", L"%", L" ",
        L"  ", L"\t", L"#", L"\u3000", L"_", L":", L"@",
    };
    // clang-format on
    const int seeds = std::getenv("VEXADIL_TOKENIZER_SEEDS") ? std::atoi(std::getenv("VEXADIL_TOKENIZER_SEEDS")) : 2000;
    for (int seed = 0; seed < seeds && !HasFailure(); ++seed) {
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        std::wstring text;
        // Joins 0 to 12 pieces without separators, so neighbours can merge into new forms: 1e3
        // after 12 reads as 121e3. A count of 0 tests the empty text.
        for (int count = std::uniform_int_distribution(0, 12)(random); count > 0; --count)
            text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        // Reading a number may fault, which a host that unmasks faults must not receive as a signal.
        feenableexcept(seed % 2 == 0 ? 0 : FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID | FE_DIVBYZERO);
        // Has to run before nothing is constructed, because from then on its tokenizer is listed.
        // It goes at the end of each round, so the next seed starts without it.
        const std::wstring byOwn = ListingOf(text);
        const TakingNothing nothing;
        const std::wstring byAll = ListingOf(text);
        // Masks the faults again before the comparison, so that the test framework does not run
        // with them unmasked.
        fedisableexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(byAll, byOwn) << "seed " << seed << ": " << Hqx::MakeNarrowString(text);
    }
}

} // namespace
