#pragma once
// The time limit of grafivo-cli. A tool has no keyboard, so a script or a
// drawing that never ends is stopped by the clock instead of a key press,
// through the same safe points (see app/SafePoints.h): every running machine
// stops, AbortDrawing is raised, and the command's work ends; grafivo-cli
// then exits with EXIT_TIMEOUT and one line on standard error.

#include <cstdint>

inline constexpr int EXIT_TIMEOUT = 3;
inline constexpr double DEFAULT_TIMEOUT_SECONDS = 30.0;

// Takes every "--timeout SECONDS" (and "--timeout=SECONDS") out of argv
// (argv[0] stays), keeping the last value in seconds. SECONDS is a
// non-negative number; 0 means no limit. False, with a message on standard
// error, when a value is missing or not such a number.
bool TakeTimeoutOption(int& argc, char** argv, double& seconds);

// The limit of the command in progress has passed: its work was stopped,
// and what it made is not to be written out.
bool CliTimedOut();

// The limit in milliseconds for the safe points (0: none), at most about 24
// days.
uint32_t TimeoutMilliseconds(double seconds);

// While it lives: the safe points are installed and the limit runs from its
// construction.
class CCliTimeout {
public:
    explicit CCliTimeout(double seconds);
    ~CCliTimeout();
    CCliTimeout(const CCliTimeout&) = delete;
    CCliTimeout& operator=(const CCliTimeout&) = delete;

    // The limit has passed and stopped the work.
    bool Expired() const;
    // Writes the one-line reason and returns EXIT_TIMEOUT.
    int Report(const char* command) const;

private:
    double seconds_;
};
