#include "platform/Application.h"

#include "platform/PlatformInternal.h"

namespace {
CApplication* g_application = nullptr;
}

CApplication::CApplication()
{
    if (!g_application)
        g_application = this;
}

CApplication::~CApplication()
{
    if (g_application == this)
        g_application = nullptr;
}

CApplication* CApplication::Current() { return g_application; }

int CApplication::Run(int argc, char** argv)
{
    static int s_argc = 0;
    s_argc = argc;
    PlatformStart(s_argc, argv);
    m_arguments.clear();
    for (int i = 1; i < argc; ++i)
        m_arguments.emplace_back(argv[i] ? argv[i] : "");
    if (!Initialise())
        return 0;
    return RunMessageLoop();
}

bool CApplication::Initialise() { return false; }

bool CApplication::FilterMessage(const Message& msg)
{
    CWindow* top = msg.window ? msg.window->GetTopLevel() : nullptr;
    return top && top->FilterMessage(msg);
}

bool CApplication::OnCommand(int, int) { return false; }
