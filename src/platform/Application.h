// CApplication: the application object. The program's main creates one,
// and Run starts the platform (the Qt application, fonts, settings) and
// calls Initialise; the program ends when Initialise returns false or the
// last top-level window has been closed after it returned true.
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

    // Starts the platform, calls Initialise, then runs the message loop when
    // it returned true. Returns the process exit code.
    int Run(int argc, char** argv);

    // Command-line arguments after the program name (UTF-8).
    const std::vector<std::string>& GetArguments() const { return m_arguments; }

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
    std::vector<std::string> m_arguments;
    CWindow* m_mainWindow = nullptr;
};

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
