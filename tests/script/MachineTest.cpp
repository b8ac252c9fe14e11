// The machine's tables: names and slots, bound variables, host functions,
// assignment and use queries, reset.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"

namespace {

TEST(Machine, NamesIgnoreCase)
{
    CTestMachine m;
    // Three spellings of one name share one entry, so only PI and r are counted, and r is 3 + 3 +
    // 0.
    ASSERT_EQ(m.Compile("PI = 3; r = Pi + pi + SIN(0);"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("r"), 6.0);
    EXPECT_EQ(m.NameCount(), 2);
    EXPECT_EQ(std::string(m.NameAt(0).Name), "PI"); // as first written
}

TEST(Machine, NameTableIsSortedWithStableSlots)
{
    CTestMachine m;
    // Slots follow the order of first use, from zeta at 0 to a_1 at 6, while the table is sorted
    // by name. Inserting a name moves entries but must not change their slots.
    ASSERT_EQ(m.Compile("zeta = 1; ab = 2; a = 3; B = 4; abc = 5; @ = 6; a_1 = 7;"), 0);
    // The order is that of the lower-case letters: B sorts as b, and a_1 comes before ab because
    // the underscore precedes b. Folding to upper case would swap those two.
    const char* order[] = {"@", "a", "a_1", "ab", "abc", "B", "zeta"};
    const int slots[] = {5, 2, 6, 1, 4, 3, 0};
    ASSERT_EQ(m.NameCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(std::string(m.NameAt(i).Name, m.NameAt(i).Length), order[i]) << i;
        EXPECT_EQ(m.NameAt(i).Slot, slots[i]) << order[i];
        EXPECT_EQ(m.FindVariable(order[i]), slots[i]) << order[i];
    }
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("abc"), 5.0);
    EXPECT_EQ(m.Value("@"), 6.0);
    // abcd extends the stored abc, and A_ is only the start of a_1. Neither may match, since a
    // name has to agree over its whole length.
    EXPECT_EQ(m.FindVariable("abcd"), -1);
    EXPECT_EQ(m.FindVariable("A_"), -1);
}

TEST(Machine, TwentyCharacterNameIsStoredAndFound)
{
    CTestMachine m;
    const char* name = "abcdefghijklmnopqrst";
    ASSERT_EQ(m.Compile("abcdefghijklmnopqrst = 4; y = ABCDEFGHIJKLMNOPQRST * 2;"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value(name), 4.0);
    EXPECT_EQ(m.Value("y"), 8.0);
    EXPECT_EQ(m.NameCount(), 2);
}

TEST(Machine, BoundVariablesUseTheHostCells)
{
    CTestMachine m;
    double x = 2.0, y = 0.0;
    EXPECT_TRUE(m.BindVariable("x", &x));
    EXPECT_TRUE(m.BindVariable("y", &y));
    // A duplicate bind returns false but does no further harm: unlike a name that is too long, it
    // does not make the next compilation fail.
    EXPECT_FALSE(m.BindVariable("X", &y)); // exists: keeps its binding
    ASSERT_EQ(m.Compile("y = x * 3; t = 1;"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(y, 6.0);
    // Only t takes a local cell, because x and y live in the host's doubles.
    EXPECT_EQ(m.LocalCount(), 1);
    // The host changes x without compiling again. The next run reads the cell itself, so y becomes
    // 5 * 3 = 15.
    x = 5.0;
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(y, 15.0);
}

class CHost : public CTestMachine {
public:
    double Last = 0;
    double Twice(double a) { return Last = 2 * a; }
    double Sum(double a, double b, double c) { return a + b + c; }
    double Zero() { return 42; }
};

TEST(Machine, HostFunctionsAreInsertedAtTheirSortedPlace)
{
    CHost m;
    ASSERT_TRUE(m.RegisterFunction("Twice", 1, FN_HOST, &m, &CHost::Twice));
    ASSERT_TRUE(m.RegisterFunction("acosx", 3, FN_HOST, &m, &CHost::Sum));
    ASSERT_TRUE(m.RegisterFunction("Z", 0, FN_HOST, &m, &CHost::Zero));
    EXPECT_FALSE(m.RegisterFunction("sin", 1, FN_HOST, &m, &CHost::Twice)); // the built-in stays
    // 21 built-ins and three new functions make 24. The refused sin adds nothing, and the
    // compilation below still succeeds.
    ASSERT_EQ(m.FunctionCount(), 24);
    // Compares each neighbouring pair in lower case, the order lookup depends on. Strictly less
    // also rules out two entries that differ only in case.
    for (int i = 1; i < m.FunctionCount(); ++i) {
        const FunctionEntry& a = m.FunctionAt(i - 1);
        const FunctionEntry& b = m.FunctionAt(i);
        std::string la(a.Name, a.Length), lb(b.Name, b.Length);
        for (char& c : la)
            c = static_cast<char>(std::tolower(c));
        for (char& c : lb)
            c = static_cast<char>(std::tolower(c));
        EXPECT_LT(la, lb) << i;
    }
    EXPECT_EQ(m.FindFunction("acosx"), 2); // after "acos("
    // acosx gives 1 + 2 + 3 = 6, twice makes it 12, z adds 42, and sin(0) and TAN(0) add 0, so r
    // is 54.
    ASSERT_EQ(m.Compile("r = twice(acosx(1, 2, 3)) + z() + sin(0) + TAN(0);"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("r"), 54.0);
}

TEST(Machine, RefusedRegistrationsFailTheNextCompilation)
{
    struct Case {
        const char* Name;
        int Count;
        int Kind;
        int Code;
    };
    // The second name has 20 letters, which a variable may have but a function may not.
    const Case cases[] = {
        {"", 1, FN_HOST, ERR_UNDEFINED_FUNCTION},
        {"abcdefghijklmnopqrst", 1, FN_HOST, ERR_NAME_TOO_LONG},
        {"Raw", 1, FN_HOST_RAW, ERR_UNDEFINED_FUNCTION}, // the method is not a raw one
        {"Wrong", 2, FN_HOST, ERR_UNDEFINED_FUNCTION},   // count and method disagree
    };
    // A new machine for each row keeps one refusal from showing up in the next row's error code.
    for (const Case& c : cases) {
        CHost m;
        EXPECT_FALSE(m.RegisterFunction(c.Name, c.Count, c.Kind, &m, &CHost::Twice)) << c.Name;
        // The text is valid, so there is no place in it to point at and Compile returns 0. Only
        // ErrorCode and HasCode show the failure.
        EXPECT_EQ(m.Compile("x = 1;"), 0) << c.Name;
        EXPECT_EQ(m.ErrorCode(), c.Code) << c.Name;
        EXPECT_FALSE(m.HasCode()) << c.Name;
        m.Reset(); // a fresh start forgets the refusal
        EXPECT_EQ(m.Compile("x = 1;"), 0);
        EXPECT_EQ(m.ErrorCode(), ERR_NONE) << c.Name;
    }
    CHost m;
    // The same rule holds for variables: a refused bind of 21 letters is reported by the next
    // compilation.
    EXPECT_FALSE(m.BindVariable("abcdefghijklmnopqrstu", &m.Last));
    m.Compile("x = 1;");
    EXPECT_EQ(m.ErrorCode(), ERR_NAME_TOO_LONG);
}

struct UseCase {
    const char* Text;
    const char* Name;
    bool Assigned;
    bool Used;
};

// Only a plain = counts as assigning. += and ++ read the old value first, so they count as a use
// and not as an assignment.
const UseCase UseCases[] = {
    {"y = x;", "y", true, false},   {"y = x;", "x", false, true},           {"y += x;", "y", false, true},
    {"y++;", "y", false, true},     {"y = 1; y = y + 1;", "y", true, true}, {"z = 1;", "y", false, false},
    {"a = &y;", "y", false, false}, // a reference is a number
};

TEST(Machine, IsAssignedAndIsUsedReadTheCode)
{
    for (const UseCase& c : UseCases) {
        CTestMachine m;
        // The script is compiled but never run, so the answers come from the code alone and not
        // from what a run did.
        ASSERT_EQ(m.Compile(c.Text), 0) << c.Text;
        EXPECT_EQ(m.IsAssigned(c.Name), c.Assigned) << c.Text << " " << c.Name;
        EXPECT_EQ(m.IsUsed(c.Name), c.Used) << c.Text << " " << c.Name;
    }
    // With nothing compiled there is no code to search, and both queries answer false.
    CTestMachine empty;
    EXPECT_FALSE(empty.IsAssigned("y"));
    EXPECT_FALSE(empty.IsUsed("y"));
}

TEST(Machine, ResetEmptiesTablesButKeepsGlobals)
{
    CTestMachine m;
    // Fills what Reset has to empty: a name, a section, a local and a string in the pool. The
    // global g is there to survive it.
    ASSERT_EQ(m.Compile("global g = 2; [A]{ a = \"text\"; }"), 0);
    ASSERT_EQ(m.RunSection("[A]"), ERR_NONE);
    m.Reset();
    EXPECT_FALSE(m.HasCode());
    EXPECT_EQ(m.NameCount(), 0);
    EXPECT_EQ(m.SectionCount(), 0);
    EXPECT_EQ(m.LocalCount(), 0);
    EXPECT_EQ(m.FunctionCount(), BUILTIN_FUNCTION_COUNT);
    EXPECT_EQ(m.StringPoolLength(), 0);
    // The table of globals can be shared with other machines, so Reset keeps both the link to it
    // and the values in it.
    EXPECT_EQ(m.Globals(), m.Table);
    EXPECT_EQ(m.Table->Entries[0].Value, 2.0);
    ASSERT_EQ(m.Compile("a = a + 1;"), 0);
    ASSERT_EQ(m.Run(), ERR_NONE);
    EXPECT_EQ(m.Value("a"), 1.0); // locals start again at 0.0
}

TEST(Machine, SlotCellsAnswerOnlyForSlotsInUse)
{
    CTestMachine m;
    ASSERT_EQ(m.Compile("a = 1; b = 2;"), 0);
    EXPECT_NE(m.SlotCell(0), nullptr);
    EXPECT_NE(m.SlotCell(1), nullptr);
    // Slots 0 and 1 are taken, so 2 is the first one free. -1 is what FindVariable returns for an
    // unknown name, so that result can be passed straight on and gives null.
    EXPECT_EQ(m.SlotCell(2), nullptr);
    EXPECT_EQ(m.SlotCell(-1), nullptr);
    EXPECT_EQ(m.VariableCell("c"), nullptr);
}

TEST(Machine, ErrorMessagesAreTheFrenchTexts)
{
    struct Row {
        int Code;
        const char* Text;
    };
    // The codes have a gap, checked at both ends with 17 and 34, and 43 and -1 lie outside the
    // range. These must give an empty string and not null, which EXPECT_STREQ tells apart.
    const Row rows[] = {
        {0, "Pas d'erreur."},
        {1, "Variable non définie."},
        {2, "Operateur inconnu."},
        {3, "Fonction non définie."},
        {4, "Section inexistante."},
        {5, "Expression non symétrique"},
        {6, "Expression attendue"},
        {7, "Erreur de division"},
        {8, "Trop de variables locales"},
        {9, "Terminateur d'expression manquant"},
        {10, "Parenthèse ouvrante manquante."},
        {11, "Section déja existante."},
        {12, "Pas d'espace des variables globales."},
        {13, "Point virgule manquant."},
        {14, "Parenthèse fermante manquante."},
        {15, "Virgule manquante"},
        {16, "Script vide.???"},
        {17, ""},
        {34, ""},
        {35, "Trop de noms de variables."},
        {36, "Trop de fonctions."},
        {37, "Trop de sections."},
        {38, "Trop de variables globales."},
        {39, "Script trop long."},
        {40, "Nom trop long."},
        {41, "Nom de section trop long."},
        {42, "Imbrication trop profonde."},
        {43, ""},
        {-1, ""},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(ScriptErrorMessage(r.Code), r.Text) << r.Code;
}

} // namespace
