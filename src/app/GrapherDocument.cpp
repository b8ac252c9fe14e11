#include "app/GrapherDocument.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DocumentResult Failure(DocumentReason reason, int error = 0)
{
    DocumentResult r;
    r.Reason = reason;
    r.Errno = error;
    return r;
}

DocumentResult Damaged(DocumentReason reason, std::size_t offset)
{
    DocumentResult r;
    r.Reason = reason;
    r.Offset = offset;
    return r;
}

// A cursor over the file's bytes that never reads past the end: every take
// reports whether the bytes were there.
class CByteReader {
public:
    CByteReader(const unsigned char* data, std::size_t size) : Data(data), Size(size) {}

    std::size_t Remaining() const { return Size - Pos; }
    std::size_t Position() const { return Pos; }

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
    DocumentResult TakeText(std::string& s)
    {
        const std::size_t at = Pos;
        std::int32_t n = 0;
        if (!TakeInt(n))
            return Damaged(DOC_ERR_TRUNCATED, at);
        if (n < 0 || std::size_t(n) > Remaining())
            return Damaged(DOC_ERR_BAD_LENGTH, at);
        s.assign(reinterpret_cast<const char*>(Data + Pos), std::size_t(n));
        Pos += std::size_t(n);
        return {};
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

// Reads one double of a record or of the trailer, naming the byte where a
// cut-off field starts.
bool TakeDoubles(CByteReader& in, double* const* fields, std::size_t n, DocumentResult& why)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = in.Position();
        if (!in.TakeDouble(*fields[i])) {
            why = Damaged(DOC_ERR_TRUNCATED, at);
            return false;
        }
    }
    return true;
}

