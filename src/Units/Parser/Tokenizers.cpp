#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/ParserUtil.h>

#include <Units/Algebra/Families.h>
#include <Units/Names/Characters.h>
#include <Units/Parser/Tokenizers.h>

#include <Os/FloatFaults.h>
#include <Units/Names/Words.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>

namespace {

using Parser = KZxUnitEquationParser;

constexpr wchar_t kInchCharacter = L'"';
constexpr wchar_t kFootCharacter = L'\'';
constexpr HqxStringResource kInchWords[] = {HqxStringResource(Words::kInchName),
                                            HqxStringResource(Words::kInchName + 1)};
constexpr HqxStringResource kDegreeWords[] = {HqxStringResource(Words::kDegreeName),
                                              HqxStringResource(Words::kDegreeName + 1),
                                              HqxStringResource(Words::kDegreeSymbol)};
constexpr int kFinestFraction = 7;
constexpr int kPrecisionWithoutFraction = 8;

struct Digits {
    double value = 0.0;
    int count = 0;
};

/// A value and the decimal places that it was written with, or that its denominator stands for.
struct Fraction {
    double value = 0.0;
    int precision = 0;
};

/// A position in the text. An operation that finds nothing to take leaves it where it was.
class Scanner {
public:
    Scanner(const std::wstring& text, int position) : m_text(&text), m_position(position) {}

    int Position() const { return m_position; }
    /// The characters from `start` to here.
    std::wstring_view Taken(int start) const { return std::wstring_view(*m_text).substr(start, m_position - start); }
    int Remaining() const { return static_cast<int>(m_text->size()) - m_position; }
    wchar_t Peek(int ahead = 0) const {
        return m_position >= 0 && ahead < Remaining() ? (*m_text)[m_position + ahead] : 0;
    }
    bool AtDigit(int ahead = 0) const { return Peek(ahead) >= L'0' && Peek(ahead) <= L'9'; }
    bool AtDecimalMark() const { return Peek() == L'.' || Peek() == L','; }

    Scanner& SkipSpace() {
        while (KZxCharacters::IsSpace(Peek()))
            ++m_position;
        return *this;
    }
    bool Take(wchar_t character) { return Peek() == character && Advance(1); }
    bool TakeDecimalMark() { return AtDecimalMark() && Advance(1); }

    bool TakeWord(std::span<const HqxStringResource> words) {
        for (const HqxStringResource& word : words) {
            if (int length = 0; KZxUnitParserUtil::UnitCompare(m_position, *m_text, word, length))
                return Advance(length);
        }
        return false;
    }
    bool TakeInchMark() { return TakeWord(kInchWords) || Take(kInchCharacter); }

    /// Digits beyond `limit` are taken and counted, but add nothing to the value.
    Digits TakeDigits(int limit = std::numeric_limits<int>::max()) {
        Digits digits;
        for (; AtDigit(); ++m_position) {
            if (digits.count++ < limit)
                digits.value = digits.value * 10 + (Peek() - L'0');
        }
        return digits;
    }

    /// Counts the digits, which the caller converts in one go.
    int SkipDigits() { return TakeDigits(0).count; }

    std::optional<Fraction> TakePowerOfTwoFraction() {
        Scanner ahead = *this;
        const Digits numerator = ahead.SkipSpace().TakeDigits();
        if (numerator.count == 0 || !ahead.SkipSpace().Take(L'/'))
            return std::nullopt;
        const double denominator = ahead.SkipSpace().TakeDigits().value;
        for (int places = 1; places <= kFinestFraction; ++places) {
            if (denominator == 1 << places) {
                *this = ahead;
                return Fraction{numerator.value / denominator, places};
            }
        }
        return std::nullopt;
    }

private:
    bool Advance(int length) {
        m_position += length;
        return true;
    }

    const std::wstring* m_text = nullptr;
    int m_position = 0;
};

/// Whether a number that no double can hold lies above the largest one rather than below the smallest.
bool IsTooLarge(std::string_view number, double exponent) {
    const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos)
        return false;
    const double leadingPower =
        first < point ? static_cast<double>(point - first - 1) : -static_cast<double>(first - point);
    return leadingPower + exponent >= 0.0;
}

