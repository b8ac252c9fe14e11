// The ".crb" Grapher document as bytes: reader for every version 0 to 7,
// writer of version 7. Pure C++: the main dialog copies a GrapherDocument
// into its curves, fields and views, and builds one from them to save.
//
// Layout (all integers signed 32-bit little-endian, doubles and floats IEEE
// little-endian, no padding):
//
//   "CRB" version:i32 count:i32
//   count records:   scriptLen:i32 script[scriptLen]            (v >= 1)
//                    nameLen:i32 name[nameLen]                   (v >= 4)
//                    colour:i32 (0x00BBGGRR)                     (v >= 1)
//                    T max,min,step:3 doubles                    (v >= 2)
//                    U max,min,step  V max,min,step:6 doubles    (v >= 6)
//   trailer:         XMin XMax YMin YMax XPas YPas:6 doubles     (v >= 3)
//                    MMin MMax MPas:3 doubles  family:i32        (v >= 5)
//                    viewFlags:u8  rotZ rotY rotX offX offY offZ:6 floats (v >= 7)
//
// A file is read and checked whole before anything is delivered, so a
// rejected file can never leave a half-loaded document behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why a read or a write of a document failed. The three "damaged" reasons
// carry the offset of the field that could not be read.
enum DocumentReason : int {
    DOC_OK = 0,
    DOC_ERR_NOT_FOUND,      // no such file, or no such folder to save into
    DOC_ERR_PERMISSION,     // the file or its folder may not be read or written
    DOC_ERR_NOT_A_FILE,     // a folder, a device or a pipe stands at the path
    DOC_ERR_TOO_LARGE,      // larger than any document can be
    DOC_ERR_NOT_A_DOCUMENT, // it does not start with "CRB"
    DOC_ERR_TRUNCATED,      // damaged: a field runs past the end of the file
    DOC_ERR_BAD_COUNT,      // damaged: negative curve count, or more curves than bytes allow
    DOC_ERR_BAD_LENGTH,     // damaged: negative text length, or one past the end of the file
    DOC_ERR_READ,           // an input/output error while reading
    DOC_ERR_READ_ONLY,      // the file is read-only, or the file system is
    DOC_ERR_DISK_FULL,      // no room left for the new file
    DOC_ERR_WRITE,          // any other failure of the write or of the replacement
    DOC_ERR_CURVE_LIMIT,    // more curves than GRAPHER_DOCUMENT_MAX_CURVES
};

struct DocumentResult {
    DocumentReason Reason = DOC_OK;
    // For the damaged reasons: the byte of the file where the bad field starts.
    std::uint64_t Offset = 0;
    // The system's error number behind the reason, 0 when there is none.
    int Errno = 0;

    bool Ok() const { return Reason == DOC_OK; }
    bool IsDamaged() const
    {
        return Reason == DOC_ERR_TRUNCATED || Reason == DOC_ERR_BAD_COUNT || Reason == DOC_ERR_BAD_LENGTH;
    }
    friend bool operator==(const DocumentResult& r, DocumentReason reason) { return r.Reason == reason; }
};

// A short English reason for the command-line tools, with the byte for a
// damaged file: "damaged at byte 11: a text length is negative or runs past
// the end of the file".
std::string GrapherDocumentErrorText(const DocumentResult& result);

// The French sentence of a reason, as the window shows it, for example
// "Le fichier est en lecture seule." or "Le document est endommagé à
// l'octet 11.".
std::u16string DocumentReasonText(const DocumentResult& result);

enum DocumentAction { DOC_ACTION_OPEN, DOC_ACTION_SAVE };

// The whole message of a failed open or save: what could not be done to
// which file, then the reason on a line of its own:
// "Impossible d'ouvrir « a.crb ».\nLe document est endommagé à l'octet 11."
std::u16string DocumentFailureText(DocumentAction action, const std::u16string& fileName, const DocumentResult& result);

// The caption of the box that shows such a message.
extern const char16_t* const kDocumentFailureCaption;

constexpr int GRAPHER_DOCUMENT_VERSION = 7;

// Larger files are refused outright: no document of curve scripts comes near
// this, and it keeps a stray device or huge file from exhausting memory.
constexpr std::size_t GRAPHER_DOCUMENT_MAX_BYTES = 64u * 1024u * 1024u;

// The most curves a document holds. Each curve is a whole script machine of
// about ten kilobytes, while its record in a file can be eight bytes: a file
// of a few hundred kilobytes could otherwise ask for gigabytes. A larger
// count is refused before any record is read, and the window adds no curve
// beyond it.
constexpr int GRAPHER_DOCUMENT_MAX_CURVES = 10000;

