#include "shell/program_folder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "textio/textfile.h"

namespace kv::shell {

namespace fs = std::filesystem;

namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

// Entries of a folder in name order, so every start copies in the same order.
std::vector<fs::directory_entry> entriesOf(const fs::path& dir, std::error_code& ec) {
  std::vector<fs::directory_entry> out;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(*it);
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return out;
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Copied whole by the text layer: an interrupted copy never leaves a half
// file that a later start would take as the office's, and a file that took
// the name meanwhile (another start, the office saving its own) is kept.
// False with no problem: such a file is there.
bool copyFile(const fs::path& from, const fs::path& to, std::string& problem) {
  try {
    return replaceFile(to.string(), readWholeFile(from.string()), IfTaken::Keep);
  } catch (const WriteError& e) {
    problem = e.error() != 0 ? systemErrorText(e.error()) : e.cause();
  } catch (const ReadError& e) {
    problem = e.cause();
  }
  return false;
}

void copyMissing(const fs::path& from, const fs::path& to, const fs::path& rel,
                 ProgramFolder& out) {
  std::error_code ec;
  const auto entries = entriesOf(from, ec);
  if (ec) {
    out.problems.push_back("无法读取默认文件夹 " + from.string() + "：" +
                           systemErrorText(ec.value()));
    return;
  }
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    // An office that renamed BASIC.DAT keeps it: the program finds it under
    // either spelling, so a fresh basic.dat beside it would hide the edited one.
    const fs::path target = findInFolder(to, name).value_or(to / name);
    if (entry.is_directory(ec)) {
      // Made by another start meanwhile, it is there as well.
      if (!present(target)) fs::create_directory(target, ec);
      if (ec) {
        out.problems.push_back("无法建立文件夹 " + target.string() + "：" +
                               systemErrorText(ec.value()));
        continue;
      }
      if (!fs::is_directory(target, ec)) {
        out.problems.push_back(target.string() + " 不是文件夹，其中的默认文件未复制");
        continue;
      }
      copyMissing(entry.path(), target, rel / target.filename(), out);
    } else if (entry.is_regular_file(ec)) {
      if (present(target)) {
        // A folder under the name hides the default as a file the office
        // edited would, but holds nothing the program can read.
        if (fs::is_directory(target, ec))
          out.problems.push_back(target.string() + " 是文件夹，默认文件未复制");
        continue;
      }
      std::string problem;
      if (copyFile(entry.path(), target, problem))
        out.copied.push_back(rel / name);
      else if (!problem.empty())
        out.problems.push_back("无法复制 " + entry.path().string() + " 到 " + target.string() +
                               "：" + problem);
    }
  }
}

}  // namespace

std::optional<fs::path> findInFolder(const fs::path& dir, const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (present(dir / name)) return dir / name;
  std::error_code ec;
  for (const auto& entry : entriesOf(dir, ec))
    if (sameIgnoringCase(entry.path().filename().string(), name)) return entry.path();
  return std::nullopt;
}

fs::path dataHome(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) return xdgDataHome;
  if (home && *home) return fs::path(home) / ".local" / "share";
  return {};
}

fs::path installedDefaults(const fs::path& exeDir, const fs::path& dataDir) {
  return exeDir.parent_path() / dataDir / "korvane" / "programdir";
}

ProgramFolder ProgramFolder::locate(const fs::path& exeDir, const fs::path& defaults,
                                    const fs::path& home) {
  ProgramFolder out;
  if (findInFolder(exeDir, "basic.dat")) {
    out.folder = exeDir;
    out.source = Source::BuildTree;
    return out;
  }

  auto useDefaults = [&](std::string why) {
    out.folder = defaults;
    out.source = Source::InstalledDefaults;
    out.problems.push_back(std::move(why) + "\n改用安装的默认文件夹（只读）：" + defaults.string());
    return out;
  };
  if (home.empty()) return useDefaults("找不到用户数据文件夹（未设置 HOME）");

  const fs::path user = home / "Korvane";
  std::error_code ec;
  fs::create_directories(user, ec);
  if (ec || !fs::is_directory(user, ec))
    return useDefaults("无法建立程序文件夹 " + user.string() +
                       (ec ? "：" + systemErrorText(ec.value()) : std::string("：同名文件已存在")));

  out.folder = user;
  out.source = Source::UserCopy;
  if (!fs::is_directory(defaults, ec)) {
    out.problems.push_back("找不到安装的默认文件夹 " + defaults.string() +
                           "，程序文件夹中缺少的文件无法补齐");
    return out;
  }
  // A copy that meets a file size limit is reported, not the end of the program.
  ignoreFileSizeSignal();
  copyMissing(defaults, user, {}, out);
  return out;
}

}  // namespace kv::shell
