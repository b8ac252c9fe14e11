#include "app/GrapherDocument.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* GrapherDocumentErrorText(int code)
{
    switch (code) {
    case DOC_OK:
        return "ok";
    case DOC_ERR_OPEN:
        return "cannot open the file";
    case DOC_ERR_READ:
        return "cannot read the file";
    case DOC_ERR_TOO_LARGE:
        return "the file is too large to be a Grapher document";
    case DOC_ERR_MAGIC:
        return "not a Grapher document (no CRB magic)";
    case DOC_ERR_TRUNCATED:
        return "the document is truncated";
    case DOC_ERR_BAD_COUNT:
        return "the curve count is negative or larger than the file";
    case DOC_ERR_BAD_LENGTH:
        return "a text length is negative or runs past the end of the file";
    case DOC_ERR_CREATE:
        return "cannot create the file";
    case DOC_ERR_WRITE:
        return "cannot write the file";
    case DOC_ERR_RENAME:
        return "cannot replace the file";
    default:
        return "unknown error";
    }
}

namespace {

// A cursor over the file's bytes that never reads past the end: every take
// reports whether the bytes were there.
class CByteReader {
public:
    CByteReader(const unsigned char* data, std::size_t size) : Data(data), Size(size) {}

    std::size_t Remaining() const { return Size - Pos; }

    bool TakeBytes(void* out, std::size_t n)
    {
        if (n > Remaining())
            return false;
        if (n > 0)
            std::memcpy(out, Data + Pos, n);
        Pos += n;
        return true;
    }

    bool TakeU32(std::uint32_t& u)
    {
        unsigned char b[4];
        if (!TakeBytes(b, 4))
            return false;
        u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        return true;
    }

    bool TakeInt(std::int32_t& v)
    {
        std::uint32_t u;
        if (!TakeU32(u))
            return false;
        v = std::int32_t(u);
        return true;
    }

    bool TakeDouble(double& v)
    {
        unsigned char b[8];
        if (!TakeBytes(b, 8))
            return false;
        std::uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = u << 8 | b[i];
        std::memcpy(&v, &u, 8);
        return true;
    }

    bool TakeFloat(float& v)
    {
        std::uint32_t u;
        if (!TakeU32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }

    // A length-prefixed text. A length that is negative or larger than what
    // is left of the file is refused before anything is allocated.
    int TakeText(std::string& s)
    {
        std::int32_t n = 0;
        if (!TakeInt(n))
            return DOC_ERR_TRUNCATED;
        if (n < 0 || std::size_t(n) > Remaining())
            return DOC_ERR_BAD_LENGTH;
        s.assign(reinterpret_cast<const char*>(Data + Pos), std::size_t(n));
        Pos += std::size_t(n);
        return DOC_OK;
    }

private:
    const unsigned char* Data;
    std::size_t Size;
    std::size_t Pos = 0;
};

class CByteWriter {
public:
    std::vector<unsigned char> Bytes;

    void PutBytes(const void* p, std::size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        Bytes.insert(Bytes.end(), b, b + n);
    }
    void PutInt(std::int32_t v)
    {
        std::uint32_t u = std::uint32_t(v);
        for (int i = 0; i < 4; ++i)
            Bytes.push_back((u >> (8 * i)) & 0xFF);
    }
    void PutDouble(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            Bytes.push_back((u >> (8 * i)) & 0xFF);
    }
    void PutFloat(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i)
            Bytes.push_back((u >> (8 * i)) & 0xFF);
    }
    void PutText(const std::string& s)
    {
        PutInt(std::int32_t(s.size()));
        PutBytes(s.data(), s.size());
    }
};

// The fewest bytes a curve record of this version can take: its length
// fields and fixed-size fields, with empty texts.
std::size_t MinimalRecordSize(std::int32_t version)
{
    std::size_t n = 0;
    if (version >= 1)
        n += 4 + 4; // script length, colour
    if (version >= 2)
        n += 3 * 8; // parameter range
    if (version >= 4)
        n += 4; // name length
    if (version >= 6)
        n += 6 * 8; // U and V ranges
    return n;
}

int ParseRecord(CByteReader& in, std::int32_t version, std::size_t position, GrapherCurveRecord& rec)
{
    int err = in.TakeText(rec.Source);
    if (err != DOC_OK)
        return err;
    if (version >= 4) {
        err = in.TakeText(rec.Name);
        if (err != DOC_OK)
            return err;
    } else {
        rec.Name = std::to_string(position);
    }
    std::int32_t colour = 0;
    if (!in.TakeInt(colour))
        return DOC_ERR_TRUNCATED;
    rec.Colour = std::uint32_t(colour);
    if (version >= 2) {
        for (double& d : rec.TRange)
            if (!in.TakeDouble(d))
                return DOC_ERR_TRUNCATED;
    }
    if (version >= 6) {
        for (double& d : rec.URange)
            if (!in.TakeDouble(d))
                return DOC_ERR_TRUNCATED;
        for (double& d : rec.VRange)
            if (!in.TakeDouble(d))
                return DOC_ERR_TRUNCATED;
    }
    return DOC_OK;
}

// What a Bound read from a file becomes: a number that is not finite has
// always opened as 0, and still does.
double ReadBound(double v) { return std::isfinite(v) ? v : 0.0; }

// What is written for a Bound: the infinities as the finite number closest
// to them (a field showing the largest double holds +inf once its text is
// read back), NaN as what it would read as.
double WrittenBound(double v)
{
    if (std::isnan(v))
        return 0.0;
    if (std::isinf(v))
        return v > 0 ? DBL_MAX : -DBL_MAX;
    return v;
}

} // namespace

