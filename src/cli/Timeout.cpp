#include "cli/Timeout.h"

#include "cli/HeadlessShell.h"
#include "platform/SettingsStore.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/SafePoints.h"

namespace {

using Clock = std::chrono::steady_clock;


// Where the command stands. Only RUNNING can expire; COMMITTING is its last
// step, let finish; DONE and REPORTED are past any limit.
enum CommandState { IDLE, RUNNING, COMMITTING, DONE, EXPIRED, REPORTED };

// Everything below is shared by the command's thread and the watchdog, and
// only touched under g_mutex (g_expired is also read without it).
std::mutex g_mutex;
std::condition_variable g_changed;
CommandState g_state = IDLE;
bool g_armed = false;
bool g_stopWatching = false;
Clock::time_point g_deadline;
std::atomic<bool> g_expired{false};
std::string g_command = "command";
std::string g_stage;
std::string g_stageAtLimit; // what the command was doing when the limit passed
std::string g_output;
std::string g_scratch;
std::vector<std::string> g_uncommitted;
std::thread g_watchdog;

// The limit has passed, by either clock: the watchdog's or the safe
// points' coarse one. Called with g_mutex held.
bool PassedLocked()
{
    if (g_state == EXPIRED || g_state == REPORTED)
        return true;
    if (g_state != RUNNING)
        return false;
    if (SafePointTimeLimitReached() || (g_armed && Clock::now() >= g_deadline)) {
        g_state = EXPIRED;
        g_expired = true;
        g_stageAtLimit = g_stage;
        return true;
    }
    return false;
}

std::string ReasonLocked(double seconds)
{
    char limit[64];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    std::string line = "grafivo-cli " + g_command + ": stopped by --timeout " + limit + " s";
    if (!g_stageAtLimit.empty())
        line += " while " + g_stageAtLimit;
    line += ": the command did not finish";
    if (!g_output.empty())
        line += " and " + g_output + " was not written";
    return line + "\n";
}

// Files and folders of the command that no one else will remove.
void RemoveLeftoversLocked()
{
    for (const std::string& path : g_uncommitted)
        ::unlink(path.c_str());
    g_uncommitted.clear();
    if (!g_scratch.empty()) {
        // The settings store writes under g_mutex and cannot make the folder
        // again; a file that another writer adds while the folder is emptied
        // only leaves it not empty, and it is emptied again.
        std::error_code error;
        for (int round = 0; round < 8; ++round) {
            std::filesystem::remove_all(g_scratch, error);
            if (error != std::errc::directory_not_empty)
                break;
        }
    }
}

double g_seconds = 0.0;

void Watch()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (g_changed.wait_until(lock, g_deadline, [] { return g_stopWatching; }))
        return;
    const bool committing = g_state == COMMITTING;
    if (g_state == RUNNING) {
        g_state = EXPIRED;
        g_expired = true;
    }
    if (g_stageAtLimit.empty())
        g_stageAtLimit = g_stage;
    // The command's own thread now sees the limit at its next safe point or
    // check, and normally ends by itself; a step that takes no safe points
    // does not, and the process is ended for it.
    const auto last = g_deadline + std::chrono::milliseconds(committing ? CLI_TIMEOUT_LAST_MS : CLI_TIMEOUT_GRACE_MS);
    if (g_changed.wait_until(lock, last, [] { return g_stopWatching || g_state == DONE || g_state == REPORTED; }))
        return;
    RemoveLeftoversLocked();
    // Straight to the descriptor: the command's thread may hold the lock of
    // the standard streams.
    const std::string line = ReasonLocked(g_seconds);
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0 && errno != EINTR)
            break;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    std::_Exit(EXIT_TIMEOUT);
}

// The mode a new file at path takes: the one of the file it replaces, or
// the usual one for a new file.
mode_t ModeFor(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void Forget(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_uncommitted.begin(); it != g_uncommitted.end(); ++it)
        if (*it == path) {
            g_uncommitted.erase(it);
            return;
        }
}

} // namespace