DocumentResult ParseRecord(CByteReader& in, std::int32_t version, std::size_t position, GrapherCurveRecord& rec)
{
    DocumentResult r = in.TakeText(rec.Source);
    if (!r.Ok())
        return r;
    if (version >= 4) {
        r = in.TakeText(rec.Name);
        if (!r.Ok())
            return r;
    } else {
        rec.Name = std::to_string(position);
    }
    const std::size_t at = in.Position();
    std::int32_t colour = 0;
    if (!in.TakeInt(colour))
        return Damaged(DOC_ERR_TRUNCATED, at);
    rec.Colour = std::uint32_t(colour);
    if (version >= 2) {
        double* t[] = {&rec.TRange[0], &rec.TRange[1], &rec.TRange[2]};
        if (!TakeDoubles(in, t, 3, r))
            return r;
    }
    if (version >= 6) {
        double* uv[] = {&rec.URange[0], &rec.URange[1], &rec.URange[2], &rec.VRange[0], &rec.VRange[1], &rec.VRange[2]};
        if (!TakeDoubles(in, uv, 6, r))
            return r;
    }
    return r;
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

DocumentResult ParseGrapherDocument(const unsigned char* data, std::size_t size, GrapherDocument& out)
{
    if (data == nullptr && size != 0)
        return Failure(DOC_ERR_READ);
    if (size > GRAPHER_DOCUMENT_MAX_BYTES)
        return Failure(DOC_ERR_TOO_LARGE);
    CByteReader in(data, size);
    char magic[3];
    if (!in.TakeBytes(magic, 3) || std::memcmp(magic, "CRB", 3) != 0)
        return Failure(DOC_ERR_NOT_A_DOCUMENT);

    GrapherDocument doc; // filled completely, then handed over
    std::int32_t count = 0;
    if (!in.TakeInt(doc.Version))
        return Damaged(DOC_ERR_TRUNCATED, 3);
    if (!in.TakeInt(count))
        return Damaged(DOC_ERR_TRUNCATED, 7);
    const std::int32_t v = doc.Version;
    doc.HasCurveData = v >= 1;
    doc.HasTRange = v >= 2;
    doc.HasBounds = v >= 3;
    doc.HasNames = v >= 4;
    doc.HasFamily = v >= 5;
    doc.HasUVRanges = v >= 6;
    doc.HasView = v >= 7;

    if (count < 0)
        return Damaged(DOC_ERR_BAD_COUNT, 7);
    // Version 0 records hold nothing, so there is nothing to read or make.
    if (v >= 1) {
        if (std::size_t(count) > in.Remaining() / MinimalRecordSize(v))
            return Damaged(DOC_ERR_BAD_COUNT, 7);
        if (count > GRAPHER_DOCUMENT_MAX_CURVES)
            return Failure(DOC_ERR_CURVE_LIMIT);
        // Records are made one at a time as their bytes are read, so memory
        // follows what the file holds, never what a count claims.
        for (std::size_t i = 0; i < std::size_t(count); ++i) {
            GrapherCurveRecord rec;
            DocumentResult r = ParseRecord(in, v, i + 1, rec);
            if (!r.Ok())
                return r;
            doc.Curves.push_back(std::move(rec));
        }
    }

    DocumentResult r;
    if (v >= 3) {
        double* six[] = {&doc.XMin, &doc.XMax, &doc.YMin, &doc.YMax, &doc.XPas, &doc.YPas};
        if (!TakeDoubles(in, six, 6, r))
            return r;
        for (double* d : six)
            *d = ReadBound(*d);
    }
    if (v >= 5) {
        double* three[] = {&doc.MMin, &doc.MMax, &doc.MPas};
        if (!TakeDoubles(in, three, 3, r))
            return r;
        for (double* d : three)
            *d = ReadBound(*d);
        const std::size_t at = in.Position();
        if (!in.TakeInt(doc.FamilySwitch))
            return Damaged(DOC_ERR_TRUNCATED, at);
    }
    if (v >= 7) {
        const std::size_t at = in.Position();
        if (!in.TakeBytes(&doc.ViewFlags, 1))
            return Damaged(DOC_ERR_TRUNCATED, at);
        float* floats[] = {&doc.RotZ, &doc.RotY, &doc.RotX, &doc.OffsetX, &doc.OffsetY, &doc.OffsetZ};
        for (float* f : floats) {
            const std::size_t fieldAt = in.Position();
            if (!in.TakeFloat(*f))
                return Damaged(DOC_ERR_TRUNCATED, fieldAt);
        }
    } else {
        doc.ViewFlags = DOC_VIEW_FLAGS_BEFORE_7;
    }
    // Bytes after the trailer belong to no field of any version; they are
    // left unread, as a reader of this version always did.
    out = std::move(doc);
    return {};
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

namespace {

// The reason of a failed open() or creation.
DocumentReason ReasonOfOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return DOC_ERR_NOT_FOUND;
    case EACCES:
    case EPERM:
        return DOC_ERR_PERMISSION;
    case EROFS:
        return DOC_ERR_READ_ONLY;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return DOC_ERR_NOT_A_FILE;
    case ENOSPC:
    case EDQUOT:
        return DOC_ERR_DISK_FULL;
    default:
        return DOC_ERR_READ;
    }
}

// The reason of a failed write, sync or replacement.
DocumentReason ReasonOfWriteError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // beyond the largest file this process or file system may hold
        return DOC_ERR_DISK_FULL;
    case EROFS:
        return DOC_ERR_READ_ONLY;
    case EACCES:
    case EPERM:
        return DOC_ERR_PERMISSION;
    case ENOENT:
    case ENOTDIR:
        return DOC_ERR_NOT_FOUND;
    case EISDIR:
        return DOC_ERR_NOT_A_FILE;
    default:
        return DOC_ERR_WRITE;
    }
}

// Everything fd gives until its end, at most GRAPHER_DOCUMENT_MAX_BYTES.
DocumentResult ReadToEnd(int fd, std::vector<unsigned char>& buf)
{
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failure(DOC_ERR_READ, errno);
        }
        if (n == 0)
            return DocumentResult{};
        // A file may grow while it is read, a pipe never says its size: the
        // cap holds for what is read.
        if (buf.size() + std::size_t(n) > GRAPHER_DOCUMENT_MAX_BYTES)
            return Failure(DOC_ERR_TOO_LARGE);
        buf.insert(buf.end(), chunk, chunk + n);
    }
}

} // namespace

DocumentResult ReadGrapherDocumentBytes(const char* path, std::vector<unsigned char>& bytes)
{
    if (path == nullptr || *path == '\0')
        return Failure(DOC_ERR_NOT_FOUND);
    // Opened without waiting, and only a plain file is read: a named pipe
    // would block the program and a device could stream without end.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return Failure(ReasonOfOpenError(error), error);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Failure(DOC_ERR_READ, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failure(DOC_ERR_NOT_A_FILE);
    }
    if (st.st_size > off_t(GRAPHER_DOCUMENT_MAX_BYTES)) {
        ::close(fd);
        return Failure(DOC_ERR_TOO_LARGE);
    }
    std::vector<unsigned char> buf;
    buf.reserve(std::size_t(st.st_size));
    const DocumentResult result = ReadToEnd(fd, buf);
    ::close(fd);
    if (result.Ok())
        bytes = std::move(buf);
    return result;
}