int ParseGrapherDocument(const unsigned char* data, std::size_t size, GrapherDocument& out)
{
    if (data == nullptr && size != 0)
        return DOC_ERR_READ;
    if (size > GRAPHER_DOCUMENT_MAX_BYTES)
        return DOC_ERR_TOO_LARGE;
    CByteReader in(data, size);
    char magic[3];
    if (!in.TakeBytes(magic, 3) || std::memcmp(magic, "CRB", 3) != 0)
        return DOC_ERR_MAGIC;

    GrapherDocument doc; // filled completely, then handed over
    std::int32_t count = 0;
    if (!in.TakeInt(doc.Version) || !in.TakeInt(count))
        return DOC_ERR_TRUNCATED;
    const std::int32_t v = doc.Version;
    doc.HasCurveData = v >= 1;
    doc.HasTRange = v >= 2;
    doc.HasBounds = v >= 3;
    doc.HasNames = v >= 4;
    doc.HasFamily = v >= 5;
    doc.HasUVRanges = v >= 6;
    doc.HasView = v >= 7;

    if (count < 0)
        return DOC_ERR_BAD_COUNT;
    // Version 0 records hold nothing, so there is nothing to read or make.
    if (v >= 1) {
        if (std::size_t(count) > in.Remaining() / MinimalRecordSize(v))
            return DOC_ERR_BAD_COUNT;
        // Records are made one at a time as their bytes are read, so memory
        // follows what the file holds, never what a count claims.
        for (std::size_t i = 0; i < std::size_t(count); ++i) {
            GrapherCurveRecord rec;
            int err = ParseRecord(in, v, i + 1, rec);
            if (err != DOC_OK)
                return err;
            doc.Curves.push_back(std::move(rec));
        }
    }

    if (v >= 3) {
        double* six[] = {&doc.XMin, &doc.XMax, &doc.YMin, &doc.YMax, &doc.XPas, &doc.YPas};
        for (double* d : six) {
            if (!in.TakeDouble(*d))
                return DOC_ERR_TRUNCATED;
            *d = ReadBound(*d);
        }
    }
    if (v >= 5) {
        if (!in.TakeDouble(doc.MMin) || !in.TakeDouble(doc.MMax) || !in.TakeDouble(doc.MPas) ||
            !in.TakeInt(doc.FamilySwitch))
            return DOC_ERR_TRUNCATED;
        for (double* d : {&doc.MMin, &doc.MMax, &doc.MPas})
            *d = ReadBound(*d);
    }
    if (v >= 7) {
        if (!in.TakeBytes(&doc.ViewFlags, 1))
            return DOC_ERR_TRUNCATED;
        float* floats[] = {&doc.RotZ, &doc.RotY, &doc.RotX, &doc.OffsetX, &doc.OffsetY, &doc.OffsetZ};
        for (float* f : floats)
            if (!in.TakeFloat(*f))
                return DOC_ERR_TRUNCATED;
    } else {
        doc.ViewFlags = DOC_VIEW_FLAGS_BEFORE_7;
    }
    // Bytes after the trailer belong to no field of any version; they are
    // left unread, as a reader of this version always did.
    out = std::move(doc);
    return DOC_OK;
}

