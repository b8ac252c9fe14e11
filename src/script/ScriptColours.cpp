/*
 * Splits script text into coloured spans and finds positions in it, one line at a time.
 * ForEachLine cuts the text at its breaks, and ColourLine scans one line from left to right and
 * returns the state that the next line must be given. ColourText and FindSectionHeader both carry
 * that state, so lines have to be visited in order from the start of the text. ColourLine rewrites
 * narrow_ although it is const, so calls on one object must not overlap.
 */
#include "script/ScriptColours.h"

#include "script/ScriptLexer.h"
#include "script/ScriptMachine.h"

#include <cstring>

using namespace ScriptLexer;

namespace {

// The lengths are compared first, so neither a prefix such as "fo" nor a longer name such as
// "format" passes for "for".
bool IsKeyword(const char* begin, const char* end)
{
    const std::size_t n = static_cast<std::size_t>(end - begin);
    for (const char* k : Keywords)
        if (std::strlen(k) == n && CompareNoCase(k, begin, n) == 0)
            return true;
    return false;
}

// Calls line(start, length) for every line of text, breaks left out.
template <typename Line>
void ForEachLine(std::u16string_view text, Line line)
{
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (!line(start, i - start))
            return;
        // "\r\n" is one break; without this step its '\n' would give an extra empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // What follows the last break is a line too, even when empty: "a\r\n" gives (0, 1) and (3, 0),
    // and an empty text gives (0, 0).
    line(start, n - start);
}

} // namespace

int CScriptColours::ColourLine(std::u16string_view line, int state, std::vector<ScriptSpan>& out) const
{
    // The compiler reads the low byte of every code unit; a zero byte would
    // end its text, so it ends the line here too.
    narrow_.resize(line.size());
    // One byte per code unit keeps offsets equal to those in line. U+0122, for example, becomes
    // 0x22 and acts as a quote.
    for (std::size_t i = 0; i < line.size(); ++i)
        narrow_[i] = static_cast<char>(line[i] & 0xFF);
    const char* const text = narrow_.c_str();
    const char* const end = text + narrow_.size();
    const auto add = [&](const char* from, const char* to, uint8_t kind) {
        if (to > from)
            out.push_back(ScriptSpan{static_cast<int>(from - text), static_cast<int>(to - from), kind});
    };

    const char* s = text;
    if (state == LINE_IN_STRING) {
        const char* close = static_cast<const char*>(std::memchr(s, '"', static_cast<std::size_t>(end - s)));
        if (!close) {
            add(s, end, SPAN_STRING);
            return LINE_IN_STRING;
        }
        add(s, close + 1, SPAN_STRING);
        s = close + 1;
    } else {
        // A header counts only as the first thing after blanks, on a line that does not start
        // inside a string. Without a "]" it takes the rest of the line.
        const char* first = SkipBlanks(s);
        if (*first == '[') {
            const char* close =
                static_cast<const char*>(std::memchr(first, ']', static_cast<std::size_t>(end - first)));
            const char* stop = close ? close + 1 : end;
            add(first, stop, SPAN_SECTION);
            s = stop;
        }
    }

    // Looking at s[1] is possible even on the last character, because c_str() puts a zero after
    // it.
    while (s < end && *s) {
        const char c = *s;
        if (c == '/' && s[1] == '/') {
            add(s, end, SPAN_COMMENT);
            return LINE_PLAIN;
        }
        if (c == '"') {
            const char* close =
                static_cast<const char*>(std::memchr(s + 1, '"', static_cast<std::size_t>(end - s - 1)));
            if (!close) {
                add(s, end, SPAN_STRING);
                return LINE_IN_STRING;
            }
            add(s, close + 1, SPAN_STRING);
            s = close + 1;
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(s[1]))) {
            const char* stop = ScanDecimal(s, true);
            add(s, stop, SPAN_NUMBER);
            // Steps on by at least one character, so the loop ends even if the scan took nothing.
            s = stop > s ? stop : s + 1;
            continue;
        }
        if (IsNameStart(c)) {
            const char* stop = NameEnd(s);
            // The "(" must touch the name, as in the compiler's Operand.
            if (*stop == '(' && machine_) {
                // The compiler's own look-up: the name followed by "(".
                char name[MAX_FUNCTION_NAME_LENGTH + 1];
                const std::size_t n = static_cast<std::size_t>(stop - s);
                if (n <= MAX_FUNCTION_NAME_LENGTH) {
                    std::memcpy(name, s, n);
                    name[n] = 0;
                    const int index = machine_->FindFunction(name);
                    if (index >= 0)
                        add(s, stop, machine_->FunctionAt(index).Kind == FN_BUILTIN ? SPAN_BUILTIN : SPAN_HOST);
                }
            }
            // Tested whatever the look-up gave, since "if(" has a "(" after it too.
            if (IsKeyword(s, stop))
                add(s, stop, SPAN_KEYWORD);
            s = stop;
            continue;
        }
        ++s;
    }
    return LINE_PLAIN;
}

void CScriptColours::ColourText(std::u16string_view text, std::vector<ScriptSpan>& out) const
{
    int state = LINE_PLAIN;
    ForEachLine(text, [&](std::size_t start, std::size_t length) {
        // out may already hold spans, so only those added for this line are moved. In "a\n// b"
        // the comment comes back as (0, 4) and becomes (2, 4).
        const std::size_t first = out.size();
        state = ColourLine(text.substr(start, length), state, out);
        for (std::size_t i = first; i < out.size(); ++i)
            out[i].Start += static_cast<int>(start);
        return true;
    });
}

ScriptPlace ScriptTextPlace(std::u16string_view text, int offset)
{
    ScriptPlace place;
    const std::size_t stop = offset < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(offset), text.size());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < stop; ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            if (i + 1 == stop)
                break; // between the two characters of one break
            ++i;
        } else if (c != u'\r' && c != u'\n') {
            continue;
        }
        ++place.Line;
        lineStart = i + 1;
    }
    place.Column = static_cast<int>(stop - lineStart) + 1;
    return place;
}

int FindSectionHeader(std::u16string_view text, std::string_view name, int& length)
{
    length = 0;
    int found = -1;
    int state = LINE_PLAIN;
    const CScriptColours colours(nullptr); // headers need no function table
    std::vector<ScriptSpan> spans;
    ForEachLine(text, [&](std::size_t start, std::size_t size) {
        spans.clear();
        const int before = state;
        // Every line up to the match is coloured, even one that cannot match, because a string
        // opened earlier may hide a header.
        state = colours.ColourLine(text.substr(start, size), state, spans);
        if (before != LINE_PLAIN || spans.empty() || spans[0].Kind != SPAN_SECTION)
            return true;
        const ScriptSpan& h = spans[0];
        // Equal lengths keep the loop below inside both texts. An unclosed "[Init" is also a
        // section span, but is too short for "[Init]".
        if (static_cast<std::size_t>(h.Length) != name.size())
            return true;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (Lower(static_cast<char>(text[start + h.Start + i] & 0xFF)) != Lower(name[i]))
                return true;
        // The first match wins, as returning false stops the walk.
        found = static_cast<int>(start) + h.Start;
        length = h.Length;
        return false;
    });
    return found;
}
