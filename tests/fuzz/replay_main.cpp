// Runs a fuzz target once over every file of the given folders or files,
// without fuzzing: the corpus and the saved crashes as regression cases.
// With --shard=K/N first it runs the Kth of N shares of those files (in
// name order), so that the shares of a large corpus run side by side.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct Shard {
    std::size_t index = 1, count = 1;
};

bool ParseShard(const std::string& arg, Shard& shard) {
    unsigned long index = 0, count = 0;
    if (std::sscanf(arg.c_str(), "--shard=%lu/%lu", &index, &count) != 2 || index < 1 || index > count) return false;
    shard = {index, count};
    return true;
}

std::vector<std::filesystem::path> FilesOf(char** first, char** last) {
    std::vector<std::filesystem::path> files;
    for (char** arg = first; arg != last; ++arg) {
        const std::filesystem::path path = *arg;
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file() && entry.path().filename() != ".gitkeep") files.push_back(entry.path());
        } else if (std::filesystem::exists(path)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    Shard shard;
    char** first = argv + 1;
    if (argc > 1 && std::string(argv[1]).starts_with("--shard")) {
        if (!ParseShard(argv[1], shard)) {
            std::fprintf(stderr, "usage: %s [--shard=K/N] FOLDER-OR-FILE...\n", argv[0]);
            return 2;
        }
        ++first;
    }
    const std::vector<std::filesystem::path> files = FilesOf(first, argv + argc);
    std::size_t replayed = 0;
    for (std::size_t i = shard.index - 1; i < files.size(); i += shard.count) {
        std::ifstream in(files[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    std::printf("replayed %zu of %zu inputs\n", replayed, files.size());
    return replayed == 0 ? 1 : 0;
}