std::vector<unsigned char> SerializeGrapherDocument(const GrapherDocument& doc)
{
    CByteWriter w;
    w.PutBytes("CRB", 3);
    w.PutInt(GRAPHER_DOCUMENT_VERSION);
    w.PutInt(std::int32_t(doc.Curves.size()));
    for (const GrapherCurveRecord& c : doc.Curves) {
        w.PutText(c.Source);
        w.PutText(c.Name);
        w.PutInt(std::int32_t(c.Colour));
        for (double d : c.TRange)
            w.PutDouble(d);
        for (double d : c.URange)
            w.PutDouble(d);
        for (double d : c.VRange)
            w.PutDouble(d);
    }
    for (double d : {doc.XMin, doc.XMax, doc.YMin, doc.YMax, std::fabs(doc.XPas), std::fabs(doc.YPas), doc.MMin,
                     doc.MMax, doc.MPas})
        w.PutDouble(WrittenBound(d));
    w.PutInt(doc.FamilySwitch);
    w.PutBytes(&doc.ViewFlags, 1);
    for (float f : {doc.RotZ, doc.RotY, doc.RotX, doc.OffsetX, doc.OffsetY, doc.OffsetZ})
        w.PutFloat(f);
    return std::move(w.Bytes);
}

int ReadGrapherDocumentBytes(const char* path, std::vector<unsigned char>& bytes)
{
    if (path == nullptr)
        return DOC_ERR_OPEN;
    // Opened without waiting, and only a plain file is read: a named pipe
    // would block the program and a device could stream without end.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return DOC_ERR_OPEN;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return DOC_ERR_READ;
    }
    if (st.st_size > off_t(GRAPHER_DOCUMENT_MAX_BYTES)) {
        ::close(fd);
        return DOC_ERR_TOO_LARGE;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        ::close(fd);
        return DOC_ERR_OPEN;
    }
    std::vector<unsigned char> buf;
    unsigned char chunk[65536];
    int result = DOC_OK;
    for (;;) {
        std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (buf.size() + n > GRAPHER_DOCUMENT_MAX_BYTES) {
            result = DOC_ERR_TOO_LARGE;
            break;
        }
        buf.insert(buf.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            if (std::ferror(f))
                result = DOC_ERR_READ;
            break;
        }
    }
    std::fclose(f);
    if (result == DOC_OK)
        bytes = std::move(buf);
    return result;
}

int ReadGrapherDocument(const char* path, GrapherDocument& out)
{
    std::vector<unsigned char> bytes;
    int err = ReadGrapherDocumentBytes(path, bytes);
    if (err != DOC_OK)
        return err;
    return ParseGrapherDocument(bytes.data(), bytes.size(), out);
}

namespace {

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

int WriteFileReplacing(const char* path, const unsigned char* data, std::size_t size)
{
    if (path == nullptr || *path == '\0')
        return DOC_ERR_CREATE;
    // Replace what a link points to, not the link itself.
    std::string target = path;
    if (char* real = ::realpath(path, nullptr)) {
        target = real;
        std::free(real);
    }
    std::string folder;
    std::string::size_type slash = target.rfind('/');
    if (slash != std::string::npos)
        folder = target.substr(0, slash + 1);
    std::string temp = folder + ".grafivo-save-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return DOC_ERR_CREATE;

    // The new file keeps the old one's permissions, or gets the usual ones.
    struct stat st;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = WriteAll(fd, data, size);
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(name.data());
        return DOC_ERR_WRITE;
    }
    if (::rename(name.data(), target.c_str()) != 0) {
        ::unlink(name.data());
        return DOC_ERR_RENAME;
    }
    return DOC_OK;
}

int WriteGrapherDocument(const char* path, const GrapherDocument& doc)
{
    std::vector<unsigned char> bytes = SerializeGrapherDocument(doc);
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

namespace {

std::string::size_type LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

} // namespace

std::string DocumentFileName(const std::string& path)
{
    std::string::size_type p = LastSeparator(path);
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DocumentFolder(const std::string& path)
{
    std::string::size_type p = LastSeparator(path);
    return p == std::string::npos ? path : path.substr(0, p);
}

std::string WithDocumentExtension(const std::string& path)
{
    return path.find('.') == std::string::npos ? path + ".crb" : path;
}