bool ParseTimeoutSeconds(const char* text, double& seconds)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) || v < 0.0)
        return false;
    seconds = v;
    return true;
}

bool CliTimedOut()
{
    if (g_expired)
        return true;
    std::lock_guard<std::mutex> lock(g_mutex);
    return PassedLocked();
}

uint32_t TimeoutMilliseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    const double ms = std::ceil(seconds * 1000.0);
    // The platform clock wraps at 2^32 ms; a limit beyond half of it is no
    // limit anyone waits for.
    return ms >= 2147483648.0 ? 2147483648u : static_cast<uint32_t>(ms);
}

void SetCliStage(const std::string& stage)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stage = stage;
}

void SetCliOutput(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_output = path;
}

CCliScratchFolder::CCliScratchFolder()
{
    // The shell's settings are written in this folder: their writes wait
    // while the watchdog removes it.
    CSettingsStore::SetWriteGuard([](bool begin) {
        if (begin)
            g_mutex.lock();
        else
            g_mutex.unlock();
    });
    std::lock_guard<std::mutex> lock(g_mutex);
    path_ = CHeadlessShell::NewSettingsFolder();
    g_scratch = path_;
}

CCliScratchFolder::~CCliScratchFolder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_scratch.clear();
}

bool CliBeginCommit()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_state == IDLE)
        return true; // no limit is watched
    if (PassedLocked() || g_state != RUNNING)
        return false;
    g_state = COMMITTING;
    return true;
}

void CliEndCommit()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_state == COMMITTING) {
        g_state = DONE;
        g_changed.notify_all();
    }
}

CCliTimeout::CCliTimeout(double seconds, const char* command) : seconds_(seconds)
{
    InstallSafePoints();
    const uint32_t ms = TimeoutMilliseconds(seconds);
    SetSafePointTimeLimit(ms);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_command = command ? command : "command";
    g_stage.clear();
    g_stageAtLimit.clear();
    g_output.clear();
    g_state = RUNNING;
    g_expired = false;
    g_stopWatching = false;
    g_armed = ms != 0;
    g_seconds = seconds;
    if (g_armed) {
        g_deadline = Clock::now() + std::chrono::milliseconds(ms);
        g_watchdog = std::thread(Watch);
    }
}

CCliTimeout::~CCliTimeout()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_stopWatching = true;
        g_changed.notify_all();
    }
    if (g_watchdog.joinable())
        g_watchdog.join();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state = IDLE;
    g_armed = false;
    SetSafePointTimeLimit(0);
    RemoveSafePoints();
}

bool CCliTimeout::Expired() const { return CliTimedOut(); }

int CCliTimeout::Finish(int status)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_state == RUNNING)
        PassedLocked();
    if (g_state != EXPIRED) {
        g_state = DONE;
        g_changed.notify_all();
        return status;
    }
    RemoveLeftoversLocked();
    const std::string line = ReasonLocked(seconds_);
    std::fputs(line.c_str(), stderr);
    g_state = REPORTED;
    g_changed.notify_all();
    return EXIT_TIMEOUT;
}

CCliOutputFile::CCliOutputFile(const std::string& target) : given_(target), target_(target)
{
    // A link is followed: its target is what gets replaced.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
    }
    const std::string::size_type slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    std::string pattern = folder + ".grafivo-cli-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Made and told to the watchdog in one step, so that it is removed
    // whenever the watchdog ends the process.
    std::lock_guard<std::mutex> lock(g_mutex);
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error_ = errno;
        return;
    }
    ::fchmod(fd, ModeFor(target_));
    ::close(fd);
    temp_ = name.data();
    g_uncommitted.push_back(temp_);
}

CCliOutputFile::~CCliOutputFile()
{
    if (temp_.empty())
        return;
    ::unlink(temp_.c_str());
    Forget(temp_);
}

bool CCliOutputFile::Commit()
{
    if (temp_.empty())
        return false;
    if (!CliBeginCommit())
        return false; // the destructor removes the file
    const bool renamed = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (renamed) {
        Forget(temp_);
        temp_.clear();
    }
    CliEndCommit();
    return renamed;
}
