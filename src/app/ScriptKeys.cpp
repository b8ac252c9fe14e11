#include "app/ScriptKeys.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kBreak = u'\n';

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

} // namespace

int BraceDepth(std::u16string_view text, std::size_t end)
{
    end = std::min(end, text.size());
    int d = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == u'{')
            ++d;
        else if (text[i] == u'}' && --d < 0)
            d = 0;
    }
    return d;
}

ScriptEdit TypeCloseBrace(std::u16string_view text, int s, int e)
{
    const int len = static_cast<int>(text.size());
    s = Clamp(s, 0, len);
    e = Clamp(e, s, len);
    ScriptEdit out{std::u16string(text), s, e};
    if (BraceDepth(text) > 0 && s > 0 && text[s - 1] == kTab) {
        out.text[s - 1] = u'}';
        out.selStart = out.selEnd = s;
    } else {
        out.text.insert(out.text.begin() + s, u'}');
        out.selStart = out.selEnd = s + 1;
    }
    return out;
}

ScriptEdit PressTab(std::u16string_view text, int s, int e)
{
    const int len = static_cast<int>(text.size());
    s = Clamp(s, 0, len);
    e = Clamp(e, s, len);
    ScriptEdit out{std::u16string(text), s, e};
    if (s == len || s == e) {
        out.text.insert(out.text.begin() + e, kTab);
        out.selStart = s + 1;
        out.selEnd = e + 1;
        return out;
    }

    std::u16string& t = out.text;
    // line-block -> from the break before s (or the start) to the break at or after e
    int a = s;
    while (a > 0 && t[a] != kBreak)
        --a;
    int b = e;
    while (b < len - 1 && t[b] != kBreak)
        ++b;

    int before = 0, inside = 0; // tabs inserted before s, and between s and e
    for (int i = a; i < b; ++i) {
        if (i == 0 || t[i] == kBreak) {
            const int at = (i == 0) ? 0 : i + 1;
            t.insert(t.begin() + at, kTab);
            if (at <= s + before)
                ++before;
            else if (at <= e + before + inside)
                ++inside;
            ++b;
            i += (i == 0) ? 1 : 2;
        }
    }
    out.selStart = s + before;
    out.selEnd = e + before + inside;
    return out;
}

ScriptEdit PressShiftTab(std::u16string_view text, int s, int e)
{
    const int len = static_cast<int>(text.size());
    s = Clamp(s, 0, len);
    e = Clamp(e, s, len);
    ScriptEdit out{std::u16string(text), s, e};
    std::u16string& t = out.text;
    // The last line touched: a selection that ends just after a break does
    // not touch the line that follows it.
    const int last = (e > s && t[e - 1] == kBreak) ? e - 1 : e;
    int lineStart = s;
    while (lineStart > 0 && t[lineStart - 1] != kBreak)
        --lineStart;
    std::vector<int> starts;
    for (int i = lineStart; i <= last; ++i)
        if (i == lineStart || t[i - 1] == kBreak)
            starts.push_back(i);
    // From the last line up, so that earlier positions stay where they are.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const int at = *it;
        if (at >= static_cast<int>(t.size()) || t[at] != kTab)
            continue;
        t.erase(t.begin() + at);
        if (at < out.selStart)
            --out.selStart;
        if (at < out.selEnd)
            --out.selEnd;
    }
    return out;
}
