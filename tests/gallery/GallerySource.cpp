/*
 * Builds a GrapherDocument from a gallery folder by reading document.txt line by line and loading
 * each script a "curve" line names. Later colour and range lines apply to the curve added last, so
 * the order of lines matters. The document is filled in a local copy and handed to the caller only
 * when the whole description was read, which leaves the caller's document as it was on an error. A
 * failing line sets the code and detail, and the loop around it adds the line number. A separate
 * listing finds the folders that can be read this way.
 */
#include "GallerySource.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CurveList.h"

namespace {

// Binary mode keeps the CR and LF bytes as they stand in the file. An empty file gives an empty
// text and still counts as read.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return false;
    text = s.str();
    return true;
}

// The script field holds its line breaks as CR LF, so that is what Grafivo
// saves; a gallery document written the same way is saved back unchanged.
std::string WithWindowsLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a bare LF gets a CR before it: "a\nb" becomes "a\r\nb", while "a\r\nb" passes
        // unchanged. The test for i == 0 must come first, since text[i - 1] does not exist there.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// n numbers, each read whole.
bool ReadNumbers(std::istringstream& in, double* out, int n)
{
    // A failure can leave out partly filled, so callers read into a scratch array and copy from it
    // only on success.
    for (int i = 0; i < n; ++i) {
        std::string word;
        if (!(in >> word))
            return false;
        char* end = nullptr;
        out[i] = std::strtod(word.c_str(), &end);
        // strtod stops at the first character it cannot use, so "1.5x" leaves end on the "x" and
        // is refused.
        if (end == word.c_str() || *end != '\0')
            return false;
    }
    return true;
}

bool ReadSwitch(std::istringstream& in, bool& on)
{
    std::string word;
    if (!(in >> word))
        return false;
    if (word == "on")
        on = true;
    else if (word == "off")
        on = false;
    else
        return false;
    return true;
}

bool AtEnd(std::istringstream& in)
{
    std::string rest;
    return !(in >> rest);
}

