#pragma once
// The window title that names the open document and shows " *" while it
// has changes no save has recorded, and the words of the question asked
// before such changes would be thrown away.

#include <string>

// What is about to throw the changes away.
enum SaveQuestionPurpose { QUESTION_BEFORE_QUIT, QUESTION_BEFORE_OPEN, QUESTION_BEFORE_NEW };

// "Enregistrer les modifications de « name » avant de quitter ?" (no-break
// spaces inside the quotes), without the name part when name is empty, and
// with the words of the purpose.
std::u16string SaveQuestionText(const std::u16string& name, SaveQuestionPurpose purpose);

// The caption of that question and the words of its three answers.
extern const char16_t* const kSaveQuestionCaption; // "Modifications non enregistrées"
extern const char16_t* const kSaveAnswerSave;      // "Enregistrer"
extern const char16_t* const kSaveAnswerDiscard;   // "Ne pas enregistrer"
extern const char16_t* const kSaveAnswerCancel;    // "Annuler"

// What the title gets while the document has unsaved changes.
inline constexpr const char16_t* ModifiedMark = u" *";

// The whole title: the base, " : " and the file name when there is one,
// then ModifiedMark when changed.
std::u16string DocumentTitle(const std::u16string& baseTitle, const std::u16string& fileName, bool changed);
