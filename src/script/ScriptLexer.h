#pragma once
// Character classes and the small scanners the compiler is made of. The
// classification is plain ASCII, independent of the C locale: a host that
// sets a locale (the desktop shell does) must not change what a script means.

#include <cstddef>

namespace ScriptLexer {

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsNameStart(char c) { return IsLetter(c) || c == '@'; }
constexpr bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '@'; }
constexpr char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Between statements.
inline const char* SkipWhite(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n')
        ++s;
    return s;
}

// Inside an expression or a statement head a line break is significant.
inline const char* SkipBlanks(const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    return s;
}

inline const char* NameEnd(const char* s)
{
    while (IsNameChar(*s))
        ++s;
    return s;
}

// Case-insensitive comparison of a against the first n characters of b, as
// unsigned bytes; a may end (zero) before n.
inline int CompareNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

// The statement keywords, in lower case (scripts write them in any case).
// The compiler matches these; the script field colours them.
inline constexpr char KEYWORD_IF[] = "if";
inline constexpr char KEYWORD_ELSE[] = "else";
inline constexpr char KEYWORD_WHILE[] = "while";
inline constexpr char KEYWORD_FOR[] = "for";
inline constexpr char KEYWORD_EXEC[] = "exec";
inline constexpr char KEYWORD_GLOBAL[] = "global";
inline constexpr const char* Keywords[] = {KEYWORD_IF,  KEYWORD_ELSE, KEYWORD_WHILE,
                                           KEYWORD_FOR, KEYWORD_EXEC, KEYWORD_GLOBAL};

// The letters of a keyword at s, whatever follows them.
inline bool StartsWithKeyword(const char* s, const char* keyword)
{
    for (; *keyword; ++s, ++keyword)
        if (Lower(*s) != *keyword)
            return false;
    return true;
}

// Scans a decimal number: digits, an optional "." with digits, an optional
// exponent with optional sign and digits. With leadingDot, ".5" is accepted
// as well. Returns the end of the number, or s when there is none.
const char* ScanDecimal(const char* s, bool leadingDot);

// Converts the decimal number in [begin, end) exactly as the C library's
// conversion does in the "C" locale (correctly rounded, infinity on
// overflow), whatever locale the host has set.
double ConvertDecimal(const char* begin, const char* end);

} // namespace ScriptLexer
