/*
 * Classifies and converts characters through a private locale, so that the host's setlocale has no
 * effect on them, and lends that locale to a thread for number formatting. The code page is merely
 * a stored value here.
 */
#include <Os/Locale.h>

#include <clocale>
#include <cwctype>

namespace Os {
namespace {

constexpr std::uint32_t kUtf8CodePage = 65001;
std::uint32_t currentCodePage = kUtf8CodePage;

locale_t PrivateLocale() {
    static const locale_t locale = [] {
        // Only the character type comes from C.UTF-8; with no base locale the other categories are
        // those of "C", hence the decimal point within a NeutralLocaleScope.
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        return utf8 ? utf8 : newlocale(LC_CTYPE_MASK, "C", nullptr);
    }();
    return locale;
}

} // namespace

bool IsSpace(wchar_t c) {
    return iswspace_l(c, PrivateLocale()) != 0;
}

bool IsPunct(wchar_t c) {
    return iswpunct_l(c, PrivateLocale()) != 0;
}

bool IsUpper(wchar_t c) {
    return iswupper_l(c, PrivateLocale()) != 0;
}

wchar_t ToUpper(wchar_t c) {
    return static_cast<wchar_t>(towupper_l(c, PrivateLocale()));
}

wchar_t ToLower(wchar_t c) {
    return static_cast<wchar_t>(towlower_l(c, PrivateLocale()));
}

// Follows uselocale, so inside a NeutralLocaleScope it gives a point.
char DecimalMark() {
    return *std::localeconv()->decimal_point;
}

std::uint32_t GetACP() {
    return currentCodePage;
}

void SetACP(std::uint32_t codePage) {
    currentCodePage = codePage;
}

NeutralLocaleScope::NeutralLocaleScope() : m_previous(uselocale(PrivateLocale())) {}

NeutralLocaleScope::~NeutralLocaleScope() {
    uselocale(static_cast<locale_t>(m_previous));
}

} // namespace Os