/// The double nearest to a decimal number that the scanner took: digits, a point or a comma, and an exponent.
/// Characters after its end that cannot belong to the number, such as an "e" without digits, are left out.
double DecimalValue(std::wstring_view characters, double exponent) {
    constexpr std::size_t kShort = 64;
    char shortText[kShort];
    std::string longText;
    char* narrow = shortText;
    if (characters.size() > kShort) {
        longText.resize(characters.size());
        narrow = longText.data();
    }
    for (std::size_t i = 0; i < characters.size(); ++i)
        narrow[i] = characters[i] == L',' ? '.' : static_cast<char>(characters[i]);

    double value = 0.0;
    if (std::from_chars(narrow, narrow + characters.size(), value).ec == std::errc::result_out_of_range)
        return IsTooLarge({narrow, characters.size()}, exponent) ? std::numeric_limits<double>::max() : 0.0;
    return value;
}

struct Number {
    double value = 0.0;
    int precision = 0;
    KZxUnit::EnglishLengthDisplay format = KZxUnit::kDecimalLength;
    std::optional<Parser::StringCacheEnum> unitWord{};
};

/// 16-bit arithmetic. A negative result is lowered by one, since -1 means that there is no precision.
int ShiftedPrecision(int precision, double exponent) {
    const int shift = std::isfinite(exponent) ? static_cast<int>(std::fmod(exponent, 65536.0)) : 0;
    const auto shifted = static_cast<std::int16_t>(precision - shift);
    return shifted < 0 ? shifted - 1 : shifted;
}

/// 0 where there is none; nothing where a malformed one spoils the whole number.
std::optional<double> ReadExponent(Scanner& scanner) {
    if (!scanner.Take(L'e') && !scanner.Take(L'E'))
        return 0.0;
    if (scanner.Remaining() == 1 && (scanner.Peek() == L'+' || scanner.Peek() == L'-'))
        return 0.0;
    const bool isNegative = !scanner.Take(L'+') && scanner.Take(L'-');
    const Digits digits = scanner.TakeDigits();
    return digits.count == 0 ? std::nullopt : std::optional(isNegative ? -digits.value : digits.value);
}

std::optional<Number> ReadDecimal(Scanner& scanner) {
    const int start = scanner.Position();
    scanner.SkipDigits();
    const int decimals = scanner.TakeDecimalMark() ? scanner.SkipDigits() : 0;
    const std::optional<double> exponent = ReadExponent(scanner);
    if (!exponent)
        return std::nullopt;
    return Number{DecimalValue(scanner.Taken(start), *exponent), ShiftedPrecision(decimals, *exponent)};
}

std::optional<Number> ReadFractional(Scanner& scanner) {
    const Scanner start = scanner;
    const double whole = scanner.TakeDigits().value;
    if (const std::optional<Fraction> fraction = scanner.TakePowerOfTwoFraction()) {
        return Number{whole + fraction->value, fraction->precision, KZxUnit::kFractionalInches,
                      scanner.SkipSpace().TakeInchMark() ? std::optional(Parser::kInchName) : std::nullopt};
    }
    scanner = start;
    const std::optional<Fraction> fraction = scanner.TakePowerOfTwoFraction();
    if (!fraction || !scanner.SkipSpace().TakeInchMark())
        return std::nullopt;
    return Number{fraction->value, fraction->precision, KZxUnit::kFractionalInches, Parser::kInchName};
}

/// Whole inches, a fraction or both, closed by the inch character.
std::optional<Fraction> ReadInches(Scanner& scanner, bool allowBareFraction) {
    const Scanner start = scanner;
    const Digits whole = scanner.TakeDigits();
    if (whole.count == 0)
        return std::nullopt;
    if (scanner.SkipSpace().Take(kInchCharacter))
        return Fraction{whole.value, kPrecisionWithoutFraction};
    std::optional<Fraction> inches = scanner.TakePowerOfTwoFraction();
    if (inches)
        inches->value += whole.value;
    else if (allowBareFraction)
        inches = (scanner = start).TakePowerOfTwoFraction();
    return inches && scanner.SkipSpace().Take(kInchCharacter) ? inches : std::nullopt;
}

