#pragma once
// The time limit of grafivo-cli: a wall-clock limit on the whole command,
// from the moment it starts to the moment its output is in place.
//
// Two things enforce it. A script or a drawing that is still running when
// the limit passes is stopped through the safe points (see app/SafePoints.h):
// every running machine stops, AbortDrawing is raised, and the command's
// work ends early. Anything else (reading or loading a document, compiling,
// laying out, encoding or saving a file) is not interrupted midway: a
// watchdog thread waits for the command a short grace after the limit, and
// if it has not ended by then, ends the process itself. Either way
// grafivo-cli exits with EXIT_TIMEOUT and one line on standard error naming
// the stage that did not finish, and no output file appears: a command
// writes its file beside the target and puts it in place only while the
// limit has not passed (CCliOutputFile, or CliBeginCommit around its own
// save).

#include <cstdint>
#include <string>

inline constexpr int EXIT_TIMEOUT = 3;
inline constexpr double DEFAULT_TIMEOUT_SECONDS = 30.0;

// How long after the limit the watchdog waits for the command to end by
// itself before it ends the process; a save already under way gets until
// CLI_TIMEOUT_LAST_MS to finish.
inline constexpr uint32_t CLI_TIMEOUT_GRACE_MS = 500;
inline constexpr uint32_t CLI_TIMEOUT_LAST_MS = 900;

// The value of "--timeout SECONDS": a non-negative number, 0 meaning no
// limit. False, with seconds untouched, for anything else.
bool ParseTimeoutSeconds(const char* text, double& seconds);

// The limit of the command in progress has passed: its work is to be
// stopped, and what it made is not to be written out.
bool CliTimedOut();

// The limit in milliseconds for the safe points (0: none), at most about 24
// days.
uint32_t TimeoutMilliseconds(double seconds);

// What the command is doing now, for the line written when the limit stops
// it: "loading a.crb", "drawing the picture". Copied.
void SetCliStage(const std::string& stage);
// The file the command is to write, named in that line as not written.
void SetCliOutput(const std::string& path);
// The folder of a headless shell's settings, made in the same step as it is
// told to the watchdog, which removes it if it has to end the process:
// whenever that comes, no folder is left behind. The shell given Path()
// removes it when it closes; the watchdog forgets it with this object.
class CCliScratchFolder {
public:
    CCliScratchFolder();
    ~CCliScratchFolder();
    CCliScratchFolder(const CCliScratchFolder&) = delete;
    CCliScratchFolder& operator=(const CCliScratchFolder&) = delete;
    // "" when it could not be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The command's last step, the one that makes its output visible. False,
// with nothing begun, when the limit has already passed; otherwise the
// watchdog lets the step finish (up to CLI_TIMEOUT_LAST_MS past the limit)
// and the command counts as done in time. CliEndCommit ends the step.
bool CliBeginCommit();
void CliEndCommit();

// While it lives: the safe points are installed, the limit runs from its
// construction and the watchdog watches the command.
class CCliTimeout {
public:
    CCliTimeout(double seconds, const char* command);
    ~CCliTimeout();
    CCliTimeout(const CCliTimeout&) = delete;
    CCliTimeout& operator=(const CCliTimeout&) = delete;

    // The limit has passed and stopped the work.
    bool Expired() const;
    // The command has returned status: status itself when it ended in time,
    // else EXIT_TIMEOUT after the one-line reason.
    int Finish(int status);

private:
    double seconds_;
};

// A file the command writes: it is written under TempPath(), a new hidden
// name in the target's folder, and renamed over the target by Commit only
// while the limit has not passed. A file never committed is removed, also
// when the watchdog ends the process.
class CCliOutputFile {
public:
    explicit CCliOutputFile(const std::string& target);
    ~CCliOutputFile();
    CCliOutputFile(const CCliOutputFile&) = delete;
    CCliOutputFile& operator=(const CCliOutputFile&) = delete;

    // "" when no file could be made beside the target; Error() is then
    // the system's reason.
    const std::string& TempPath() const { return temp_; }
    int Error() const { return error_; }
    const std::string& Target() const { return given_; }
    // Puts the written file in place of the target. False when the limit
    // has passed or the rename failed; the written file is then removed.
    bool Commit();

private:
    std::string given_;
    std::string target_; // given_ with its links followed
    std::string temp_;
    int error_ = 0;
};
