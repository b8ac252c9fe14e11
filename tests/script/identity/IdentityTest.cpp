// The faster forms of compiled code (postfix operations, interpreted and as
// machine code) against the infix code words, on real scripts: every curve
// of every gallery document and every saved fuzz input, each run as a curve
// runs (compile, [Init], the body at points of every kind of curve, [End])
// in each form. After each step the error code and every variable must be
// the same, bit for bit (every NaN counting as one value, see ValueBits).
// Endless loops end through a statement budget kept by the statement hook,
// which every run must reach at the same statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/GrapherDocument.h"
#include "../ScriptTestSupport.h"
#include "script/ScriptBuiltins.h"
#include "curves/Curve.h"

namespace {

namespace fs = std::filesystem;

constexpr int StatementBudget = 20000;
constexpr int Points = 9;

struct Budget {
    int Left;
};

void Spend(CScriptMachine& m, void* context)
{
    if (--static_cast<Budget*>(context)->Left <= 0)
        m.RequestStop();
}

// One line per step: what ran, the error code and name=bits for each name.
using Trace = std::vector<std::string>;

void Record(const CCurve& c, const char* step, Trace& t)
{
    std::string line = std::string(step) + " error " + std::to_string(c.ErrorCode());
    for (int i = 0; i < c.NameCount(); ++i) {
        const NameEntry& e = c.NameAt(i);
        uint64_t bits = 0;
        if (const double* cell = c.SlotCell(e.Slot))
            bits = ValueBits(*cell);
        line += ' ';
        line.append(e.Name, e.Length);
        line += '=';
        line += std::to_string(bits);
    }
    t.push_back(line);
}

// The scripts of one document, run in its order with one shared table of
// globals, as the curve list runs them.
enum class Form { Infix, Postfix, Native };

// The hook comes every Interval statements: at 1 every statement takes the
// long way, wider ones let the machine code run whole loops between two.
Trace RunAll(const std::vector<std::string>& scripts, Form form, int interval)
{
    const bool postfix = form != Form::Infix;
    CCurve::FreeProcessGlobalTable();
    SeedScriptRandom(5);
    std::vector<std::unique_ptr<CCurve>> curves;
    std::vector<std::unique_ptr<Budget>> budgets;
    Trace t;
    for (const std::string& text : scripts) {
        auto c = std::make_unique<CCurve>();
        budgets.push_back(std::make_unique<Budget>(Budget{StatementBudget / interval}));
        c->SetPostfixEnabled(postfix);
        c->SetNativeEnabled(form == Form::Native);
        c->SetStatementHook(&Spend, budgets.back().get(), interval);
        c->Setup(text.c_str());
        EXPECT_EQ(c->RunsPostfix(), postfix && c->HasCode());
        Record(*c, "setup", t);
        curves.push_back(std::move(c));
    }
    for (int i = 0; i < Points; ++i) {
        const double s = -2.0 + 0.5 * i;
        for (auto& c : curves) {
            if (!c->HasCode())
                continue;
            c->x = s;
            c->y = 0.75 - s;
            c->t = s;
            c->angle = s;
            c->u = s;
            c->v = -s;
            c->m = 1 + i;
            c->r = 0.5 * s;
            c->EvaluatePoint();
            Record(*c, "point", t);
        }
    }
    for (auto& c : curves) {
        if (!c->HasCode())
            continue;
        c->RunSection("[End]");
        Record(*c, "end", t);
    }
    curves.clear();
    CCurve::FreeProcessGlobalTable();
    return t;
}

void ExpectSame(const std::vector<std::string>& scripts, const std::string& what)
{
    for (int interval : {1, 50}) {
        const Trace plain = RunAll(scripts, Form::Infix, interval);
        for (Form form : {Form::Postfix, Form::Native}) {
            const Trace fast = RunAll(scripts, form, interval);
            const char* name = form == Form::Native ? " (native)" : " (postfix)";
            ASSERT_EQ(fast.size(), plain.size()) << what << name;
            for (size_t i = 0; i < fast.size(); ++i)
                ASSERT_EQ(fast[i], plain[i]) << what << name << ", hook every " << interval << ", step " << i;
        }
    }
}

fs::path SourceDir()
{
    const char* dir = std::getenv("GRAFIVO_SOURCE_DIR");
    return fs::path(dir != nullptr ? dir : GRAFIVO_SOURCE_TREE);
}

std::vector<fs::path> FilesIn(const fs::path& folder, const char* extension)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && (extension == nullptr || entry.path().extension() == extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A host call that fails inside a statement leaves 0.0 for the statement's
// own target, however deep the expression and whatever fused operations
// follow the call: here seventeen nested "dx" calls go deeper than a curve
// allows at this scale, and a later host call of two constants must not be
// taken for the statement's end.
TEST(Identity, AFailedCallAssignsItsOwnStatementsTarget)
{
    std::string nested;
    for (int i = 0; i < 17; ++i)
        nested += "dx(";
    nested += "x";
    nested += std::string(17, ')');
    const struct {
        std::string Text;
        int Error;
        double B, X;
    } rows[] = {
        {"a = 5; b = 1; x = 3; b = dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(dx(x))))))))))))))))) + Modulus(&a, "
         "&b);",
         ERR_TOO_DEEP, 0, 3},
        {"a = 5; b = 1; x = 3; b = " + nested + " + 1;", ERR_TOO_DEEP, 0, 3},
        {"a = 5; b = 1; x = 3; b += " + nested + " * Modulus(&a, &b) + Modulus(1, 2);", ERR_TOO_DEEP, 1, 3},
        {"a = 5; b = 1; x = 3; if (" + nested + " + Modulus(&a, &b)) b = 7; x = 4;", ERR_TOO_DEEP, 1, 3},
    };
    for (const auto& row : rows) {
        Trace traces[3];
        for (Form form : {Form::Infix, Form::Postfix, Form::Native}) {
            CCurve::FreeProcessGlobalTable();
            CCurve c;
            c.SetPostfixEnabled(form != Form::Infix);
            c.SetNativeEnabled(form == Form::Native);
            ASSERT_EQ(c.Setup(row.Text.c_str()), -1) << row.Text;
            c.ScaleX = 24;
            c.ScaleY = 24;
            c.BeginSeries();
            c.EvaluatePoint();
            EXPECT_EQ(c.ErrorCode(), row.Error) << row.Text;
            EXPECT_EQ(*c.VariableCell("b"), row.B) << row.Text;
            EXPECT_EQ(*c.VariableCell("x"), row.X) << row.Text;
            EXPECT_EQ(*c.VariableCell("a"), 5) << row.Text;
            Record(c, "point", traces[static_cast<int>(form)]);
        }
        EXPECT_EQ(traces[1], traces[0]) << "postfix: " << row.Text;
        EXPECT_EQ(traces[2], traces[0]) << "native: " << row.Text;
        CCurve::FreeProcessGlobalTable();
    }
}

TEST(Identity, EveryGalleryDocumentRunsAlikeInEveryForm)
{
    const std::vector<fs::path> documents = FilesIn(SourceDir() / "examples", ".crb");
    ASSERT_GE(documents.size(), 10u) << "the gallery is missing";
    int scripts = 0;
    for (const fs::path& path : documents) {
        GrapherDocument doc;
        ASSERT_EQ(ReadGrapherDocument(path.c_str(), doc), DOC_OK) << path;
        std::vector<std::string> texts;
        for (const GrapherCurveRecord& curve : doc.Curves)
            texts.push_back(curve.Source);
        scripts += static_cast<int>(texts.size());
        ExpectSame(texts, path.filename().string());
    }
    EXPECT_GE(scripts, static_cast<int>(documents.size()));
}

TEST(Identity, EveryGalleryScriptFileRunsAlikeInEveryForm)
{
    std::vector<fs::path> files = FilesIn(SourceDir() / "examples", ".gfs");
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / "examples" / "src", error))
        if (entry.is_regular_file() && entry.path().extension() == ".gfs")
            files.push_back(entry.path());
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ExpectSame({text}, path.string());
    }
}

TEST(Identity, EverySavedFuzzInputRunsAlikeInEveryForm)
{
    const std::vector<fs::path> files = FilesIn(SourceDir() / "fuzz" / "script" / "corpus" / "fuzz_script", nullptr);
    ASSERT_GE(files.size(), 100u) << "the fuzz corpus is missing";
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A script is text: the machine reads up to the first zero byte.
        text = text.substr(0, text.find('\0'));
        ExpectSame({text}, path.filename().string());
    }
}

} // namespace