DocumentResult ReadGrapherDocumentStream(int fd, std::vector<unsigned char>& bytes)
{
    if (fd < 0)
        return Failure(DOC_ERR_READ, EBADF);
    // Nobody types a document: a terminal would only keep the program
    // waiting for an end of file that never comes.
    if (::isatty(fd))
        return Failure(DOC_ERR_NOT_A_FILE);
    std::vector<unsigned char> buf;
    const DocumentResult result = ReadToEnd(fd, buf);
    if (result.Ok())
        bytes = std::move(buf);
    return result;
}

DocumentResult ReadGrapherDocument(const char* path, GrapherDocument& out)
{
    std::vector<unsigned char> bytes;
    DocumentResult r = ReadGrapherDocumentBytes(path, bytes);
    if (!r.Ok())
        return r;
    return ParseGrapherDocument(bytes.data(), bytes.size(), out);
}

// --- replacing a file -------------------------------------------------------

namespace {

constexpr const char kTemporaryPrefix[] = ".grafivo-save-";

// A named temporary older than this whose lock is free is a save that was
// killed: the lock is what tells, the age only covers the instant between
// the creation of the file and the taking of its lock.
constexpr int kAbandonedAfterSeconds = 10;

int WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd = -1) : Fd(fd) {}
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    ~CFileDescriptor() { Close(); }
    void Reset(int fd)
    {
        Close();
        Fd = fd;
    }
    int Get() const { return Fd; }
    // The result of close(): a write-back error may only show here.
    int Close()
    {
        if (Fd < 0)
            return 0;
        const int r = ::close(Fd);
        Fd = -1;
        return r == 0 ? 0 : errno;
    }

private:
    int Fd;
};

constexpr std::size_t kTemporarySuffixLength = 6;

