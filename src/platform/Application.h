// CApplication: the application object. The program's main reads its own
// command line first (so that --help needs no display), creates one, and
// Run starts the platform (the Qt application, fonts, settings) with the
// toolkit's options and calls Initialise; the program ends when Initialise
// returns false or the last top-level window has been closed after it
// returned true.
#pragma once

#include "platform/Window.h"

#include <string>
#include <vector>

class CApplication {
public:
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The one application object, or null (tests without one).
    static CApplication* Current();

    // Starts the platform with the program's name and the toolkit's own
    // options (as PlatformOptionValueCount picks them out of a command line,
    // each value after its option), calls Initialise, then runs the message
    // loop when it returned true. Returns the process exit code.
    int Run(const std::string& programName, const std::vector<std::string>& platformOptions = {});

    CWindow* GetMainWindow() const { return m_mainWindow; }
    void SetMainWindow(CWindow* window) { m_mainWindow = window; }

    virtual bool Initialise();
    // Runs for every message of the thread before it is dispatched (every
    // key-down, also those seen by PlatformPollInput); true swallows it.
    // Default: the FilterMessage of the top-level window the message is for.
    virtual bool FilterMessage(const Message& msg);
    // Commands no window handled (the About button, say).
    virtual bool OnCommand(int id, int code);

private:
    CWindow* m_mainWindow = nullptr;
};

// The toolkit's own command-line options, which any program on the platform
// accepts (-platform offscreen, -style Fusion, -reverse, ...; "--platform"
// and "-style=Fusion" alike): -1 when arg is none of them, else how many of
// the following arguments are its values (0 or 1).
int PlatformOptionValueCount(const std::string& arg);

// Starts the platform without an application object (tests, the headless
// tools): creates the Qt application once. Safe to call again.
void PlatformStart(int& argc, char** argv);
bool PlatformStarted();
// Runs the message loop until QuitMessageLoop (or the last window closes).
int RunMessageLoop();
void QuitMessageLoop(int code = 0);
// Handles every message that is waiting now (posted messages, timers that
// are due, paints, and the messages these post in turn) and returns
// without waiting for more: what a program without a message loop of its
// own calls between a change and reading the windows' pictures.
void ProcessPendingMessages();
