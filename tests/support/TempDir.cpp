/*
 * Gives each test a fresh folder under the system temp directory and deletes that folder with all
 * its contents when the object goes away. Helpers here read and write whole files as bytes or as
 * text. RealFixture looks up optional hardware dumps under a folder set at build time and returns
 * an empty path when the file is not there.
 */
#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace velcora::test {

TTempDir::TTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velcora-test-XXXXXX").string();
    // mkdtemp replaces the Xs in place and creates the folder, so the changed tmpl becomes the
    // path; on failure the constructor throws and no object exists.
    if (::mkdtemp(tmpl.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    FPath = tmpl;
}

TTempDir::~TTempDir() {
    // Every filesystem call reports through ec, so the destructor never throws, even when the
    // folder is already gone.
    std::error_code ec;
    // A test may have left a folder without write permission behind.
    for (auto& entry : std::filesystem::recursive_directory_iterator(FPath, ec)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // trunc drops any earlier content before the bytes are written.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& path) {
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string RealFixture(const std::string& name) {
    const std::string path = std::string(VELCORA_REAL_FIXTURES) + "/" + name;
    return std::filesystem::exists(path) ? path : std::string();
}

} // namespace velcora::test
