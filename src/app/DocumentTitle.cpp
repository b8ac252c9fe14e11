/*
 * Pure string building for the window title and the save question: both functions work only from
 * their arguments, and an empty name drops its part of the text.
 */
#include "app/DocumentTitle.h"

const char16_t* const kSaveQuestionCaption = u"Modifications non enregistrées";
const char16_t* const kSaveAnswerSave = u"Enregistrer";
const char16_t* const kSaveAnswerDiscard = u"Ne pas enregistrer";
const char16_t* const kSaveAnswerCancel = u"Annuler";

std::u16string SaveQuestionText(const std::u16string& name, SaveQuestionPurpose purpose)
{
    std::u16string text = u"Enregistrer les modifications";
    // The no-break spaces keep each guillemet on the same line as the name when the question
    // wraps.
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
    // Reached only by a value outside the three enumerators; the question then names no purpose.
    return text + u" ?";
}

std::u16string DocumentTitle(const std::u16string& baseTitle, const std::u16string& fileName, bool changed)
{
    std::u16string t = fileName.empty() ? baseTitle : baseTitle + u" : " + fileName;
    // The mark comes last, named or not: base "B" with "a.crb" changed gives "B : a.crb *",
    // without a file "B *".
    return changed ? t + ModifiedMark : t;
}
