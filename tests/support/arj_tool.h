// The real arj, run by the tests in a temporary folder of their own, and
// what its listing shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace qbbs::test {

// Why the real arj cannot be run ("no arj on the PATH"); empty when it can.
std::string WhyNoArj();

// A fresh folder, removed with everything in it at the end; arj runs in it
// with it as its HOME, so that no setting of the user's takes part.
class ArjFolder {
 public:
  ArjFolder();
  ~ArjFolder();
  ArjFolder(const ArjFolder&) = delete;
  ArjFolder& operator=(const ArjFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::vector<std::uint8_t> Read(const std::string& name) const;
  // Runs `arj ARGUMENTS` (as the shell reads them) in the folder `from`
  // within Root() and gives its exit status; its output is kept for Output().
  int Run(const std::string& arguments, const std::string& from = ".") const;
  std::string Output() const;

 private:
  std::filesystem::path root_;
};

// A member as `arj v` lists it: a line "001) NAME", then one of the
// archiver's version, the host system, the sizes, the ratio and the time
// modified ("YY-MM-DD HH:MM:SS"), and more.
struct ListedMember {
  std::string name;
  int version = 0;
  std::uint64_t size = 0;
  std::uint64_t packedSize = 0;
  std::string modified;

  bool operator==(const ListedMember&) const = default;
};
std::vector<ListedMember> ListedMembers(const std::string& verboseListing);
// For the tests' messages: NAME (version, size, packed size, time).
std::ostream& operator<<(std::ostream& out, const ListedMember& member);

}  // namespace qbbs::test
