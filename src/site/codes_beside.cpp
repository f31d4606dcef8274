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

// The codes file beside a result file, where there is one.
std::optional<CodesFile> codesNextTo(const std::string& resultFile) {
  const std::string path = codesFileName(resultFile);
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return std::nullopt;
  return readCodes(path);
}

// Each result file's holes given the codes `codesOf` gives for the file at
// that index of site.files.
std::vector<CodesBeside> applyEach(
    Site& site, const std::function<std::optional<CodesFile>(std::size_t)>& codesOf) {
  std::vector<CodesBeside> out;
  // One result file: its holes are the site's, in place.
  if (site.files.size() == 1) {
    CodesBeside& beside = out.emplace_back();
    beside.path = codesFileName(site.files.front());
    if (const std::optional<CodesFile> codes = codesOf(0)) {
      beside.read = true;
      for (const CodeLine& l : codes->lines) beside.holes.insert(l.hole);
      beside.mismatches = applyCodes(site, *codes);
    }
    return out;
  }
  std::vector<SiteHole> all = std::move(site.holes);
  site.holes.clear();
  std::vector<bool> taken(all.size(), false);
  for (std::size_t f = 0; f < site.files.size(); ++f) {
    const std::string& file = site.files[f];
    CodesBeside& beside = out.emplace_back();
    beside.path = codesFileName(file);
    Site part;
    part.files = {file};
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!taken[i] && all[i].file == file) {
        taken[i] = true;
        part.holes.push_back(std::move(all[i]));
      }
    if (const std::optional<CodesFile> codes = codesOf(f)) {
      beside.read = true;
      for (const CodeLine& l : codes->lines) beside.holes.insert(l.hole);
      beside.mismatches = applyCodes(part, *codes);
    }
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
    std::optional<CodesFile> codes;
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
