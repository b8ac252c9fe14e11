/*
 * Keeps a recovery copy of the unsaved document on disk and finds the copies that ended sessions
 * left behind. Each session owns a pair of files with a common stem, a lock and a copy. The lock
 * file stays flocked while the session lives, and the kernel drops that lock when the process
 * ends, even by a kill, so a copy whose lock can be taken has lost its owner. Write opens the
 * session on first use; FindLeftCopies hands out copies with their locks held, and each then goes
 * to DeleteLeftCopy or ReleaseLeftCopy.
 */
#include "app/RecoveryStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/GrapherDocument.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kMagic[] = "GRAFIVO-RECOVERY 1 ";
constexpr const char kLockSuffix[] = ".lock";
constexpr const char kCopySuffix[] = ".recovery";

bool EndsWith(const std::string& s, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// An open lock file locked for this process, or -1 when another holds it.
int TryLock(const std::string& path)
{
    // O_CREAT lets a copy whose lock file is gone still be claimed. O_CLOEXEC keeps a started
    // program from inheriting the descriptor and holding the lock after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // The 8192 bytes above the document limit leave room for the head: the magic, the length
        // and the path.
        if (bytes.size() + got > GRAPHER_DOCUMENT_MAX_BYTES + 8192) {
            std::fclose(f);
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Splits a copy into the document's path and its bytes.
bool ParseCopy(std::vector<unsigned char>& bytes, std::string& documentPath)
{
    // After the magic come the path's length in decimal, a newline, the path and the document:
    // "5\n/a/b1" followed by the document's bytes gives the path "/a/b1". On success only the
    // document is left in bytes.
    const std::size_t m = sizeof kMagic - 1;
    if (bytes.size() < m || std::memcmp(bytes.data(), kMagic, m) != 0)
        return false;
    std::size_t i = m;
    std::size_t length = 0;
    // The bound on length keeps it from overflowing: it stops growing at seven digits, and an
    // eighth then fails the newline test below.
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && length < 1000000; ++i)
        length = length * 10 + (bytes[i] - '0');
    // The order matters: the subtraction cannot wrap once i is known to be inside bytes.
    if (i >= bytes.size() || bytes[i] != '\n' || bytes.size() - i - 1 < length)
        return false;
    ++i;
    documentPath.assign(reinterpret_cast<const char*>(bytes.data() + i), length);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(i + length));
    return true;
}

} // namespace

std::string RecoveryFolder()
{
    // A relative path is passed over, since it would depend on the directory the program was
    // started from.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/Grafivo";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/Grafivo";
    return {};
}

CRecoveryStore::CRecoveryStore(std::string folder) : folder_(std::move(folder)) {}

CRecoveryStore::~CRecoveryStore()
{
    // The copy goes while the lock is still held; released earlier, the lock would let another
    // start claim the copy as a left one.
    Remove();
    if (lock_ >= 0) {
        std::error_code ignored;
        fs::remove(session_ + kLockSuffix, ignored);
        ::close(lock_);
    }
}

std::string CRecoveryStore::CopyPath() const { return session_.empty() ? std::string() : session_ + kCopySuffix; }

bool CRecoveryStore::OpenSession()
{
    if (lock_ >= 0)
        return true;
    if (folder_.empty())
        return false;
    // A failure here is not tested: without a usable folder, mkstemps below fails and the session
    // does not open.
    std::error_code ec;
    fs::create_directories(folder_, ec);
    ::chmod(folder_.c_str(), 0700);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string pattern = folder_ + "/session-XXXXXX" + kLockSuffix;
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(sizeof kLockSuffix - 1));
        if (fd < 0)
            return false;
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // Another start may have taken the new file for a stale lock and
        // removed it before it was locked: then it is no lock of ours.
        struct stat mine {
        }, named{};
        // The descriptor and the name must lead to the same inode; otherwise the lock is on a file
        // that no other process can find by name, and the next attempt makes a new one.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0 || ::stat(pattern.c_str(), &named) != 0 ||
            mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        lock_ = fd;
        // The stem without ".lock"; CopyPath adds ".recovery" to it, which is how FindLeftCopies
        // pairs the two files.
        session_ = pattern.substr(0, pattern.size() - (sizeof kLockSuffix - 1));
        return true;
    }
    return false;
}

