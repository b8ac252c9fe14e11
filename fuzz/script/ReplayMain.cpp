// Runs saved fuzz inputs through the fuzz entry point without libFuzzer:
// every file named on the command line, or every file in a named folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Feeds stored inputs to LLVMFuzzerTestOneInput, one call for each file that can be read, all in
// this one process. An input that makes the entry point trap therefore ends the whole run at that
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int failures = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        // With the error_code overload a missing path yields false instead of throwing, so it
        // reaches Replay, which reports it.
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            // Directory iteration has no defined order; sorting makes runs repeatable.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                failures += Replay(file);
                ++count;
            }
        } else {
            failures += Replay(path);
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    // Replaying nothing, as with an empty folder, also exits with 1.
    return failures == 0 && count > 0 ? 0 : 1;
}
