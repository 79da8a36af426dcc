// A scratch folder for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vistello::testing {

// Creates a unique scratch directory under TMPDIR, or under /tmp when TMPDIR is unset or empty,
// and deletes it with all its contents when the object is destroyed. Copying is disabled, so
// exactly one object removes a given directory. Path and operator/ give paths inside it, and the
// free helpers write, read and count files there.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp rewrites the trailing six X characters in place, so tmpl must be a writable buffer
    // that ends with them.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vistello-test-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    // Every filesystem error goes into ec, so the destructor never throws; if the chmod walk
    // fails, remove_all still runs.
    std::error_code ec;
    // Folders a test made read-only must become writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Joins with a plain slash and does no normalising, so dir / "a.txt" gives the directory path
  // followed by "/a.txt".
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  // trunc replaces any existing content; if the file cannot be opened, nothing is written and no
  // error is reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, the result is an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int CountEntries(const std::string& dir) {
  int n = 0;
  // Counts only direct children, not deeper ones; without an error_code, a missing directory makes
  // the iterator throw.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace vistello::testing