bool CRecoveryStore::Write(const std::string& documentPath, const std::vector<unsigned char>& documentBytes)
{
    if (!OpenSession())
        return false;
    // The length in front lets the path hold any byte, even a newline.
    const std::string head = kMagic + std::to_string(documentPath.size()) + "\n" + documentPath;
    std::vector<unsigned char> all;
    all.reserve(head.size() + documentBytes.size());
    all.insert(all.end(), head.begin(), head.end());
    all.insert(all.end(), documentBytes.begin(), documentBytes.end());
    // On failure hasCopy_ keeps its value, so a copy from an earlier Write is still removed later.
    if (WriteFileReplacing(CopyPath().c_str(), all.data(), all.size()) != DOC_OK)
        return false;
    hasCopy_ = true;
    return true;
}

// The lock and the stem stay, so the next Write uses the same name again.
void CRecoveryStore::Remove()
{
    if (!hasCopy_)
        return;
    std::error_code ignored;
    fs::remove(CopyPath(), ignored);
    hasCopy_ = false;
}

std::vector<RecoveredDocument> CRecoveryStore::FindLeftCopies()
{
    std::vector<RecoveredDocument> found;
    std::vector<std::pair<fs::file_time_type, RecoveredDocument>> dated;
    std::error_code ec;
    if (folder_.empty() || !fs::is_directory(folder_, ec))
        return found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const std::string path = e.path().string();
        const std::string name = e.path().filename().string();
        if (name.rfind("session-", 0) != 0)
            continue;
        const bool isCopy = EndsWith(name, kCopySuffix);
        const bool isLock = EndsWith(name, kLockSuffix);
        if (!isCopy && !isLock)
            continue;
        const std::string stem = path.substr(0, path.size() - std::strlen(isCopy ? kCopySuffix : kLockSuffix));
        // This session's own files are no leftovers. Before OpenSession the stem is empty and
        // matches nothing.
        if (stem == session_)
            continue;
        if (isLock) {
            // A lock without a copy is what a session with nothing unsaved
            // leaves when it is killed: removed once its owner is gone.
            std::error_code missing;
            if (fs::exists(stem + kCopySuffix, missing))
                continue;
            const int fd = TryLock(path);
            if (fd >= 0) {
                fs::remove(path, missing);
                ::close(fd);
            }
            continue;
        }
        RecoveredDocument copy;
        copy.CopyPath = path;
        // Held from before the reading on, so that two starts cannot both offer the same copy.
        copy.Lock = TryLock(stem + kLockSuffix);
        if (copy.Lock < 0)
            continue; // its session still runs
        if (!ReadWhole(path, copy.Bytes) || !ParseCopy(copy.Bytes, copy.DocumentPath)) {
            ::close(copy.Lock); // not ours to judge: left where it is
            continue;
        }
        std::error_code timeError;
        dated.emplace_back(fs::last_write_time(path, timeError), std::move(copy));
    }
    // Newest first.
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& d : dated)
        found.push_back(std::move(d.second));
    return found;
}

// The lock is closed last: until both files are gone, another start that finds the copy cannot
// take the lock under its name.
void CRecoveryStore::DeleteLeftCopy(RecoveredDocument& copy)
{
    std::error_code ignored;
    fs::remove(copy.CopyPath, ignored);
    const std::string stem = copy.CopyPath.substr(0, copy.CopyPath.size() - (sizeof kCopySuffix - 1));
    fs::remove(stem + kLockSuffix, ignored);
    ReleaseLeftCopy(copy);
}

void CRecoveryStore::ReleaseLeftCopy(RecoveredDocument& copy)
{
    if (copy.Lock >= 0)
        ::close(copy.Lock);
    // Makes a second release harmless; the old number may by then belong to another open file.
    copy.Lock = -1;
}
