#include "site/holes.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_set>

#include "cpt/basic.h"
#include "cpt/layer_tenths.h"
#include "cpt/suggest.h"
#include "site/record_fields.h"
#include "site/threads.h"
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

// A run of holes as the calling thread takes them from the state: what
// their SiteHoles need, and the readings each layer mean averages for the
// interbedding check (the layer statistics' check, without their other
// figures). A helper thread makes the SiteHoles from it.
struct HoleRun {
  struct Taken {
    const std::string* file = nullptr;
    int line = 0;
    std::string number, location, elevation;
    double depth = 0;
    bool refused = false;
    bool layered = false;  // its layering accepted
    std::uint32_t layers = 0;
  };
  std::vector<Taken> taken;
  // A run of holes passed over by the calling thread: where they start, how
  // many, and the state the file's holes are read from (its heading, tables
  // and mode). The helper thread reads them there and takes them itself.
  struct Passed {
    cpt::HoleFile::Place from;
    std::size_t holes = 0;
    std::shared_ptr<const cpt::CptState> start;
    Value mode;  // ResultMode before the first: a header may set it for the holes after
    const std::string* file = nullptr;
    std::vector<std::uint64_t> starts;  // the byte each hole starts at
  };
  std::optional<Passed> passed;
  std::vector<double> depths;       // per layer: top, bottom and layer mean (0.1 MPa)
  std::vector<double> readings;     // every layer's, one after the other
  std::vector<std::uint32_t> ends;  // where each layer's readings end
  std::vector<SiteHole> made;       // once made
};

// The bearing capacity and modulus from the tables of basic.dat in `basic`.
void makeHoles(HoleRun& run, const cpt::CptState& basic) {
  run.made.reserve(run.taken.size());
  std::size_t layer = 0, from = 0;
  for (HoleRun::Taken& t : run.taken) {
    SiteHole& h = run.made.emplace_back();
    h.file = *t.file;
    h.line = t.line;
    h.number = std::move(t.number);
    h.location = std::move(t.location);
    h.elevation = std::move(t.elevation);
    h.depth = t.depth;
    h.refused = t.refused;
    if (!t.layered) continue;
    h.layers.reserve(t.layers);
    for (std::uint32_t i = 1; i <= t.layers; ++i, ++layer) {
      SiteLayer l;
      l.index = static_cast<int>(i);
      l.top = run.depths[3 * layer];
      l.bottom = run.depths[3 * layer + 1];
      const double mean = run.depths[3 * layer + 2];
      l.ps = mean / 10;
      const cpt::TableEntries e = cpt::tableEntries(basic, mean);
      l.bearing = TableEntry(e.bearing);
      l.modulus = TableEntry(e.modulus);
      l.interbed =
          cpt::looksInterbedded(std::span(run.readings).subspan(from, run.ends[layer] - from));
      from = run.ends[layer];
      h.layers.push_back(std::move(l));
    }
  }
}

// Takes into `run` what the hole in `s` will be made of; its number.
const std::string& takeHole(HoleRun& run, const cpt::CptState& s, const cpt::HoleFile& in, int line,
                            const std::string* file) {
  HoleRun::Taken& t = run.taken.emplace_back();
  t.file = file;
  t.line = line;
  t.number = trimmedText(s.HoleNo);
  t.location = trimmedText(s.HoleLocation);
  t.elevation = trimmedText(s.HoleElevation);
  t.depth = s.HoleDepth.num();
  t.refused = in.layering() == cpt::HoleFile::Layering::Rejected;
  t.layered = in.layering() == cpt::HoleFile::Layering::Accepted;
  if (!t.layered) return t.number;
  const int layers = cpt::wholeLayerCount(s.LayerCount);
  t.layers = static_cast<std::uint32_t>(layers);
  for (int i = 1; i <= layers; ++i) {
    run.depths.push_back(s.LayerDepth[static_cast<std::size_t>(i - 1)].num());
    run.depths.push_back(s.LayerDepth[static_cast<std::size_t>(i)].num());
    run.depths.push_back(s.LayerPs[static_cast<std::size_t>(i)].num());
    // Gathered here first: the loop keeps its count in a register.
    std::array<double, cpt::kMaxTenths + 1> got;
    std::size_t n = 0;
    cpt::layerTenths(s, i).forEach([&](int k) {
      if (k >= 0 && k <= cpt::kMaxTenths) got[n++] = s.PsSeries[static_cast<std::size_t>(k)].num();
    });
    run.readings.insert(run.readings.end(), got.begin(),
                        got.begin() + static_cast<std::ptrdiff_t>(n));
    run.ends.push_back(static_cast<std::uint32_t>(run.readings.size()));
  }
  return t.number;
}

// A hole the passing read told of that its full read tells otherwise: the
// site is read again the plain way.
struct PassDiffers : std::exception {};