// Exactly the names the saves make: the prefix and six letters or digits.
bool IsTemporaryName(const char* name)
{
    const std::size_t prefixLength = sizeof kTemporaryPrefix - 1;
    if (std::strncmp(name, kTemporaryPrefix, prefixLength) != 0 ||
        std::strlen(name) != prefixLength + kTemporarySuffixLength)
        return false;
    for (const char* c = name + prefixLength; *c != '\0'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// Removes the named temporaries of saves that were killed in folder. A
// save holds an exclusive lock on its file from the moment it has a name,
// and the system drops the lock when the process dies; so a file whose
// lock can be taken belongs to no running save.
void RemoveAbandonedTemporaries(int folderFd)
{
    const int scanFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scanFd < 0)
        return;
    DIR* dir = ::fdopendir(scanFd);
    if (dir == nullptr) {
        ::close(scanFd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryName(e->d_name))
            continue;
        CFileDescriptor fd(::openat(folderFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.Get() < 0)
            continue;
        struct stat st;
        // Only the caller's own files: another user's save is not ours to end.
        if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            now - st.st_mtime < kAbandonedAfterSeconds)
            continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a save is still writing it
        // Still the same file under that name, so it is this one that goes.
        struct stat named;
        if (::fstatat(folderFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(folderFd, e->d_name, 0);
    }
    ::closedir(dir);
}

// Gives the temporary beside the target a name no other file has: make
// tries one name and reports errno, EEXIST meaning "try another".
template <typename Make>
bool UseFreeTemporaryName(std::string& name, Make make)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<unsigned> counter{0};
    unsigned seed = unsigned(::getpid()) * 2654435761u ^ unsigned(::time(nullptr)) ^ ++counter * 40503u;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = kTemporaryPrefix;
        for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) {
            seed = seed * 1103515245u + 12345u;
            name.push_back(kLetters[(seed >> 16) % (sizeof kLetters - 1)]);
        }
        if (make(name))
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

// Links the unnamed file fd into folder under a temporary name.
bool LinkUnnamed(int fd, int folderFd, std::string& name)
{
    return UseFreeTemporaryName(name, [&](const std::string& n) {
        // Without a path through /proc only a privileged process may link
        // a descriptor in.
        if (::linkat(fd, "", folderFd, n.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        return ::linkat(AT_FDCWD, self, folderFd, n.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

// The folder and last component of the path the save replaces.
struct SaveTarget {
    std::string Folder; // "." when the path has no folder
    std::string Name;
};

SaveTarget SplitTarget(const std::string& path)
{
    SaveTarget t;
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        t.Folder = ".";
        t.Name = path;
    } else {
        t.Folder = slash == 0 ? "/" : path.substr(0, slash);
        t.Name = path.substr(slash + 1);
    }
    return t;
}

// Whether the file st describes may not be replaced: the caller has no
// right to write it, or it carries no write permission for anyone (which
// the superuser, who passes every access check, respects as well).
bool IsReadOnly(const std::string& path, const struct stat& st, int& error)
{
    if (::access(path.c_str(), W_OK) != 0) {
        error = errno;
        return error == EACCES || error == EPERM || error == EROFS;
    }
    error = 0;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

DocumentResult WriteFileReplacing(const char* path, const unsigned char* data, std::size_t size,
                                  ReplacingTemporary temporary)
{
    if (path == nullptr || *path == '\0')
        return Failure(DOC_ERR_NOT_FOUND);
    // Replace what a link points to, not the link itself.
    std::string target = path;
    if (char* real = ::realpath(path, nullptr)) {
        target = real;
        std::free(real);
    }
    const SaveTarget where = SplitTarget(target);
    if (where.Name.empty())
        return Failure(DOC_ERR_NOT_A_FILE, EISDIR);

    // What the new file must keep of the old one, and whether it may go.
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode))
            return Failure(DOC_ERR_NOT_A_FILE);
        int error = 0;
        if (IsReadOnly(target, old, error))
            return Failure(DOC_ERR_READ_ONLY, error);
    } else if (errno != ENOENT) {
        const int error = errno;
        return Failure(ReasonOfOpenError(error), error);
    }

    CFileDescriptor folder(::open(where.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        const int error = errno;
        return Failure(ReasonOfOpenError(error), error);
    }
    RemoveAbandonedTemporaries(folder.Get());

    // A new document gets the usual mode from the system (0666 less the
    // umask); one that replaces a file is private until it takes that
    // file's mode.
    const mode_t createMode = replacing ? 0600 : 0666;

    // An unnamed file first: a save killed before the end leaves nothing.
    std::string named;
    CFileDescriptor fd;
#ifdef O_TMPFILE
    if (temporary == ReplacingTemporary::Automatic)
        fd.Reset(::openat(folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, createMode));
#endif
    const bool unnamed = fd.Get() >= 0;
    if (!unnamed) {
        int created = -1;
        if (!UseFreeTemporaryName(named, [&](const std::string& n) {
                created = ::openat(folder.Get(), n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
                return created >= 0;
            })) {
            // The folder is there: a file system that will not make a file
            // in it says "no such file" too.
            const int error = errno;
            return Failure(error == ENOENT ? DOC_ERR_PERMISSION : ReasonOfOpenError(error), error);
        }
        fd.Reset(created);
    }
    // Held until the file is the document: a clean-up never takes a locked file.
    ::flock(fd.Get(), LOCK_EX);
    auto fail = [&](int error) {
        if (!named.empty())
            ::unlinkat(folder.Get(), named.c_str(), 0);
        return Failure(ReasonOfWriteError(error), error);
    };

    if (int error = WriteAll(fd.Get(), data, size))
        return fail(error);
    // The owner first: a change of owner clears the set-id bits of the mode.
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd.Get(), uid_t(-1), old.st_gid); // at least the group, when we belong to it
    }
    if (replacing && ::fchmod(fd.Get(), old.st_mode & 07777) != 0)
        return fail(errno);
    if (::fsync(fd.Get()) != 0)
        return fail(errno);
    if (unnamed && !LinkUnnamed(fd.Get(), folder.Get(), named)) {
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT || error == EROFS)
            return fail(error);
        // No way to give the unnamed file a name here: write a named one.
        fd.Close();
        return WriteFileReplacing(path, data, size, ReplacingTemporary::Named);
    }
    if (::renameat(folder.Get(), named.c_str(), folder.Get(), where.Name.c_str()) != 0)
        return fail(errno);
    named.clear(); // it is the document now
    if (int error = fd.Close())
        return Failure(ReasonOfWriteError(error), error);
    // The new name must reach the disk too, or a crash could bring back the
    // old file or none.
    (void)::fsync(folder.Get());
    return {};
}

DocumentResult WriteGrapherDocument(const char* path, const GrapherDocument& doc)
{
    std::vector<unsigned char> bytes = SerializeGrapherDocument(doc);
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

// --- paths --------------------------------------------------------------------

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
    // Only the name counts: a dot in a folder ("~/.local", "v1.0") says
    // nothing about whether the file was given its extension.
    return DocumentFileName(path).find('.') == std::string::npos ? path + ".crb" : path;
}

// --- reasons --------------------------------------------------------------------

const char16_t* const kDocumentFailureCaption = u"Grafivo";

std::string GrapherDocumentErrorText(const DocumentResult& result)
{
    const std::string at = "damaged at byte " + std::to_string(result.Offset) + ": ";
    std::string text;
    switch (result.Reason) {
    case DOC_OK:
        return "ok";
    case DOC_ERR_NOT_FOUND:
        return "no such file or folder";
    case DOC_ERR_PERMISSION:
        return "permission denied";
    case DOC_ERR_NOT_A_FILE:
        return "not a regular file";
    case DOC_ERR_TOO_LARGE:
        return "the file is too large to be a Grafivo document (64 MiB at most)";
    case DOC_ERR_NOT_A_DOCUMENT:
        return "not a Grafivo document (no CRB magic)";
    case DOC_ERR_CURVE_LIMIT:
        return "the document holds more than " + std::to_string(GRAPHER_DOCUMENT_MAX_CURVES) +
               " curves, the most Grafivo opens";
    case DOC_ERR_TRUNCATED:
        return at + "the file ends inside a field";
    case DOC_ERR_BAD_COUNT:
        return at + "the curve count is negative or larger than the file";
    case DOC_ERR_BAD_LENGTH:
        return at + "a text length is negative or runs past the end of the file";
    case DOC_ERR_READ:
        text = "input/output error while reading";
        break;
    case DOC_ERR_READ_ONLY:
        return "the file or its file system is read-only";
    case DOC_ERR_DISK_FULL:
        return "no space left on the disk";
    case DOC_ERR_WRITE:
        text = "cannot write the file";
        break;
    default:
        return "unknown error";
    }
    if (result.Errno != 0)
        text += std::string(" (") + std::strerror(result.Errno) + ")";
    return text;
}

namespace {

std::u16string DecimalText(std::uint64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::u16string DocumentReasonText(const DocumentResult& result)
{
    switch (result.Reason) {
    case DOC_OK:
        return u"";
    case DOC_ERR_NOT_FOUND:
        return u"Ce fichier ou son dossier n'existe pas.";
    case DOC_ERR_PERMISSION:
        return u"Vous n'avez pas le droit d'accéder à ce fichier ou à son dossier.";
    case DOC_ERR_NOT_A_FILE:
        return u"Ce n'est pas un fichier ordinaire (c'est un dossier, un périphérique ou un tube).";
    case DOC_ERR_TOO_LARGE:
        return u"Le fichier est trop grand pour être un document Grafivo (64 Mo au plus).";
    case DOC_ERR_NOT_A_DOCUMENT:
        return u"Ce fichier n'est pas un document Grafivo.";
    case DOC_ERR_CURVE_LIMIT:
        static_assert(GRAPHER_DOCUMENT_MAX_CURVES == 10000, "the sentence names the limit");
        return u"Le document contient plus de 10\u00A0000 courbes, le plus que Grafivo puisse ouvrir.";
    case DOC_ERR_TRUNCATED:
    case DOC_ERR_BAD_COUNT:
    case DOC_ERR_BAD_LENGTH:
        return u"Le document est endommagé à l'octet " + DecimalText(result.Offset) + u".";
    case DOC_ERR_READ:
        return u"Une erreur d'entrée-sortie a empêché de lire le fichier.";
    case DOC_ERR_READ_ONLY:
        return u"Le fichier est en lecture seule.";
    case DOC_ERR_DISK_FULL:
        return u"Le disque est plein.";
    case DOC_ERR_WRITE:
        return u"Une erreur d'entrée-sortie a empêché d'écrire le fichier.";
    }
    return u"Erreur inconnue.";
}

std::u16string DocumentFailureText(DocumentAction action, const std::u16string& fileName, const DocumentResult& result)
{
    std::u16string text = action == DOC_ACTION_SAVE ? u"Impossible d'enregistrer" : u"Impossible d'ouvrir";
    text += u" \u00AB\u00A0" + fileName + u"\u00A0\u00BB.";
    const std::u16string reason = DocumentReasonText(result);
    if (!reason.empty())
        text += u"\n" + reason;
    return text;
}
