#pragma once
// The program's version, shown by the About box, the splash screen and the
// tools' --version. Change it here only.
#define GRAFIVO_VERSION_NUMBER "1.001"

inline constexpr const char kGrafivoVersion[] = GRAFIVO_VERSION_NUMBER;
