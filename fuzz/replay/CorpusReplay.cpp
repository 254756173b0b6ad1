// Runs a fuzz target's entry point once on every file of its corpus, in name order, with no fuzzing
// engine: built by the ordinary compiler into an ordinary test, so that every input a fuzz run ever
// kept is checked again on every run of the suite (and under the sanitizers in a sanitizer build).
//
//     <target>_replay <folder or file>...
//
// Fails when an argument is missing or a folder holds no input; a failed check in the target ends the
// process as it does under libFuzzer (abort), after the name of the input that did it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional, as under libFuzzer: a target that sets up a window or an application once defines it.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

bool readWhole(const fs::path &file, std::vector<char> &bytes)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The inputs an argument names: the file itself, or the regular files of a folder in name order.
bool collect(const char *argument, std::vector<fs::path> &inputs)
{
    std::error_code error;
    const fs::path path(argument);
    if (fs::is_regular_file(path, error)) {
        inputs.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) {
        std::fprintf(stderr, "replay: %s: no such file or folder\n", argument);
        return false;
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry &entry : fs::directory_iterator(path, error)) {
        if (entry.is_regular_file(error))
            found.push_back(entry.path());
    }
    if (error || found.empty()) {
        std::fprintf(stderr, "replay: %s: %s\n", argument, error ? error.message().c_str() : "holds no input");
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder or input file>...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!collect(argv[i], inputs))
            return 1;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<char> bytes;
    for (const fs::path &input : inputs) {
        if (!readWhole(input, bytes)) {
            std::fprintf(stderr, "replay: %s: cannot be read\n", input.c_str());
            return 1;
        }
        // A buffer of exactly the input's size, as libFuzzer gives, so a read past its end is caught.
        const size_t size = bytes.size();
        const std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", input.c_str(), size);
        std::fflush(stderr);
        LLVMFuzzerTestOneInput(data.get(), size);
    }
    std::printf("replay: %zu inputs passed\n", inputs.size());
    return 0;
}
