// grafivo-cli info DOC.crb: loads the document as "Ouvrir" does and prints
// what the program then holds, as one JSON object, or one value of it with
// --field.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/GrapherApp.h"
#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "cli/CliFiles.h"
#include "cli/Commands.h"
#include "cli/HeadlessShell.h"
#include "cli/Timeout.h"
#include "curves/Curve.h"

namespace {

// The shape of the object info prints, its "format" member. A new member
// keeps the number; a member that goes or changes meaning takes the next.
constexpr int kInfoFormat = 1;

// JSON has no NaN or infinities: they are written as null.
std::string Number(double v)
{
    if (!std::isfinite(v))
        return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Appends text to out as UTF-8: a script can be tens of megabytes, so it is
// written straight into the output, never copied first. Quoted and escaped
// for JSON, or as it stands for a field printed alone.
void AppendText(std::string& out, const std::u16string& text, bool json)
{
    if (json)
        out += '"';
    for (char16_t c : text) {
        const char* escape = nullptr;
        switch (c) {
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        if (json && escape != nullptr) {
            out += escape;
        } else if (json && c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Document texts are 8-bit, so this is never a surrogate half.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    if (json)
        out += '"';
}

// Writes the description as JSON, or, given a field path, only the value
// at that path as plain text: the one description serves both, so a field
// is always what the JSON says. Objects and arrays written "open" put each
// member on a line of its own; the others stay on one line.
class CInfoWriter {
public:
    explicit CInfoWriter(const std::string* field) : field_(field) {}

    void BeginObject(bool open = false) { Begin('{', open); }
    void EndObject() { End('}'); }
    void BeginArray(bool open = false) { Begin('[', open); }
    void EndArray() { End(']'); }
    void Key(const char* key) { pendingKey_ = key; }
    void Value(const std::string& literal) // a number, true, false or null
    {
        if (StartValue()) {
            Out() += literal;
            EndScalar();
        }
    }
    void Value(const std::u16string& text)
    {
        if (StartValue()) {
            AppendText(Out(), text, !Captured());
            EndScalar();
        }
    }
    void Triple(double a, double b, double c)
    {
        BeginArray();
        Value(Number(a));
        Value(Number(b));
        Value(Number(c));
        EndArray();
    }

    bool Found() const { return found_; }
    std::string& Text() { return field_ ? captured_ : json_; }

private:
    struct Level {
        bool Object;
        bool Open;
        int Count = 0;
        std::string Path;
    };

    bool Captured() const { return field_ != nullptr; }
    std::string& Out() { return Captured() ? captured_ : json_; }

    // The path of the value about to start, and whether it is the field.
    std::string NextPath() const
    {
        if (levels_.empty())
            return "";
        const Level& l = levels_.back();
        const std::string name = l.Object ? pendingKey_ : std::to_string(l.Count);
        return l.Path.empty() ? name : l.Path + "." + name;
    }

    // Writes what comes before a value; true when the value itself is to be
    // written.
    bool StartValue()
    {
        const std::string path = NextPath();
        if (!levels_.empty()) {
            Level& l = levels_.back();
            if (Captured()) {
                // An object at the field lists its keys; an array counts.
                if (capturing_ == static_cast<int>(levels_.size()) && l.Object)
                    captured_ += pendingKey_ + "\n";
            } else {
                if (l.Count > 0)
                    json_ += ",";
                if (l.Open)
                    json_ += "\n" + std::string(2 * levels_.size(), ' ');
                else if (l.Count > 0)
                    json_ += " ";
                if (l.Object)
                    json_ += "\"" + pendingKey_ + "\": ";
            }
            ++l.Count;
        }
        nextPath_ = path;
        if (!Captured())
            return true;
        if (capturing_ == 0 && path == *field_) {
            found_ = true;
            return true;
        }
        return false;
    }

    void EndScalar()
    {
        if (Captured()) {
            captured_ += "\n";
            capturing_ = -1;
        }
    }

    void Begin(char bracket, bool open)
    {
        const bool write = StartValue();
        if (Captured()) {
            if (write)
                capturing_ = static_cast<int>(levels_.size()) + 1;
        } else {
            json_ += bracket;
        }
        levels_.push_back({bracket == '{', open, 0, nextPath_});
    }

    void End(char bracket)
    {
        const Level l = levels_.back();
        levels_.pop_back();
        if (Captured()) {
            if (capturing_ == static_cast<int>(levels_.size()) + 1) {
                if (!l.Object)
                    captured_ += std::to_string(l.Count) + "\n";
                capturing_ = -1; // done: nothing else is the field
            }
            return;
        }
        if (l.Open && l.Count > 0)
            json_ += "\n" + std::string(2 * levels_.size(), ' ');
        json_ += bracket;
        if (levels_.empty())
            json_ += "\n";
    }

    const std::string* field_;
    std::string json_, captured_;
    std::string pendingKey_, nextPath_;
    std::vector<Level> levels_;
    int capturing_ = 0; // the depth of the container being captured; -1 once done
    bool found_ = false;
};

void Range(CInfoWriter& w, const char* key, const CurveRange& r)
{
    w.Key(key);
    w.Triple(r.Max, r.Min, r.Step);
}

void Describe(CInfoWriter& w, std::int32_t version, CCurveList& curves, CMainDialog& d)
{
    w.BeginObject(true);
    w.Key("format");
    w.Value(std::to_string(kInfoFormat));
    w.Key("version");
    w.Value(std::to_string(version));
    w.Key("curves");
    w.BeginArray(true);
    for (int i = 1; i <= curves.Count(); ++i) {
        const CCurve* c = curves.CurveAt(i);
        w.BeginObject();
        w.Key("name");
        w.Value(c->Name);
        w.Key("colour");
        w.Value(std::to_string(c->BaseColour));
        w.Key("script");
        w.Value(c->Source);
        Range(w, "t", c->TRange);
        Range(w, "u", c->URange);
        Range(w, "v", c->VRange);
        w.EndObject();
    }
    w.EndArray();
    w.Key("bounds");
    w.BeginObject();
    const std::pair<const char*, const CNumberEdit*> bounds[] = {
        {"XMin", &d.XMin}, {"XMax", &d.XMax}, {"XPas", &d.XPas}, {"YMin", &d.YMin}, {"YMax", &d.YMax},
        {"YPas", &d.YPas}, {"MMin", &d.MMin}, {"MMax", &d.MMax}, {"MPas", &d.MPas},
    };
    for (const auto& [key, field] : bounds) {
        w.Key(key);
        w.Value(Number(field->Value));
    }
    w.EndObject();
    const Plot3DViewValues& v = d.view3D.View();
    w.Key("family");
    w.Value(d.familyBox.GetCheck() ? "1" : "0");
    w.Key("view");
    w.Value(d.Show3D ? u"3d" : u"2d");
    w.Key("grid");
    w.Value(d.ShowGrid ? "true" : "false");
    w.Key("axes");
    w.Value(d.ShowAxes ? "true" : "false");
    w.Key("rotation");
    w.Triple(v.rotZ, v.rotY, v.rotX);
    w.Key("offset");
    w.Triple(v.offsetX, v.offsetY, v.offsetZ);
    w.EndObject();
}

} // namespace

int InfoCommand(const CliArguments& arguments)
{
    const std::string& operand = arguments.Operands[0];
    const std::string label = InputLabel(operand);
    std::string field;
    bool oneField = false;
    for (const CliOptionValue& o : arguments.Options)
        if (o.Is("--field")) {
            field = o.Value;
            oneField = true;
        }

    SetCliOutput(OutputLabel("-"));
    const CCliScratchFolder scratch;
    CHeadlessShell shell;
    if (!shell.Open(scratch.Path())) {
        std::fprintf(stderr, "grafivo-cli info: cannot start the program without a display\n");
        return EXIT_FAILED;
    }
    SetCliStage("reading " + label);
    const std::string path = DocumentInputPath("info", operand, shell.SettingsFolder());
    if (path.empty())
        return EXIT_FAILED;
    // The version is the file's own; the rest is read from the dialog. The
    // file's curves are let go before the dialog reads it again.
    std::int32_t version = 0;
    {
        GrapherDocument doc;
        const DocumentResult read = ReadGrapherDocument(path.c_str(), doc);
        if (!read.Ok()) {
            std::fprintf(stderr, "grafivo-cli info: %s: %s\n", label.c_str(), GrapherDocumentErrorText(read).c_str());
            return EXIT_FAILED;
        }
        version = doc.Version;
    }
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    CMainDialog& d = shell.Dialog();
    SetCliStage("loading " + label);
    if (!LoadDocumentForTool("info", d, path, label))
        return CliTimedOut() ? EXIT_TIMEOUT : EXIT_FAILED;
    if (CliTimedOut())
        return EXIT_TIMEOUT; // the scripts of a curve were cut short

    SetCliStage("writing the description");
    CInfoWriter writer(oneField ? &field : nullptr);
    Describe(writer, version, shell.App().curves, d);
    if (oneField && !writer.Found()) {
        std::fprintf(stderr, "grafivo-cli info: %s has no field '%s'\n", label.c_str(), field.c_str());
        return EXIT_FAILED;
    }
    // Written whole or not at all as far as the time limit goes.
    if (WriteStandardOutput(writer.Text()))
        return EXIT_OK;
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    std::fprintf(stderr, "grafivo-cli info: standard output: %s\n", std::strerror(errno));
    return EXIT_FAILED;
}
