#include "app/DocumentTitle.h"

const char16_t* const kSaveQuestionCaption = u"Save before ?";

std::u16string DocumentNameFromTitle(const std::u16string& title, std::size_t baseTitleLength)
{
    std::u16string t = baseTitleLength < title.size() ? title.substr(baseTitleLength) : std::u16string();
    std::size_t colon = t.rfind(u':');
    if (colon != std::u16string::npos)
        t = colon + 2 < t.size() ? t.substr(colon + 2) : std::u16string();
    t = t.size() > 2 ? t.substr(0, t.size() - 2) : std::u16string();
    std::size_t first = t.find_first_not_of(u' ');
    return first == std::u16string::npos ? std::u16string() : t.substr(first);
}

std::u16string SaveQuestionText(const std::u16string& name)
{
    std::u16string text = u"Save ";
    if (!name.empty())
        text += name + u" ";
    return text + u"before quit ?";
}

std::u16string NamedTitle(const std::u16string& baseTitle, const std::u16string& fileName)
{
    return baseTitle + u" : " + fileName;
}

bool TitleMarksChanges(const std::u16string& title) { return title.find(u'*') != std::u16string::npos; }
