#include "site/codes_beside.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <utility>

#include "site/threads.h"

namespace kv::site {

namespace {

// A codes file beside a result file and the holes it has lines for.
struct Beside {
  CodesFile codes;
  std::set<std::string> holes;
};

// The codes file beside a result file, where there is one.
std::optional<Beside> codesNextTo(const std::string& resultFile) {
  const std::string path = codesFileName(resultFile);
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return std::nullopt;
  Beside beside{readCodes(path), {}};
  // A hole's lines come one after the other: each run looked up once.
  const std::string* last = nullptr;
  for (const CodeLine& l : beside.codes.lines) {
    if (!last || *last != l.hole) beside.holes.insert(l.hole);
    last = &l.hole;
  }
  return beside;
}

// Each result file's holes given the codes `codesOf` gives for the file at
// that index of site.files.
std::vector<CodesBeside> applyEach(
    Site& site, const std::function<std::optional<Beside>(std::size_t)>& codesOf) {
  std::vector<CodesBeside> out;
  // The holes of file f (all of them, or those moved apart) given its codes.
  auto apply = [&](Site& holes, std::size_t f) {
    CodesBeside& beside = out.emplace_back();
    beside.path = codesFileName(site.files[f]);
    if (std::optional<Beside> read = codesOf(f)) {
      beside.read = true;
      beside.holes = std::move(read->holes);
      beside.mismatches = applyCodes(holes, read->codes);
    }
  };
  // One result file: its holes are the site's, in place.
  if (site.files.size() == 1) {
    apply(site, 0);
    return out;
  }
  std::vector<SiteHole> all = std::move(site.holes);
  site.holes.clear();
  std::vector<bool> taken(all.size(), false);
  for (std::size_t f = 0; f < site.files.size(); ++f) {
    Site part;
    part.files = {site.files[f]};
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!taken[i] && all[i].file == site.files[f]) {
        taken[i] = true;
        part.holes.push_back(std::move(all[i]));
      }
    apply(part, f);
    for (SiteHole& h : part.holes) site.holes.push_back(std::move(h));
  }
  return out;
}

}  // namespace

std::vector<CodesBeside> applyCodesBeside(Site& site) {
  return applyEach(site, [&site](std::size_t f) { return codesNextTo(site.files[f]); });
}

OpenedSite openSite(const std::vector<std::string>& resultFiles, const std::string& programDir) {
  // What each codes file gave, or why it did not read; the first fault ends
  // the reading, as it ends the applying.
  struct Read {
    std::optional<Beside> codes;
    std::exception_ptr fault;
  };
  auto readAll = [resultFiles] {
    std::vector<Read> out;
    for (const std::string& file : resultFiles) {
      Read& r = out.emplace_back();
      try {
        r.codes = codesNextTo(file);
      } catch (...) {
        r.fault = std::current_exception();
        break;
      }
    }
    return out;
  };
  // A fault of the holes is told before one of their codes: the reading of
  // the codes is waited for and dropped.
  std::future<std::vector<Read>> reading =
      std::async(helperThreads() > 0 ? std::launch::async : std::launch::deferred, readAll);
  OpenedSite opened;
  opened.site = readSite(resultFiles, programDir);
  std::vector<Read> read = reading.get();
  opened.beside = applyEach(opened.site, [&read](std::size_t f) {
    if (read[f].fault) std::rethrow_exception(read[f].fault);
    return std::move(read[f].codes);
  });
  return opened;
}

}  // namespace kv::site