std::optional<Number> ReadArchitectural(Scanner& scanner) {
    const Scanner start = scanner;
    const double feet = scanner.TakeDigits().value;
    if (scanner.SkipSpace().Take(kFootCharacter)) {
        Scanner ahead = scanner;
        ahead.SkipSpace().Take(L'-');
        const std::optional<Fraction> inches = ReadInches(ahead.SkipSpace(), true);
        if (!inches)
            return Number{feet, kPrecisionWithoutFraction, KZxUnit::kFeetAndInches, Parser::kFootName};
        scanner = ahead;
        return Number{feet + inches->value / kInchesPerFoot, inches->precision, KZxUnit::kFeetAndInches,
                      Parser::kFootName};
    }
    const std::optional<Fraction> inches = ReadInches(scanner = start, false);
    if (!inches)
        return std::nullopt;
    const double inFeet = inches->value / kInchesPerFoot;
    if (inches->precision == kPrecisionWithoutFraction)
        return Number{inFeet * kInchesPerFoot, inches->precision, KZxUnit::kFractionalInches, Parser::kInchName};
    return Number{inFeet, inches->precision, KZxUnit::kFeetAndInches, Parser::kFootName};
}

std::optional<Number> ReadDegreesMinutesSeconds(Scanner& scanner) {
    const double degrees = scanner.TakeDigits().value;
    if (!scanner.SkipSpace().TakeWord(kDegreeWords))
        return std::nullopt;
    const Digits minutes = scanner.SkipSpace().TakeDigits();
    if (minutes.count == 0 || !scanner.SkipSpace().Take(kFootCharacter))
        return std::nullopt;
    Number angle{degrees + minutes.value / 60, 1, KZxUnit::kDecimalLength, Parser::kDegreeName};

    Scanner ahead = scanner;
    if (ahead.SkipSpace().Remaining() == 0) {
        scanner = ahead;
    } else if (ahead.AtDigit() || ahead.AtDecimalMark()) {
        const int start = ahead.Position();
        ahead.SkipDigits();
        const int decimals = ahead.TakeDecimalMark() ? ahead.SkipDigits() : 0;
        const double seconds = DecimalValue(ahead.Taken(start), 0.0);
        if (ahead.SkipSpace().Take(kInchCharacter)) {
            scanner = ahead;
            angle.value += seconds / 3600;
            angle.precision = decimals + 2;
        }
    }
    return angle;
}

using Reader = std::optional<Number> (*)(Scanner&);

/// Whether the reader can take anything at a digit. Apart from a decimal number, every form begins with at most two
/// runs of digits, each with blanks after it, and then a mark: a fraction's bar, a foot or inch mark or the bar of the
/// inches' fraction, or the minute mark after the degrees; a reader whose mark cannot follow would take nothing. Only
/// those two runs are looked at, so that a long text of numbers and blanks is not read to its end at each number.
bool MayTake(Reader read, const Scanner& start, const KZxTextMarks& marks) {
    if (read == ReadDecimal)
        return true;
    if (read == ReadDegreesMinutesSeconds)
        return marks.lastFootMark != std::wstring::npos && static_cast<int>(marks.lastFootMark) > start.Position();
    Scanner ahead = start;
    ahead.SkipDigits();
    ahead.SkipSpace().SkipDigits();
    ahead.SkipSpace();
    const wchar_t mark = ahead.Peek();
    return mark == L'/' || (read == ReadArchitectural && (mark == kFootCharacter || mark == kInchCharacter));
}

