/*
 * Moves whole files and standard streams through memory and holds a command's output back until a
 * final commit. ReadAll and WriteAll do the transfers that the readers and writers share. With
 * CCliOutput, a command fills the file at Path() and then calls Commit(), which either lets that
 * file replace its target or reads it back and hands the bytes to WriteStandardOutput. Reasons for
 * failure travel in errno, so it is saved around cleanup calls, and Failed() must run before
 * anything else changes it.
 */
#include "cli/CliFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "app/GrapherDocument.h"
#include "cli/Commands.h"
#include "cli/Timeout.h"

namespace {

// Appends until the end or until bytes is longer than limit. The excess can be a whole buffer, and
// the result is still true, so a caller with a limit must look at the size. A limit of npos is
// never exceeded.
bool ReadAll(std::FILE* file, std::string& bytes, std::size_t limit)
{
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > limit)
            return true; // enough to tell it is too large
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    return !std::ferror(file);
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int error = errno;
    // fclose stands first so that the file is closed even after a short write. Buffered bytes may
    // reach the disk only here, so its result counts too.
    ok = std::fclose(file) == 0 && ok;
    if (!ok && error != 0)
        errno = error;
    return ok;
}

} // namespace

bool IsStandardStream(const std::string& path) { return path == "-"; }

std::string InputLabel(const std::string& path) { return IsStandardStream(path) ? "standard input" : path; }

std::string OutputLabel(const std::string& path) { return IsStandardStream(path) ? "standard output" : path; }

bool ReadInput(const std::string& path, std::string& bytes)
{
    bytes.clear();
    errno = 0;
    if (IsStandardStream(path))
        return ReadAll(stdin, bytes, std::string::npos);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    const bool ok = ReadAll(file, bytes, std::string::npos);
    // fclose may overwrite errno, which still holds the reason of the read.
    const int error = errno;
    std::fclose(file);
    errno = error;
    if (ok)
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}

int StandardStreamCount(const std::vector<std::string>& paths)
{
    int n = 0;
    for (const std::string& p : paths)
        n += IsStandardStream(p) ? 1 : 0;
    return n;
}

bool StandardOutputTakes(const char* command, const std::string& target, bool binary, const char* what)
{
    // Text, a named file, and a pipe or redirected file all pass; only binary output to a terminal
    // is refused.
    if (!binary || !IsStandardStream(target) || !::isatty(STDOUT_FILENO))
        return true;
    std::fprintf(stderr,
                 "grafivo-cli %s: standard output: is a terminal, %s is not written to it (redirect it to a file "
                 "or a pipe)\n",
                 command, what);
    return false;
}

std::string DocumentInputPath(const char* command, const std::string& operand, const std::string& folder)
{
    if (!IsStandardStream(operand))
        return operand;
    // One byte past the largest document is enough for the reader to refuse
    // it as too large.
    std::string bytes;
    errno = 0;
    if (!ReadAll(stdin, bytes, GRAPHER_DOCUMENT_MAX_BYTES)) {
        std::fprintf(stderr, "grafivo-cli %s: standard input: %s\n", command, std::strerror(errno ? errno : EIO));
        return "";
    }
    const std::string path = folder + "/standard-input.crb";
    // The folder is tested first, since an empty one would put the copy in the root directory.
    if (folder.empty() || !WriteAll(path, bytes)) {
        std::fprintf(stderr, "grafivo-cli %s: standard input: cannot keep a copy in %s: %s\n", command, folder.c_str(),
                     std::strerror(errno ? errno : EIO));
        return "";
    }
    return path;
}

bool WriteStandardOutput(const std::string& bytes)
{
    if (!CliBeginCommit())
        return false;
    errno = 0;
    // Without the flush, a full disk or a closed pipe could go unnoticed until after success was
    // reported.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    const int error = errno;
    CliEndCommit();
    errno = ok ? 0 : (error ? error : EIO);
    return ok;
}

CCliOutput::CCliOutput(const std::string& target, const std::string& folder) : target_(target)
{
    // Standard output's writer gets its file in the private folder; a file
    // is written beside its target.
    file_ = std::make_unique<CCliOutputFile>(ToStandardOutput() ? folder + "/standard-output" : target);
    // Kept because errno will have changed by the time Path() or Commit() reports it.
    error_ = file_->Error();
}

// Defined here because the header only declares CCliOutputFile, and unique_ptr needs the complete
// type to delete it.
CCliOutput::~CCliOutput() = default;

const std::string& CCliOutput::Path() const
{
    if (file_->TempPath().empty())
        errno = error_;
    return file_->TempPath();
}

bool CCliOutput::Commit()
{
    if (file_->TempPath().empty()) {
        errno = error_;
        return false;
    }
    if (!ToStandardOutput())
        return file_->Commit();
    std::ifstream in(file_->TempPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        errno = EIO;
        return false;
    }
    return WriteStandardOutput(bytes);
}

bool CCliOutput::CommitBytes(const std::string& bytes)
{
    if (ToStandardOutput())
        return WriteStandardOutput(bytes);
    // WriteAll truncates, so these bytes replace whatever the file at Path() held.
    if (Path().empty() || !WriteAll(Path(), bytes))
        return false;
    return Commit();
}

int CCliOutput::Failed(const char* command, const char* otherwise) const
{
    // Taken before the calls below can change it.
    const int error = errno;
    if (CliTimedOut())
        return EXIT_TIMEOUT;
    std::fprintf(stderr, "grafivo-cli %s: %s: cannot write it: %s\n", command, Label().c_str(),
                 error != 0 ? std::strerror(error) : otherwise);
    return EXIT_FAILED;
}
