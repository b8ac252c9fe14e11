#include "app/DocumentTitle.h"

const char16_t* const kSaveQuestionCaption = u"Modifications non enregistrées";
const char16_t* const kSaveAnswerSave = u"Enregistrer";
const char16_t* const kSaveAnswerDiscard = u"Ne pas enregistrer";
const char16_t* const kSaveAnswerCancel = u"Annuler";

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

std::u16string SaveQuestionText(const std::u16string& name, SaveQuestionPurpose purpose)
{
    std::u16string text = u"Enregistrer les modifications";
    if (!name.empty())
        text += u" de «\u00A0" + name + u"\u00A0»";
    switch (purpose) {
    case QUESTION_BEFORE_QUIT:
        return text + u" avant de quitter ?";
    case QUESTION_BEFORE_OPEN:
        return text + u" avant d'ouvrir un autre document ?";
    case QUESTION_BEFORE_NEW:
        return text + u" avant de commencer un nouveau document ?";
    }
    return text + u" ?";
}

std::u16string NamedTitle(const std::u16string& baseTitle, const std::u16string& fileName)
{
    return baseTitle + u" : " + fileName;
}

std::u16string DocumentTitle(const std::u16string& baseTitle, const std::u16string& fileName, bool changed)
{
    std::u16string t = fileName.empty() ? baseTitle : NamedTitle(baseTitle, fileName);
    return changed ? t + u" *" : t;
}

bool TitleMarksChanges(const std::u16string& title) { return title.find(u'*') != std::u16string::npos; }
