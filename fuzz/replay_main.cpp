// A main for the fuzz targets outside libFuzzer: runs the target once over
// every file named on the command line (a directory stands for the files in
// it, in name order), so the corpora are replayed as an ordinary test in a
// build without libFuzzer. A target reports a failed check by aborting,
// which fails the run; a file that cannot be read fails it too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The files a command-line argument stands for; false when it names nothing
// readable.
bool CollectInputs(const std::string& arg, std::vector<std::string>* files) {
  std::error_code ec;
  if (std::filesystem::is_directory(arg, ec)) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(arg, ec)) {
      if (entry.is_regular_file(ec)) names.push_back(entry.path().string());
    }
    if (ec) return false;
    std::sort(names.begin(), names.end());
    files->insert(files->end(), names.begin(), names.end());
    return true;
  }
  if (!std::filesystem::is_regular_file(arg, ec)) return false;
  files->push_back(arg);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE-OR-DIRECTORY...\n", argv[0]);
    return 2;
  }
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    if (!CollectInputs(argv[k], &files)) {
      std::fprintf(stderr, "%s: %s: no such file or directory\n", argv[0], argv[k]);
      return 1;
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "%s: no inputs to replay\n", argv[0]);
    return 1;
  }
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (in.bad()) {
      std::fprintf(stderr, "%s: %s: cannot read\n", argv[0], file.c_str());
      return 1;
    }
    // A copy of exactly the input's size (never a null pointer, as under
    // libFuzzer), so that a read past its end is caught by the sanitizers.
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
  }
  std::printf("%zu inputs replayed\n", files.size());
  return 0;
}
