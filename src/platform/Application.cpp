#include "platform/Application.h"

#include "platform/PlatformInternal.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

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

namespace {

// Whether the toolkit has somewhere to open windows: a platform or a
// display named on the command line (-platform, -display, with one dash or
// two) or in the environment. Without one the toolkit aborts with a
// message about its plugins.
bool HasWindowSystem(const std::vector<std::string>& platformOptions)
{
    for (const std::string& o : platformOptions) {
        if (o.size() < 2 || o[0] != '-')
            continue; // a value
        const std::string_view word = std::string_view(o).substr(o[1] == '-' ? 2 : 1);
        if (word == "platform" || word == "display")
            return true;
    }
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0')
            return true;
    }
    return false;
}

} // namespace

int CApplication::Run(const std::string& programName, const std::vector<std::string>& platformOptions)
{
    if (!HasWindowSystem(platformOptions)) {
        const std::string::size_type slash = programName.rfind('/');
        const std::string name = slash == std::string::npos ? programName : programName.substr(slash + 1);
        std::fprintf(stderr,
                     "%s: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); start it "
                     "in a desktop session, or with -platform offscreen\n",
                     name.c_str());
        return 1;
    }
    // The toolkit keeps argc and argv for as long as it runs, which is to
    // the end of the process.
    static std::vector<std::string> s_words;
    static std::vector<char*> s_argv;
    static int s_argc = 0;
    s_words.clear();
    s_words.push_back(programName);
    s_words.insert(s_words.end(), platformOptions.begin(), platformOptions.end());
    s_argv.clear();
    for (std::string& w : s_words)
        s_argv.push_back(w.data());
    s_argv.push_back(nullptr);
    s_argc = static_cast<int>(s_words.size());
    PlatformStart(s_argc, s_argv.data());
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

int PlatformOptionValueCount(const std::string& arg)
{
    // The options every program on the toolkit takes, and those of its X11
    // platform; each is also written with two dashes.
    struct Option {
        const char* name;
        int values;
        bool joined; // also written "-name=value"
    };
    static constexpr Option kOptions[] = {
        {"platform", 1, false},
        {"platformpluginpath", 1, false},
        {"platformtheme", 1, false},
        {"plugin", 1, false},
        {"qwindowgeometry", 1, false},
        {"qwindowicon", 1, false},
        {"qwindowtitle", 1, false},
        {"session", 1, false},
        {"display", 1, false},
        {"geometry", 1, false},
        {"title", 1, false},
        {"icon", 1, false},
        {"style", 1, true},
        {"stylesheet", 1, true},
        {"reverse", 0, false},
        {"widgetcount", 0, false},
        {"nograb", 0, false},
        {"dograb", 0, false},
        {"sync", 0, false},
    };
    if (arg.size() < 2 || arg[0] != '-')
        return -1;
    const std::string_view word = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
    for (const Option& o : kOptions) {
        if (word == o.name)
            return o.values;
        const std::size_t n = std::char_traits<char>::length(o.name);
        if (o.joined && word.size() > n && word.substr(0, n) == o.name && word[n] == '=')
            return 0;
    }
    return -1;
}
