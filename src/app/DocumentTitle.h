#pragma once
// The window title as the record of the open document: its name after the
// base title, and " *" once a script has changed since the last load or save.

#include <string>

// The document name read back from title t:
//   t without the first baseTitleLength characters; what follows the last
//   ':' and the character after it (when there is a ':'); without its last
//   two characters (the " *"); without leading spaces.
std::u16string DocumentNameFromTitle(const std::u16string& t, std::size_t baseTitleLength);

// "Save " + (name + " " when name is not empty) + "before quit ?".
std::u16string SaveQuestionText(const std::u16string& name);

// The caption of that question.
extern const char16_t* const kSaveQuestionCaption; // "Save before ?"

// BaseTitle + " : " + fileName.
std::u16string NamedTitle(const std::u16string& baseTitle, const std::u16string& fileName);

bool TitleMarksChanges(const std::u16string& title);
