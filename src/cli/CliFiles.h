#pragma once
// The files named on grafivo-cli's command line, where "-" stands for
// standard input or standard output. What a command writes to standard
// output is held until the command is done and written in one piece, so a
// command that fails or runs out of time writes nothing there, as it
// leaves no file.

#include <memory>
#include <string>
#include <vector>

class CCliOutputFile;

bool IsStandardStream(const std::string& path);
// How messages name a file: the path, or "standard input" / "standard
// output" for "-".
std::string InputLabel(const std::string& path);
std::string OutputLabel(const std::string& path);

// The whole of path, or of standard input for "-". False with errno set
// when it cannot be read.
bool ReadInput(const std::string& path, std::string& bytes);

// How many of paths are "-".
int StandardStreamCount(const std::vector<std::string>& paths);

// False, after one line on standard error, when binary output (what: "a
// PNG picture") would go to standard output and that is a terminal.
bool StandardOutputTakes(const char* command, const std::string& target, bool binary, const char* what);

// A document operand: the path itself, or for "-" a copy of standard input
// made in folder (a private one, removed with it). "" after one line on
// standard error when standard input cannot be read or copied.
std::string DocumentInputPath(const char* command, const std::string& operand, const std::string& folder);

// Writes bytes to standard output in one piece as the command's last step,
// unless the time limit has passed. False when the limit has passed or the
// write failed (errno then tells why).
bool WriteStandardOutput(const std::string& bytes);

// The output of a command: a file put in place of its target once it is
// complete, or standard output written at the end.
class CCliOutput {
public:
    // folder: a private folder where a writer for standard output that
    // needs a file gets one.
    CCliOutput(const std::string& target, const std::string& folder);
    ~CCliOutput();
    CCliOutput(const CCliOutput&) = delete;
    CCliOutput& operator=(const CCliOutput&) = delete;

    bool ToStandardOutput() const { return IsStandardStream(target_); }
    std::string Label() const { return OutputLabel(target_); }
    // The file to write the whole output into; "" when none could be made
    // (errno tells why).
    const std::string& Path() const;
    // The file at Path() becomes the output. False when the time limit has
    // passed or the output could not be written (errno tells why).
    bool Commit();
    // bytes are the whole output.
    bool CommitBytes(const std::string& bytes);
    // The status of an output that was not written: EXIT_TIMEOUT when the
    // time limit stopped it, else EXIT_FAILED after one line naming the
    // output and errno's reason, or otherwise without one.
    int Failed(const char* command, const char* otherwise) const;

private:
    std::string target_;
    std::unique_ptr<CCliOutputFile> file_;
    int error_ = 0; // why no file could be made
};