void SetFlag(std::uint8_t& flags, std::uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// A range line gives min, max, step; the document keeps max, min, step.
bool ReadRange(std::istringstream& in, double* range)
{
    double v[3];
    if (!ReadNumbers(in, v, 3))
        return false;
    // The line "t -5 5 0.1" is stored as {5, -5, 0.1}. Nothing is written unless all three numbers
    // were read.
    range[0] = v[1];
    range[1] = v[0];
    range[2] = v[2];
    return true;
}

// One line of document.txt into doc; false when it is not understood.
// "curve" lines read their script, which can fail on its own.
int ReadLine(const std::string& folder, const std::string& line, GrapherDocument& doc, bool& colourGiven,
             GallerySourceError& error)
{
    std::istringstream in(line);
    std::string key;
    // Extraction skips white space, and a CR counts as such, so a blank line of a CR LF file is
    // passed over too.
    if (!(in >> key) || key[0] == '#')
        return GALLERY_OK;
    GrapherCurveRecord* curve = doc.Curves.empty() ? nullptr : &doc.Curves.back();
    // Stays false for a key that no branch below knows, which makes an unknown key a syntax error.
    bool ok = false;
    bool on = false;
    double v[4];
    if (key == "view") {
        std::string which;
        ok = static_cast<bool>(in >> which) && (which == "2d" || which == "3d");
        if (ok)
            SetFlag(doc.ViewFlags, DOC_VIEW_3D, which == "3d");
    } else if (key == "grid" || key == "axes") {
        ok = ReadSwitch(in, on);
        if (ok)
            SetFlag(doc.ViewFlags, key == "grid" ? DOC_VIEW_GRID : DOC_VIEW_AXES, on);
    } else if (key == "bounds") {
        ok = ReadNumbers(in, v, 4);
        if (ok) {
            doc.XMin = v[0];
            doc.XMax = v[1];
            doc.YMin = v[2];
            doc.YMax = v[3];
        }
    } else if (key == "steps") {
        ok = ReadNumbers(in, v, 2);
        if (ok) {
            doc.XPas = v[0];
            doc.YPas = v[1];
        }
    } else if (key == "family") {
        ok = ReadNumbers(in, v, 3) && ReadSwitch(in, on);
        if (ok) {
            doc.MMin = v[0];
            doc.MMax = v[1];
            doc.MPas = v[2];
            doc.FamilySwitch = on ? 1 : 0;
        }
    } else if (key == "rotation" || key == "offset") {
        ok = ReadNumbers(in, v, 3);
        if (ok && key == "rotation") {
            doc.RotZ = static_cast<float>(v[0]);
            doc.RotY = static_cast<float>(v[1]);
            doc.RotX = static_cast<float>(v[2]);
        } else if (ok) {
            doc.OffsetX = static_cast<float>(v[0]);
            doc.OffsetY = static_cast<float>(v[1]);
            doc.OffsetZ = static_cast<float>(v[2]);
        }
    } else if (key == "curve") {
        std::string file;
        if (!(in >> file))
            return (error = {GALLERY_ERR_SYNTAX, 0, line}).Code;
        GrapherCurveRecord record;
        if (!ReadWholeFile(folder + "/" + file, record.Source))
            return (error = {GALLERY_ERR_OPEN, 0, folder + "/" + file}).Code;
        record.Source = WithWindowsLineBreaks(record.Source);
        std::string name;
        // The name is the rest of the line and may hold spaces. With nothing after the file name
        // the read fails and name stays empty.
        std::getline(in >> std::ws, name);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
            name.pop_back();
        // The curve is not in the list yet, so size() + 1 is its position: the first unnamed curve
        // is called "1".
        record.Name = name.empty() ? std::to_string(doc.Curves.size() + 1) : name;
        record.Colour = CCurveList::ColourForCount(static_cast<int>(doc.Curves.size()) + 1);
        doc.Curves.push_back(record);
        // Each curve may have one colour line; a second one for the same curve is a syntax error.
        colourGiven = false;
        return GALLERY_OK;
    } else if (key == "colour" || key == "t" || key == "u" || key == "v") {
        if (curve == nullptr)
            return (error = {GALLERY_ERR_NO_CURVE, 0, line}).Code;
        if (key == "colour") {
            ok = ReadNumbers(in, v, 3) && !colourGiven;
            // The range is tested before the cast, because converting a double that does not fit
            // an int is undefined. Fractions such as 12.5 are refused.
            for (int i = 0; ok && i < 3; ++i)
                ok = v[i] >= 0 && v[i] <= 255 && v[i] == static_cast<int>(v[i]);
            if (ok) {
                // Red goes in the low byte: "255 128 0" gives 0x0080FF.
                curve->Colour = static_cast<std::uint32_t>(v[0]) | static_cast<std::uint32_t>(v[1]) << 8 |
                                static_cast<std::uint32_t>(v[2]) << 16;
                colourGiven = true;
            }
        } else {
            ok = ReadRange(in, key == "t" ? curve->TRange : key == "u" ? curve->URange : curve->VRange);
        }
    }
    // Words left over are an error as well, so "grid on off" is refused although "grid on" was
    // understood.
    if (!ok || !AtEnd(in))
        return (error = {GALLERY_ERR_SYNTAX, 0, line}).Code;
    return GALLERY_OK;
}

} // namespace

int ReadGallerySource(const std::string& folder, GrapherDocument& doc, GallerySourceError& error)
{
    error = {};
    std::string text;
    if (!ReadWholeFile(folder + "/document.txt", text))
        return (error = {GALLERY_ERR_OPEN, 0, folder + "/document.txt"}).Code;
    GrapherDocument made;
    std::istringstream lines(text);
    std::string line;
    bool colourGiven = false;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (int code = ReadLine(folder, line, made, colourGiven, error)) {
            // ReadLine does not know its position and leaves Line at 0.
            error.Line = n;
            return code;
        }
    }
    if (made.Curves.empty())
        return (error = {GALLERY_ERR_NO_CURVE, 0, folder + "/document.txt"}).Code;
    doc = made;
    return GALLERY_OK;
}

std::vector<std::string> ListGallerySources(const std::string& root)
{
    std::vector<std::string> folders;
    // With an error code, a root that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "document.txt"))
            folders.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting keeps the result the same from run to run.
    std::sort(folders.begin(), folders.end());
    return folders;
}
