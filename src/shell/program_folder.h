// Where the program folder is: the folder that holds basic.dat, rjbasic.dat,
// the calibration libraries and the help page, which the office edits.
//
// In a build tree the folder is copied beside the executable and used there.
// An installed program keeps read-only defaults under
// <prefix>/share/korvane/programdir and works in a per-user copy,
// <data home>/Korvane, made at first start. Later starts copy only the files
// that are missing, so nothing the office edited is ever overwritten.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv::shell {

// The entry of `dir` called `name`: the exact name when it exists, otherwise
// the first entry whose name matches it without regard to ASCII letter case.
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& dir,
                                                  const std::string& name);

// The user's data home: XDG_DATA_HOME when it is set to an absolute path,
// otherwise <home>/.local/share; empty when neither is known. Either argument
// may be null (the variable is not set).
std::filesystem::path dataHome(const char* xdgDataHome, const char* home);

// The installed defaults for an executable in <prefix>/bin:
// <prefix>/<dataDir>/korvane/programdir.
std::filesystem::path installedDefaults(const std::filesystem::path& exeDir,
                                        const std::filesystem::path& dataDir = "share");

struct ProgramFolder {
  enum class Source {
    BuildTree,          // the executable's own folder holds basic.dat
    UserCopy,           // <data home>/Korvane
    InstalledDefaults,  // the per-user folder could not be made: read-only defaults
  };

  std::filesystem::path folder;
  Source source = Source::UserCopy;
  // Files copied from the defaults at this start, relative to the folder.
  std::vector<std::filesystem::path> copied;
  // What went wrong, one message per problem, to show the user; empty when
  // everything went well. The folder is usable even when this is not empty.
  std::vector<std::string> problems;

  // Decides the folder and brings the per-user copy up to date.
  static ProgramFolder locate(const std::filesystem::path& exeDir,
                              const std::filesystem::path& defaults,
                              const std::filesystem::path& userDataHome);
};

}  // namespace kv::shell
