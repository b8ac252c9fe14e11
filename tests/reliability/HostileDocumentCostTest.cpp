// Hostile documents (many curves, huge scripts) through every road a
// document takes: grafivo-cli info, convert and render, and the window
// opening it. Each runs as a process of its own; the test checks what each
// gives and prints its wall-clock time and peak memory beside the bound the
// program keeps to (8 times the file's size plus 200 MB), for the record.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A document's bytes: version 1 records hold a script and a colour,
// version 7 ones a name and three ranges as well.
class Bytes {
public:
    Bytes(std::int32_t version, std::int32_t count) : version_(version)
    {
        b_ = "CRB";
        Int(version);
        Int(count);
    }
    Bytes& Curve(const std::string& script, const std::string& name)
    {
        Text(script);
        if (version_ >= 4)
            Text(name);
        Int(0x0000FF);
        for (int i = 0; version_ >= 6 && i < 9; ++i)
            Dbl(i % 3 == 0 ? 10.0 : i % 3 == 1 ? 0.0 : 1.0);
        return *this;
    }
    std::string Done()
    {
        if (version_ >= 7) {
            for (double v : {-5.0, 5.0, -5.0, 5.0, 1.0, 1.0, 0.0, 1.0, 1.0})
                Dbl(v);
            Int(0);
            b_ += '\x06';
            for (int i = 0; i < 6; ++i)
                Int(i == 5 ? 0x420C0000 : 0); // 35.0f, the usual distance
        }
        return b_;
    }

private:
    void Int(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b_ += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    void Dbl(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            b_ += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    void Text(const std::string& s)
    {
        Int(static_cast<std::int32_t>(s.size()));
        b_ += s;
    }
    std::int32_t version_;
    std::string b_;
};

std::string EmptyCurves(int count)
{
    Bytes b(1, count);
    for (int i = 0; i < count; ++i)
        b.Curve("", "");
    return b.Done();
}

std::string NamedCurves(int count)
{
    Bytes b(7, count);
    for (int i = 1; i <= count; ++i)
        b.Curve("y = sin(x) * " + std::to_string(i) + ";", std::to_string(i));
    return b.Done();
}

// A script of about megabytes, in lines of 48 characters or on one line.
std::string Script(std::size_t megabytes, bool lines)
{
    const std::string line = "y = x + 1;  // padding padding padding padding\r\n";
    std::string s;
    s.reserve(megabytes * 1000000 + line.size());
    if (lines) {
        while (s.size() < megabytes * 1000000)
            s += line;
    } else {
        s = "y = sin(x); //";
        s.resize(megabytes * 1000000, 'a');
    }
    return s;
}

std::string Scripts(int count, std::size_t megabytes, bool lines)
{
    const std::string script = Script(megabytes, lines);
    Bytes b(7, count);
    for (int i = 1; i <= count; ++i)
        b.Curve(script, std::to_string(i));
    return b.Done();
}

struct Measured {
    int Status = -1;
    long Ms = 0;
    long PeakKb = 0;
    std::string Out, Err;
};

std::string ReadWhole(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostileDocumentCostTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("grafivo-cost-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "scratch");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Runs program with args, its temporary files under the test's folder;
    // its own time and peak memory, not the test's.
    Measured Measure(const char* program, const std::vector<std::string>& args)
    {
        const fs::path out = folder / "stdout", err = folder / "stderr";
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("TMPDIR", (folder / "scratch").c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        Measured r;
        int status = 0;
        rusage usage{};
        if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
            r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.PeakKb = usage.ru_maxrss;
        }
        r.Ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        r.Out = ReadWhole(out);
        r.Err = ReadWhole(err);
        return r;
    }

    fs::path folder;
};

TEST_F(HostileDocumentCostTest, EveryRoadOpensOrRefusesEachDocument)
{
#if GRAFIVO_SANITIZED
    // Under the sanitizers times and memory say nothing of the program, and
    // the 63 MB roads take many minutes; the hostile documents' other tests
    // run there.
    GTEST_SKIP() << "measured only in builds without sanitizers";
#endif
    // Each file is made when its row comes, and let go before anything is
    // measured: a process forked from this one starts with its pages.
    struct Row {
        const char* Name;
        std::string (*Make)();
        int Curves; // -1: refused
    };
    const Row rows[] = {
        {"1,000 empty curves", [] { return EmptyCurves(1000); }, 1000},
        {"10,000 empty curves", [] { return EmptyCurves(10000); }, 10000},
        {"10,000 curves with scripts", [] { return NamedCurves(10000); }, 10000},
        {"100,000 empty curves", [] { return EmptyCurves(100000); }, -1},
        {"a 10 MB script in lines", [] { return Scripts(1, 10, true); }, 1},
        {"a 10 MB script on one line", [] { return Scripts(1, 10, false); }, 1},
        {"six 10 MB scripts", [] { return Scripts(6, 10, true); }, 6},
        {"a 63 MB script in lines", [] { return Scripts(1, 63, true); }, 1},
        {"a 63 MB script on one line", [] { return Scripts(1, 63, false); }, 1},
    };
    std::printf("| document | size | road | time | peak memory | 8 x size + 200 MB |\n|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const fs::path doc = folder / "doc.crb";
        std::size_t size = 0;
        {
            const std::string file = row.Make();
            size = file.size();
            std::ofstream(doc, std::ios::binary) << file;
        }
        const fs::path converted = folder / "converted.crb", picture = folder / "picture.png";
        fs::remove(converted);
        fs::remove(picture);
        const double bound = 8.0 * static_cast<double>(size) / 1e6 + 200.0;
        const struct {
            const char* road;
            const char* program;
            std::vector<std::string> args;
        } roads[] = {
            {"info", GRAFIVO_CLI, {"info", doc.string()}},
            {"convert", GRAFIVO_CLI, {"convert", doc.string(), converted.string()}},
            {"render", GRAFIVO_CLI, {"render", doc.string(), picture.string()}},
            {"window", HOSTILE_OPEN, {doc.string()}},
        };
        for (const auto& road : roads) {
            const Measured r = Measure(road.program, road.args);
            std::printf("| %s | %.1f MB | %s | %ld ms | %.0f MB | %.0f MB |\n", row.Name,
                        static_cast<double>(size) / 1e6, road.road, r.Ms, static_cast<double>(r.PeakKb) * 1024.0 / 1e6,
                        bound);
            if (row.Curves < 0) {
                EXPECT_EQ(r.Status, 1) << road.road << ": " << r.Err;
                if (road.program != std::string(HOSTILE_OPEN)) {
                    EXPECT_NE(r.Err.find("curves"), std::string::npos) << road.road << ": " << r.Err;
                }
                continue;
            }
            EXPECT_EQ(r.Status, 0) << road.road << ": " << r.Err;
            if (road.program == std::string(HOSTILE_OPEN)) {
                EXPECT_EQ(r.Out, std::to_string(row.Curves) + "\n");
            }
        }
        if (row.Curves >= 0) {
            EXPECT_EQ(ReadWhole(converted).substr(0, 3), "CRB");
            EXPECT_EQ(ReadWhole(picture).substr(1, 3), "PNG");
        } else {
            EXPECT_FALSE(fs::exists(converted));
            EXPECT_FALSE(fs::exists(picture));
        }
        EXPECT_TRUE(fs::is_empty(folder / "scratch")) << "a road left files behind";
    }
}

} // namespace