// Reads a passed run's holes again in full, from where they start, and
// takes them; they read without fault, as the passing read found.
void readPassed(HoleRun& run) {
  const HoleRun::Passed& p = *run.passed;
  cpt::CptState s = *p.start;
  s.ResultMode = p.mode;
  // The file replaced under its name since the pass opened it: the plain
  // read then reads the new one whole, never a mix of the two.
  std::optional<cpt::HoleFile> opened;
  try {
    opened.emplace(*p.file, p.from);
  } catch (const ReadError&) {
    throw PassDiffers();
  }
  cpt::HoleFile& in = *opened;
  for (std::size_t k = 0; k < p.holes; ++k) {
    if (in.place().byte != p.starts[k]) throw PassDiffers();
    const int line = std::max(in.line(), 1) + 1;
    const cpt::HoleStep step = in.next(s);
    if (!step.read || step.fault()) throw PassDiffers();
    takeHole(run, s, in, line, p.file);
  }
}

// The holes made beside the hole read: the calling thread reads the holes
// and takes what their SiteHoles need in runs of holes, or only passes over
// them and notes where each run starts, and a few threads of their own make
// the runs into SiteHoles (reading a passed run again in full first),
// started once a site has holes enough to gain by them. A thread only reads
// its run, the tables of basic.dat (never changed meanwhile), the result
// file and its name, and writes its run's holes; they go to the site in
// order once every run is made. The threads are joined however the read
// ends.
class HoleMaking {
 public:
  explicit HoleMaking(const cpt::CptState& basic) : basic_(basic), threads_(helperThreads()) {}
  HoleMaking(const HoleMaking&) = delete;
  HoleMaking& operator=(const HoleMaking&) = delete;
  ~HoleMaking() {
    {
      const std::lock_guard lock(m_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // The name of the result file being read, kept for its holes.
  const std::string* file(const std::string& path) { return &files_.emplace_back(path); }

  // The holes taken so far.
  std::size_t holes() const { return holes_; }

  // Takes what the hole in `s` will be made of; its number.
  const std::string& take(const cpt::CptState& s, const cpt::HoleFile& in, int line,
                          const std::string* file) {
    ++holes_;
    return takeHole(next(), s, in, line, file);
  }

  // A hole passed over at `from` (its start, before the file's next()), to
  // be read again and taken on a helper thread; `start` is the state the
  // file's holes are read from, `mode` its ResultMode there.
  void pass(const cpt::HoleFile::Place& from, const std::shared_ptr<const cpt::CptState>& start,
            const Value& mode, const std::string* file) {
    ++holes_;
    HoleRun* run = runs_.empty() ? nullptr : runs_.back().get();
    if (!run || !run->passed || run->passed->file != file || run->passed->holes == kRunHoles) {
      run = &next(true);
      run->passed = HoleRun::Passed{from, 0, start, mode, file, {}};
      run->passed->starts.reserve(kRunHoles);
    }
    ++run->passed->holes;
    run->passed->starts.push_back(from.byte);
  }

  // Every run made, its holes moved to `holes` in order.
  void finish(std::vector<SiteHole>& holes) {
    // The last run, never handed over, is made here.
    if (!runs_.empty()) made(*runs_.back());
    {
      std::unique_lock lock(m_);
      done_.wait(lock, [this] { return busy_ == 0; });
      if (failure_) std::rethrow_exception(failure_);
    }
    holes.reserve(holes.size() + holes_);
    for (const auto& run : runs_) {
      for (SiteHole& h : run->made) holes.push_back(std::move(h));
      run->made = {};
    }
  }

 private:
  // Few enough that a run stays small, enough that a thread is woken only
  // now and then.
  static constexpr std::size_t kRunHoles = 128;

  HoleRun& next(bool passed = false) {
    if (passed || runs_.empty() || runs_.back()->passed ||
        runs_.back()->taken.size() == kRunHoles) {
      if (!runs_.empty()) handOver(*runs_.back());
      auto& run = runs_.emplace_back(std::make_unique<HoleRun>());
      run->taken.reserve(kRunHoles);
      {
        const std::lock_guard lock(m_);
        if (!spare_.empty()) {
          run->readings = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      // Room for the deepest holes: the readings are taken without a move.
      run->readings.reserve(kRunHoles * (cpt::kMaxTenths + 1));
    }
    return *runs_.back();
  }

  void handOver(HoleRun& run) {
    if (threads_ == 0) return made(run);
    std::unique_lock lock(m_);
    if (workers_.empty())
      for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
    // Memory stays flat when the making falls behind the read: the read waits.
    done_.wait(lock, [this] { return busy_ < 2 * workers_.size(); });
    todo_.push_back(&run);
    ++busy_;
    lock.unlock();
    work_.notify_one();
  }

  // Makes the run's holes and lets go of what they were made from.
  void made(HoleRun& run) {
    if (run.passed) {
      readPassed(run);
      run.passed.reset();
    }
    makeHoles(run, basic_);
    run.taken = {};
    run.depths = {};
    run.ends = {};
    run.readings.clear();
    const std::lock_guard lock(m_);
    spare_.push_back(std::move(run.readings));
  }

  void work() {
    for (;;) {
      std::unique_lock lock(m_);
      work_.wait(lock, [this] { return stop_ || !todo_.empty(); });
      if (stop_) return;
      HoleRun& run = *todo_.front();
      todo_.pop_front();
      lock.unlock();
      std::exception_ptr failed;
      try {
        made(run);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      if (failed && !failure_) failure_ = failed;
      --busy_;
      lock.unlock();
      done_.notify_all();
    }
  }

  const cpt::CptState basic_;
  const unsigned threads_;
  std::size_t holes_ = 0;
  std::deque<std::string> files_;               // never moved: the holes point to them
  std::vector<std::unique_ptr<HoleRun>> runs_;  // the calling thread's
  std::vector<std::thread> workers_;
  std::mutex m_;  // guards what follows
  std::condition_variable work_, done_;
  std::deque<HoleRun*> todo_;
  std::vector<std::vector<double>> spare_;  // readings of runs made, to be filled again
  std::size_t busy_ = 0;                    // runs handed over, not yet made
  bool stop_ = false;
  std::exception_ptr failure_;
};

// With `passing`, the holes are only passed over here, as the go-to passes
// them (what they tell told as reading them tells it), and read in full on
// the helper threads; without, read in full here and handed to eachHole.
void readFile(const std::string& file, cpt::CptState& s, Site& site, const HoleRead& eachHole,
              HoleMaking& making, bool passing) {
  if (!cpt::isResultFileName(file)) throw SiteError(file + "：不是成果文件(*.RLT)，未读入场地");
  cpt::clearHole(s);
  s.DataFile = Value(file);
  s.ResultMode = Value("Y");
  std::string last;  // the hole read before, for a fault before its number
  try {
    cpt::HoleFile in(file);
    in.readHeading(s);
    if (making.holes() == 0 && site.title.empty()) {
      site.title = Trim(s.DataTitle.str());
      site.compiledBy = Trim(s.CompiledBy.str());
      site.checkedBy = Trim(s.CheckedBy.str());
    }
    const std::string* path = making.file(in.path());
    const std::size_t before = making.holes();
    std::shared_ptr<const cpt::CptState> start;
    if (passing) {
      start = std::make_shared<const cpt::CptState>(s);
      in.passUnless([](const cpt::CptState&) { return false; });
    }
    for (;;) {
      // The header follows the line last read (the heading, line 1, at first).
      const int line = std::max(in.line(), 1) + 1;
      const cpt::HoleFile::Place from = in.place();
      const Value mode = s.ResultMode;
      const cpt::HoleStep step = in.next(s);
      if (!step.read) break;
      if (const cpt::HoleMessage* f = step.fault()) {
        const std::string hole = f->hole.empty() ? last + "之后的孔" : f->hole;
        throw SiteError(where(f->file, f->line, hole) + f->cause + "，未读入场地");
      }
      for (const cpt::HoleMessage& m : step.messages) site.messages.push_back(m);
      if (passing) {
        making.pass(from, start, mode, path);
        last = trimmedText(s.HoleNo);
        continue;
      }
      last = making.take(s, in, line, path);
      if (eachHole) eachHole(s);
    }
    if (last.empty() && making.holes() == before)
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

namespace {

Site readSiteOnce(const std::vector<std::string>& resultFiles, const cpt::CptState& basic,
                  const HoleRead& eachHole, bool passing) {
  Site site;
  site.files = resultFiles;
  cpt::CptState s = basic;
  HoleMaking making(s);
  for (const std::string& file : resultFiles) readFile(file, s, site, eachHole, making, passing);
  try {
    making.finish(site.holes);
  } catch (const PassDiffers&) {
    throw;
  } catch (const std::exception& e) {
    throw SiteError(cpt::commandStoppedText(e));
  }
  return site;
}

}  // namespace

Site readSite(const std::vector<std::string>& resultFiles, const std::string& programDir,
              const HoleRead& eachHole) {
  cpt::CptState basic;
  try {
    cpt::Read_Basic(basic, programDir);
  } catch (const ReadError& e) {
    throw SiteError(cpt::readFaultText(e.file(), e.line(), e.cause()));
  }
  // The holes passed over here and read in full beside it, when there are
  // threads to read them and no one needs each hole's state in order.
  if (!eachHole && helperThreads() > 0) {
    try {
      return readSiteOnce(resultFiles, basic, eachHole, true);
    } catch (const PassDiffers&) {
      // A file changed under the read: it is read again the plain way.
    }
  }
  return readSiteOnce(resultFiles, basic, eachHole, false);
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
