// The texts of the script error codes, as the user interface words them.
#include "script/ScriptMachine.h"

namespace {

// Maps error codes to fixed French messages through a table that is searched from the front, so
// the order of its entries does not matter.
struct ErrorText {
    int Code;
    const char* Message;
};

// The texts are string literals: the pointers handed out stay valid for the whole program and are
// not to be freed. A new code needs an entry here, or it is shown as an empty text.
constexpr ErrorText ErrorTexts[] = {
    {ERR_NONE, "Pas d'erreur."},
    {ERR_UNDEFINED_VARIABLE, "Variable non définie."},
    {ERR_UNKNOWN_OPERATOR, "Operateur inconnu."},
    {ERR_UNDEFINED_FUNCTION, "Fonction non définie."},
    {ERR_NO_SECTION, "Section inexistante."},
    {ERR_UNBALANCED, "Expression non symétrique"},
    {ERR_EXPRESSION_EXPECTED, "Expression attendue"},
    {ERR_DIVISION, "Erreur de division"},
    {ERR_TOO_MANY_LOCALS, "Trop de variables locales"},
    {ERR_NO_TERMINATOR, "Terminateur d'expression manquant"},
    {ERR_NO_OPEN_PAREN, "Parenthèse ouvrante manquante."},
    {ERR_SECTION_EXISTS, "Section déja existante."},
    {ERR_NO_GLOBAL_SPACE, "Pas d'espace des variables globales."},
    {ERR_NO_SEMICOLON, "Point virgule manquant."},
    {ERR_NO_CLOSE_PAREN, "Parenthèse fermante manquante."},
    {ERR_NO_COMMA, "Virgule manquante"},
    {ERR_EMPTY_SCRIPT, "Script vide.???"},
    // ERR_STOPPED has no text.
    {ERR_TOO_MANY_NAMES, "Trop de noms de variables."},
    {ERR_TOO_MANY_FUNCTIONS, "Trop de fonctions."},
    {ERR_TOO_MANY_SECTIONS, "Trop de sections."},
    {ERR_TOO_MANY_GLOBALS, "Trop de variables globales."},
    {ERR_CODE_TOO_LONG, "Script trop long."},
    {ERR_NAME_TOO_LONG, "Nom trop long."},
    {ERR_SECTION_NAME_TOO_LONG, "Nom de section trop long."},
    {ERR_TOO_DEEP, "Imbrication trop profonde."},
};

} // namespace

const char* ScriptErrorMessage(int code)
{
    for (const ErrorText& e : ErrorTexts)
        if (e.Code == code)
            return e.Message;
    // Reached for ERR_STOPPED and for codes without an entry. The result is an empty string and
    // not null, so it can be displayed or copied without a test.
    return "";
}
