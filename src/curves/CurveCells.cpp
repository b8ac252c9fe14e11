// Running the cells of a fractal or the points of a surface grid on copies
// of their curve: which per-cell code may, and the copies themselves.
#include "curves/Curve.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "script/ScriptPurity.h"

namespace {

bool FunctionIs(const FunctionEntry& f, const char* name)
{
    const std::size_t n = std::strlen(name);
    return f.Length == n && std::memcmp(f.Name, name, n) == 0;
}

bool IsColourCall(const FunctionEntry& f)
{
    return FunctionIs(f, "SetColor(") || FunctionIs(f, "SetRGB(") || FunctionIs(f, "SetRGBA(");
}

// Calls whose whole effect is on the cell being computed: the result, the
// drawing colour, or the variables passed to them.
bool ActsOnTheCell(const FunctionEntry& f)
{
    if (f.Kind == FN_BUILTIN)
        return !FunctionIs(f, "rnd(") && !FunctionIs(f, "srnd(");
    if (f.Kind != FN_HOST)
        return false;
    return IsColourCall(f) || FunctionIs(f, "Print(") || FunctionIs(f, "Puts(") || FunctionIs(f, "Modulus(") ||
           FunctionIs(f, "ComplexSqr(");
}

} // namespace

bool CCurve::CellsAreIndependent() const
{
    const double* const outputs[] = {&fractal};
    return CellsAreIndependent(outputs);
}

bool CCurve::CellsAreIndependent(std::span<const double* const> outputs) const
{
    if (!HasCode())
        return false;
    EReferenceUse uses[MAX_FUNCTIONS] = {};
    for (int i = 0; i < FunctionCount(); ++i) {
        const FunctionEntry& f = FunctionAt(i);
        if (f.Object == this && FunctionIs(f, "Modulus("))
            uses[i] = REFERENCES_READ;
        else if (f.Object == this && FunctionIs(f, "ComplexSqr("))
            uses[i] = REFERENCES_READ_WRITE;
    }
    const int start = BodyStart >= 0 ? BodyStart : 0;
    const RunEffects e = AnalyseRunEffects(*this, start, uses);
    if (!e.Followed)
        return false;

    bool colourAlways = false, colourCalled = false;
    for (int i = 0; i < FunctionCount(); ++i) {
        if (!e.Called[i])
            continue;
        const FunctionEntry& f = FunctionAt(i);
        if (!ActsOnTheCell(f) || (f.Kind == FN_HOST && f.Object != this))
            return false;
        if (IsColourCall(f)) {
            colourCalled = true;
            colourAlways = colourAlways || e.AlwaysCalled[i];
        }
    }
    // The drawing loop reads the colour after every cell: set on some
    // paths only, it would come from an earlier cell on the others.
    if (colourCalled && !colourAlways)
        return false;
    if ((e.ReadFirst & e.Written).any())
        return false;

    const double* localsEnd = Locals + LocalsUsed;
    const int end = RunEnd(*this, start);
    if (end < 0)
        return false;
    const auto usedElsewhere = SlotsUsedOutside(*this, start, end + 1, uses);
    for (int s = 0; s < RunEffects::SlotCount; ++s) {
        if (!e.Written[s])
            continue;
        const double* cell = SlotCell(s);
        if (cell != nullptr && std::find(outputs.begin(), outputs.end(), cell) != outputs.end()) {
            // Read by the drawing loop after every cell.
            if (!e.AlwaysWritten[s])
                return false;
            continue;
        }
        if (cell == nullptr || cell < Locals || cell >= localsEnd)
            return false; // a global or a variable of the host
        // A variable written on some paths only keeps the value of whichever
        // cell wrote it last: nothing else may see it.
        if (!e.AlwaysWritten[s] && usedElsewhere[s])
            return false;
    }
    return true;
}