// View flag bits.
enum {
    DOC_VIEW_3D = 0x1,
    DOC_VIEW_GRID = 0x2,
    DOC_VIEW_AXES = 0x4,
};

// What a reader of a version below 7 assumes: 2D view with grid and axes.
constexpr std::uint8_t DOC_VIEW_FLAGS_BEFORE_7 = DOC_VIEW_GRID | DOC_VIEW_AXES;

struct GrapherCurveRecord {
    std::string Source; // one byte per character
    std::string Name;   // one byte per character; made from the position before version 4
    std::uint32_t Colour = 0x0000FF;
    double TRange[3] = {10.0, 0.0, 1.0}; // max, min, step
    double URange[3] = {10.0, 0.0, 1.0};
    double VRange[3] = {10.0, 0.0, 1.0};
};

struct GrapherDocument {
    std::int32_t Version = GRAPHER_DOCUMENT_VERSION;
    std::vector<GrapherCurveRecord> Curves;

    // Which parts the file held (the reader sets them from the version; the
    // writer writes every part whatever they say).
    bool HasCurveData = true; // version >= 1
    bool HasNames = true;     // version >= 4
    bool HasTRange = true;    // version >= 2
    bool HasUVRanges = true;  // version >= 6
    bool HasBounds = true;    // version >= 3
    bool HasFamily = true;    // version >= 5
    bool HasView = true;      // version >= 7

    double XMin = -5.0, XMax = 5.0, YMin = -5.0, YMax = 5.0, XPas = 1.0, YPas = 1.0;
    double MMin = 0.0, MMax = 1.0, MPas = 1.0;
    std::int32_t FamilySwitch = 0;
    std::uint8_t ViewFlags = DOC_VIEW_FLAGS_BEFORE_7;
    float RotZ = 0.0f, RotY = 0.0f, RotX = 0.0f;
    float OffsetX = 0.0f, OffsetY = 0.0f, OffsetZ = 35.0f;
};

// Parses size bytes into out. On failure returns the reason and leaves out
// exactly as it was. A Bound that is not a finite number (NaN, +inf, -inf)
// reads as 0, as it always has.
DocumentResult ParseGrapherDocument(const unsigned char* data, std::size_t size, GrapherDocument& out);

// The version-7 bytes of doc. XPas and YPas are written as absolute values.
// A Bound is always written as a finite number: +inf and -inf as the
// largest double of their sign, NaN as 0, so what is written reads back as
// itself.
std::vector<unsigned char> SerializeGrapherDocument(const GrapherDocument& doc);

// Reads the whole file (at most GRAPHER_DOCUMENT_MAX_BYTES) into bytes.
DocumentResult ReadGrapherDocumentBytes(const char* path, std::vector<unsigned char>& bytes);

// Reads everything an open descriptor gives until its end (standard input,
// a pipe), at most GRAPHER_DOCUMENT_MAX_BYTES; the descriptor stays open. A
// terminal is refused (DOC_ERR_NOT_A_FILE) rather than waited on.
DocumentResult ReadGrapherDocumentStream(int fd, std::vector<unsigned char>& bytes);

// Reads and parses path; out is untouched unless the result is DOC_OK.
DocumentResult ReadGrapherDocument(const char* path, GrapherDocument& out);

// How WriteFileReplacing makes its new file. Automatic takes an unnamed
// file where the file system has them and a named one elsewhere; Named
// always takes the named one.
enum class ReplacingTemporary { Automatic, Named };

// Writes bytes to a new file in the folder of path and puts it in the place
// of path only once every byte is on disk, then syncs the folder.
// - A file at path that is read-only (no write permission for the caller, or
//   for the superuser no write bit at all) is refused and kept.
// - The new file takes the mode, and where allowed the owner and group, of
//   the file it replaces; a link is followed and its target replaced.
// - On failure the old file is as it was and nothing is left behind. While
//   it is written the new file has no name; where the file system cannot
//   do that it is a locked ".grafivo-save-" file that the next save into
//   the same folder removes once its writer is gone.
DocumentResult WriteFileReplacing(const char* path, const unsigned char* data, std::size_t size,
                                  ReplacingTemporary temporary = ReplacingTemporary::Automatic);

// SerializeGrapherDocument then WriteFileReplacing.
DocumentResult WriteGrapherDocument(const char* path, const GrapherDocument& doc);

// The part of a path after its last separator ('\\' or '/').
std::string DocumentFileName(const std::string& path);

// The folder of a path: the path without its last separator and what follows
// it; the whole path when it has no separator.
std::string DocumentFolder(const std::string& path);

// The path with ".crb" appended when its file name contains no '.'.
std::string WithDocumentExtension(const std::string& path);