/// The number's token, and the name of the unit that it was written with, if any.
KZxExprToken* NumberTokens(const std::wstring& text, int position, int length, const Number& number) {
    const int end = position + length - 1;
    auto made = std::make_unique<KZxExprToken>(KZxExprToken::Number, position, end, text.substr(position, length));
    made->value = number.value;
    made->precision = static_cast<std::int16_t>(number.precision);
    made->valueFormat = number.format;
    if (number.unitWord)
        made->next = new KZxExprToken(KZxExprToken::Name, end, end, Parser::StringCache(*number.unitWord));
    return made.release();
}

/// What the four number tokenizers share. `read` is only called at the start of a number.
int TokenizeNumber(Reader read, const std::wstring& text, int position, bool commit, KZxExprToken*& token) {
    Scanner scanner(text, position);
    if (!scanner.AtDigit() && !(read == ReadDecimal && scanner.AtDecimalMark() && scanner.AtDigit(1)))
        return 0;
    std::optional<Os::FloatFaultTrap> trap;
    if (Os::UnmaskedFloatFaults() != 0)
        trap.emplace();
    const std::optional<Number> number = read(scanner);
    if (!number)
        return 0;

    const int length = scanner.Position() - position;
    if (commit)
        token = NumberTokens(text, position, length, *number);
    return length;
}

/// The name that the last tokenizer would take, measured once.
int NameLength(const std::wstring& text, int position) {
    int cursor = position;
    KZxUnitParserUtil::ScanName(text, cursor, true);
    return cursor - position;
}

} // namespace

int KZxExprTokenizerDecimal::Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) {
    return TokenizeNumber(ReadDecimal, text, position, commit, token);
}

int KZxExprTokenizerFractional::Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) {
    KZxUnitParserUtil::InitializeLanguages();
    return TokenizeNumber(ReadFractional, text, position, commit, token);
}

int KZxExprTokenizerArchitect::Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) {
    return TokenizeNumber(ReadArchitectural, text, position, commit, token);
}

int KZxExprTokenizerDegMinSec::Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) {
    return TokenizeNumber(ReadDegreesMinutesSeconds, text, position, commit, token);
}

int KZxExprTokenizerNFUC::Tokenize(const std::wstring& text, int position, bool commit, KZxExprToken*& token) {
    const int length = NameLength(text, position);
    if (commit && length > 0)
        token = new KZxExprToken(KZxExprToken::Name, position, position + length - 1, text.substr(position, length));
    return length;
}

KZxTextMarks::KZxTextMarks(const std::wstring& text) : lastFootMark(text.rfind(kFootCharacter)) {}

KZxExprToken* KZxTokenizers::TakeOwn(const std::wstring& text, int& position, const KZxTextMarks& marks) {
    // As the fractional tokenizer does on every call.
    KZxUnitParserUtil::InitializeLanguages();
    // In the list's order: the first of the longest wins.
    constexpr Reader kReaders[] = {ReadDecimal, ReadFractional, ReadArchitectural, ReadDegreesMinutesSeconds};
    const Scanner start(text, position);
    const bool atDigit = start.AtDigit();
    std::optional<Number> best;
    int longest = 0;
    if (atDigit || (start.AtDecimalMark() && start.AtDigit(1))) {
        std::optional<Os::FloatFaultTrap> trap;
        if (Os::UnmaskedFloatFaults() != 0)
            trap.emplace();
        for (const Reader read : kReaders) {
            Scanner scanner = start;
            // Only a decimal number may start with its mark.
            if ((!atDigit && read != ReadDecimal) || !MayTake(read, start, marks))
                continue;
            if (std::optional<Number> number = read(scanner); number && scanner.Position() - position > longest) {
                longest = scanner.Position() - position;
                best = number;
            }
        }
    }
    if (const int name = NameLength(text, position); name > longest) {
        auto* token = new KZxExprToken(KZxExprToken::Name, position, position + name - 1, text.substr(position, name));
        position += name;
        return token;
    }
    if (!best)
        return nullptr;
    KZxExprToken* tokens = NumberTokens(text, position, longest, *best);
    position += longest;
    return tokens;
}
