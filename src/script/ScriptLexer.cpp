// Number scanning for the compiler. The span is found by our own scanner so
// that neither hexadecimal forms nor names of infinity reach the conversion.
#include "script/ScriptLexer.h"

#include <cstdlib>
#include <locale.h>
#include <string>

namespace ScriptLexer {

const char* ScanDecimal(const char* s, bool leadingDot)
{
    const char* p = s;
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (!digits && !(leadingDot && *p == '.' && IsDigit(p[1])))
        return s;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p))
            ++p;
    }
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    return p;
}

double ConvertDecimal(const char* begin, const char* end)
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::string text(begin, end);
    if (cLocale)
        return strtod_l(text.c_str(), nullptr, cLocale);
    return strtod(text.c_str(), nullptr);
}

} // namespace ScriptLexer