bool CCurve::CopyCellsFrom(const CCurve& source)
{
    if (!source.HasCode() || source.Source.empty())
        return false;
    std::string text;
    text.reserve(source.Source.size());
    for (char16_t c : source.Source) {
        if (c == 0 || c > 0xFF)
            return false;
        text.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }

    // Compiling runs the initialisers of "global" statements: the shared
    // table must come out as it went in.
    GlobalTable saved;
    if (GlobalVariables != nullptr)
        saved = *GlobalVariables;
    Reset();
    RegisterHostNames();
    Compile(text.c_str());
    if (GlobalVariables != nullptr)
        *GlobalVariables = saved;
    if (ErrorCode() != ERR_NONE || !CopyCellStateFrom(source)) {
        Reset();
        return false;
    }
    return true;
}

bool CCurve::CopyCellStateFrom(const CCurve& source)
{
    const bool same = HasCode() && source.HasCode() && CodeLength() == source.CodeLength() &&
                      std::memcmp(CodeWords(), source.CodeWords(), sizeof(uint16_t) * CodeLength()) == 0 &&
                      NameCount() == source.NameCount() && LocalsUsed == source.LocalsUsed &&
                      FunctionCount() == source.FunctionCount();
    if (!same)
        return false;
    std::memcpy(Locals, source.Locals, sizeof Locals);

    BodyStart = source.BodyStart;
    Kind = source.Kind;
    ScaleX = source.ScaleX;
    ScaleY = source.ScaleY;
    z = source.z;
    y = source.y;
    x = source.x;
    m = source.m;
    r = source.r;
    angle = source.angle;
    t = source.t;
    u = source.u;
    v = source.v;
    fractal = source.fractal;
    pi = source.pi;
    CurveBounds = source.CurveBounds;
    TRange = source.TRange;
    URange = source.URange;
    VRange = source.VRange;
    xystep = source.xystep;
    ColourRGBA = source.ColourRGBA;
    DrawColour = source.DrawColour;
    BaseColour = source.BaseColour;
    TargetDC = nullptr;
    DrawingIn3D = false;
    Target3D = nullptr;
    Running = false;
    return true;
}

namespace {

// Copies given back by the last few drawings, the latest first.
struct KeptCopies {
    std::u16string Source;
    const GlobalTable* Globals;
    std::vector<std::unique_ptr<CCurve>> Copies;
};
constexpr std::size_t KeptCopiesLimit = 4;
std::vector<KeptCopies> g_keptCopies;

} // namespace

void CCellCopies::Take(const CCurve& curve, int count, StatementHook stop, void* context)
{
    Source = curve.Source;
    Globals = curve.Globals();
    List.clear();
    const auto kept = std::find_if(g_keptCopies.begin(), g_keptCopies.end(),
                                   [&](const KeptCopies& k) { return k.Globals == Globals && k.Source == Source; });
    if (kept != g_keptCopies.end()) {
        List = std::move(kept->Copies);
        g_keptCopies.erase(kept);
    }
    if (static_cast<int>(List.size()) > count)
        List.resize(static_cast<std::size_t>(count));
    for (const auto& copy : List) {
        if (!copy->CopyCellStateFrom(curve)) {
            List.clear();
            break;
        }
        copy->SetStatementHook(stop, context, 256);
    }
    while (static_cast<int>(List.size()) < count) {
        auto copy = std::make_unique<CCurve>();
        if (!copy->CopyCellsFrom(curve))
            break;
        copy->SetStatementHook(stop, context, 256);
        List.push_back(std::move(copy));
    }
}

CCellCopies::~CCellCopies()
{
    if (List.empty())
        return;
    try {
        g_keptCopies.insert(g_keptCopies.begin(), KeptCopies{std::move(Source), Globals, std::move(List)});
        if (g_keptCopies.size() > KeptCopiesLimit)
            g_keptCopies.pop_back();
    } catch (const std::exception&) {
        // Not kept: the next drawing makes its own.
    }
}
