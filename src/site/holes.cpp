#include "site/holes.h"

#include <algorithm>
#include <unordered_set>

#include "cpt/basic.h"
#include "cpt/layer_tenths.h"
#include "cpt/suggest.h"
#include "site/record_fields.h"
#include "textio/files.h"

namespace kv::site {

namespace {

// "K12.RLT，第30行，钻孔JT3："
std::string where(const std::string& file, int line, const std::string& hole) {
  std::string w = file;
  if (line > 0) w += "，第" + std::to_string(line) + "行";
  if (!hole.empty()) w += "，钻孔" + hole;
  return w + "：";
}

SiteHole holeOf(const cpt::CptState& s, const cpt::HoleFile& in, int line) {
  SiteHole h;
  h.file = in.path();
  h.line = line;
  h.number = trimmedText(s.HoleNo);
  h.location = trimmedText(s.HoleLocation);
  h.elevation = trimmedText(s.HoleElevation);
  h.depth = s.HoleDepth.num();
  h.refused = in.layering() == cpt::HoleFile::Layering::Rejected;
  if (in.layering() != cpt::HoleFile::Layering::Accepted) return h;
  const int n = cpt::wholeLayerCount(s.LayerCount);
  h.layers.reserve(static_cast<std::size_t>(n));
  // The readings each layer mean averages, for the interbedding check the
  // layer statistics make (without their other figures).
  static thread_local std::vector<double> readings;
  for (int i = 1; i <= n; ++i) {
    SiteLayer l;
    l.index = i;
    l.top = s.LayerDepth[static_cast<std::size_t>(i - 1)].num();
    l.bottom = s.LayerDepth[static_cast<std::size_t>(i)].num();
    const double mean = s.LayerPs[static_cast<std::size_t>(i)].num();
    l.ps = mean / 10;
    const cpt::TableEntries e = cpt::tableEntries(s, mean);
    l.bearing = TableEntry(e.bearing);
    l.modulus = TableEntry(e.modulus);
    readings.clear();
    cpt::layerTenths(s, i).forEach([&](int k) {
      if (k >= 0 && k <= cpt::kMaxTenths)
        readings.push_back(s.PsSeries[static_cast<std::size_t>(k)].num());
    });
    l.interbed = cpt::looksInterbedded(readings);
    h.layers.push_back(std::move(l));
  }
  return h;
}

void readFile(const std::string& file, cpt::CptState& s, Site& site, const HoleRead& eachHole) {
  if (!cpt::isResultFileName(file)) throw SiteError(file + "：不是成果文件(*.RLT)，未读入场地");
  cpt::clearHole(s);
  s.DataFile = Value(file);
  s.ResultMode = Value("Y");
  std::string last;  // the hole read before, for a fault before its number
  try {
    cpt::HoleFile in(file);
    in.readHeading(s);
    if (site.holes.empty() && site.title.empty()) {
      site.title = Trim(s.DataTitle.str());
      site.compiledBy = Trim(s.CompiledBy.str());
      site.checkedBy = Trim(s.CheckedBy.str());
    }
    for (;;) {
      // The header follows the line last read (the heading, line 1, at first).
      const int line = std::max(in.line(), 1) + 1;
      const cpt::HoleStep step = in.next(s);
      if (!step.read) break;
      if (const cpt::HoleMessage* f = step.fault()) {
        const std::string hole = f->hole.empty() ? last + "之后的孔" : f->hole;
        throw SiteError(where(f->file, f->line, hole) + f->cause + "，未读入场地");
      }
      for (const cpt::HoleMessage& m : step.messages) site.messages.push_back(m);
      site.holes.push_back(holeOf(s, in, line));
      if (eachHole) eachHole(s);
      last = site.holes.back().number;
    }
    if (last.empty() && (site.holes.empty() || site.holes.back().file != file))
      throw SiteError(file + "：文件中没有钻孔，未读入场地");
  } catch (const ReadError& e) {
    throw SiteError(where(e.file(), e.line(), last) + e.cause() + "，未读入场地");
  } catch (const SiteError&) {
    throw;
  } catch (const std::exception& e) {
    throw SiteError(where(file, 0, last) + cpt::commandStoppedText(e));
  }
}

}  // namespace

Site readSite(const std::vector<std::string>& resultFiles, const std::string& programDir,
              const HoleRead& eachHole) {
  Site site;
  site.files = resultFiles;
  cpt::CptState s;
  try {
    cpt::Read_Basic(s, programDir);
  } catch (const ReadError& e) {
    throw SiteError(cpt::readFaultText(e.file(), e.line(), e.cause()));
  }
  for (const std::string& file : resultFiles) readFile(file, s, site, eachHole);
  return site;
}

std::vector<std::string> dropRepeatedFiles(std::vector<std::string>& files) {
  std::vector<std::string> told, kept;
  for (const std::string& f : files) {
    const auto first = std::find_if(
        kept.begin(), kept.end(), [&f](const std::string& k) { return k == f || sameFile(k, f); });
    if (first == kept.end())
      kept.push_back(f);
    else
      told.push_back("成果文件给了两次：" + f + " 与 " + *first + " 是同一个文件");
  }
  files = std::move(kept);
  return told;
}

std::vector<std::string> codesInUse(const Site& site) {
  std::vector<std::string> codes;
  std::unordered_set<std::string> seen;
  for (const SiteHole& h : site.holes)
    for (const SiteLayer& l : h.layers)
      if (!l.code.empty() && seen.insert(l.code).second) codes.push_back(l.code);
  return codes;
}

}  // namespace kv::site
