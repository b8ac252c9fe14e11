#include "cli/Timeout.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/SafePoints.h"

namespace {

bool ParseSeconds(const char* text, double& seconds)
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

} // namespace

bool TakeTimeoutOption(int& argc, char** argv, double& seconds)
{
    static constexpr char kOption[] = "--timeout";
    static constexpr std::size_t kLength = sizeof kOption - 1;
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        if (std::strcmp(arg, kOption) == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "grafivo-cli: --timeout needs a number of seconds\n");
                return false;
            }
            value = argv[++i];
        } else if (std::strncmp(arg, kOption, kLength) == 0 && arg[kLength] == '=') {
            value = arg + kLength + 1;
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        if (!ParseSeconds(value, seconds)) {
            std::fprintf(stderr, "grafivo-cli: --timeout wants a number of seconds from 0 up, not '%s'\n", value);
            return false;
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

bool CliTimedOut() { return SafePointTimeLimitReached(); }

uint32_t TimeoutMilliseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    const double ms = std::ceil(seconds * 1000.0);
    // The platform clock wraps at 2^32 ms; a limit beyond half of it is no
    // limit anyone waits for.
    return ms >= 2147483648.0 ? 2147483648u : static_cast<uint32_t>(ms);
}

CCliTimeout::CCliTimeout(double seconds) : seconds_(seconds)
{
    InstallSafePoints();
    SetSafePointTimeLimit(TimeoutMilliseconds(seconds));
}

CCliTimeout::~CCliTimeout()
{
    SetSafePointTimeLimit(0);
    RemoveSafePoints();
}

bool CCliTimeout::Expired() const { return SafePointTimeLimitReached(); }

int CCliTimeout::Report(const char* command) const
{
    std::fprintf(stderr, "grafivo-cli %s: stopped after %g s (--timeout): a script or a drawing did not finish\n",
                 command, seconds_);
    return EXIT_TIMEOUT;
}
