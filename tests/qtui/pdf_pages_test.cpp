// The soil window's results pages: a PDF file that grows by one page per
// stored sample, checked with poppler's tools and qpdf on the real file.
#include "qtui/pdf_pages.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qt_app.h"
#include "soillab/controls.h"
#include "soillab/window.h"
#include "support/command_output.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"
#include "support/test_folder.h"
#include "textio/append_seam.h"
#include "textio/textfile.h"

namespace kv::qtui {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string run(const std::string& command) {
  return kv::test::commandOutput(command);
}

// Text and picture of page k of a PDF file, as a reader shows them.
std::string pageText(const std::string& pdf, int k) {
  const std::string n = std::to_string(k);
  return run("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' - 2>&1");
}

std::string pagePicture(const std::string& pdf, int k, const std::string& png) {
  const std::string n = std::to_string(k);
  run("pdftoppm -r 40 -png -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + png + "'");
  return readBytes(png + ".png");
}

// "Pages: n" and any complaint of pdfinfo about the file's structure.
// Without spaces: the reader lays the words out with its own spacing.
std::string unspaced(std::string s) {
  std::erase(s, ' ');
  return s;
}

std::string info(const std::string& pdf) {
  return run("pdfinfo '" + pdf + "' 2>&1");
}

// What qpdf finds wrong in a file's structure and streams: nothing when the
// file is sound.
std::string problems(const std::string& pdf) {
  const std::string said = run("qpdf --check '" + pdf + "' 2>&1");
  return said.find("No syntax or stream encoding errors found") != std::string::npos &&
                 said.find("WARNING") == std::string::npos
             ? std::string()
             : said;
}

// pdfinfo's lines for page k: its size, turn and boxes.
std::string pageInfo(const std::string& pdf, int k) {
  const std::string n = std::to_string(k);
  return run("pdfinfo -box -f " + n + " -l " + n + " '" + pdf + "' 2>&1 | grep '^Page *" + n +
             " '");
}

class Folder : public ::testing::Test, public testing::WithApp {
 protected:
  Folder() { dir = kv::test::freshTestFolder("korvane-pages-").string(); }
  ~Folder() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string dir;
};

using PdfPages = Folder;

void drawPage(Canvas& c, int k) {
  c.setFontName("宋体");
  c.setFontSize(12);
  c.printAt(20, 20 + 10 * k, Value("第" + std::to_string(k) + "页 PAGE" + std::to_string(k)));
  c.line(20, 100, 190, 100 + 20 * k);
}

TEST_F(PdfPages, AddedPagesLeaveThePagesBeforeThemAsTheyWere) {
  PdfPageFile pages;
  const std::string pdf = path("S.PDF");
  std::vector<std::string> texts, pictures;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    pages.appendPage(pdf, [k](Canvas& c) { drawPage(c, k); });
    // The file is written anew: the old pages look the same in it.
    EXPECT_EQ(problems(pdf), "");
    const std::string said = info(pdf);
    EXPECT_NE(said.find("Pages:           " + std::to_string(k)), std::string::npos) << said;
    EXPECT_EQ(said.find("rror"), std::string::npos) << said;
    EXPECT_NE(said.find("595 x 842 pts (A4)"), std::string::npos) << said;
    texts.push_back(pageText(pdf, k));
    pictures.push_back(pagePicture(pdf, k, path("new")));
    EXPECT_NE(texts.back().find("第" + std::to_string(k) + "页 PAGE" + std::to_string(k)),
              std::string::npos)
        << texts.back();
    ASSERT_FALSE(pictures.back().empty());
    for (int j = 1; j < k; ++j) {
      EXPECT_EQ(pageText(pdf, j), texts[j - 1]) << "page " << j;
      EXPECT_EQ(pagePicture(pdf, j, path("old")), pictures[j - 1]) << "page " << j;
    }
  }
  EXPECT_NE(pictures[0], pictures[1]) << "the pictures tell pages apart";

  // Through a symbolic link the file it names grows; the link stays.
  fs::create_symlink(pdf, path("link.pdf"));
  pages.appendPage(path("link.pdf"), [](Canvas& c) { drawPage(c, 4); });
  EXPECT_TRUE(fs::is_symlink(path("link.pdf")));
  EXPECT_NE(info(pdf).find("Pages:           4"), std::string::npos) << info(pdf);
}

// Another program's file: its trailer gives a size below its highest object
// number and an identifier in literal strings.
TEST_F(PdfPages, FileOfAnotherProgramKeepsItsPages) {
  PdfPageFile pages;
  pages.appendPage(path("one.pdf"), [](Canvas& c) { drawPage(c, 1); });
  run("pdfunite '" + path("one.pdf") + "' '" + path("one.pdf") + "' '" + path("two.pdf") + "'");
  ASSERT_NE(info(path("two.pdf")).find("Pages:           2"), std::string::npos);
  const std::string first = pageText(path("two.pdf"), 1);
  pages.appendPage(path("two.pdf"), [](Canvas& c) { drawPage(c, 3); });
  const std::string said = info(path("two.pdf"));
  EXPECT_NE(said.find("Pages:           3"), std::string::npos) << said;
  EXPECT_EQ(said.find("rror"), std::string::npos) << said;
  EXPECT_EQ(problems(path("two.pdf")), "");
  EXPECT_EQ(pageText(path("two.pdf"), 2), first);
  EXPECT_NE(pageText(path("two.pdf"), 3).find("第3页 PAGE3"), std::string::npos);
}

// A two-page file of the program as other programs write it anew: a page
// is added after its pages, which stay as they were.
TEST_F(PdfPages, FilesWrittenByOtherProgramsGrowByThePage) {
  PdfPageFile pages;
  const std::string ours = path("ours.pdf");
  for (int k = 1; k <= 2; ++k) pages.appendPage(ours, [k](Canvas& c) { drawPage(c, k); });
  const struct {
    const char* name;
    const char* command;  // IN and OUT stand for the file names
  } cases[] = {
      {"cairo", "pdftocairo -pdf IN OUT"},
      {"object streams", "qpdf --object-streams=generate IN OUT"},
      {"linearized", "qpdf --linearize IN OUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string theirs = path(std::string(c.name) + ".pdf");
    std::string command = c.command;
    command.replace(command.find("IN"), 2, "'" + ours + "'");
    command.replace(command.find("OUT"), 3, "'" + theirs + "'");
    run(command + " 2>&1");
    ASSERT_NE(info(theirs).find("Pages:           2"), std::string::npos) << info(theirs);
    const std::string first = pageText(theirs, 1), second = pageText(theirs, 2);
    pages.appendPage(theirs, [](Canvas& cv) { drawPage(cv, 3); });
    EXPECT_NE(info(theirs).find("Pages:           3"), std::string::npos) << info(theirs);
    EXPECT_EQ(problems(theirs), "");
    EXPECT_EQ(pageText(theirs, 1), first);
    EXPECT_EQ(pageText(theirs, 2), second);
    EXPECT_NE(pageText(theirs, 3).find("第3页 PAGE3"), std::string::npos) << pageText(theirs, 3);
  }
}

// A PDF file of the given objects (numbered from 1, the first the catalog),
// with its cross-reference table.
std::string pdfOf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    at.push_back(out.size());
    out += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t a : at) {
    const std::string n = std::to_string(a);
    out += std::string(10 - n.size(), '0') + n + " 00000 n \n";
  }
  return out + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// Another program's page tree holds the turn, size and fonts of its pages
// at its root: the old page keeps them, the added page takes none of them.
TEST_F(PdfPages, AnAddedPageTakesNothingFromTheOldPageTree) {
  const std::string content = "BT /F1 24 Tf 40 200 Td (OLD PAGE) Tj ET";
  const std::string pdf = path("turned.pdf");
  writeBytes(pdf, pdfOf({
                      "<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 /MediaBox [0 0 300 400] "
                      "/CropBox [0 0 300 400] /Resources << /Font << /F1 4 0 R >> >> >>",
                      "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream",
                  }));
  ASSERT_EQ(problems(pdf), "");
  const std::string oldPage = pageInfo(pdf, 1);
  ASSERT_NE(oldPage.find("rot:   90"), std::string::npos) << oldPage;
  const std::string oldPicture = pagePicture(pdf, 1, path("old"));
  PdfPageFile pages;
  pages.appendPage(pdf, [](Canvas& c) { drawPage(c, 2); });
  EXPECT_EQ(problems(pdf), "");
  EXPECT_NE(info(pdf).find("Pages:           2"), std::string::npos) << info(pdf);
  EXPECT_EQ(pageInfo(pdf, 1), oldPage);
  EXPECT_EQ(pagePicture(pdf, 1, path("old")), oldPicture);
  EXPECT_NE(pageText(pdf, 1).find("OLD PAGE"), std::string::npos);
  const std::string added = pageInfo(pdf, 2);
  for (const char* line :
       {"size:  595 x 842 pts (A4)", "rot:   0", "CropBox:       0.00     0.00   595.00   842.00"})
    EXPECT_NE(added.find(line), std::string::npos) << line << "\n" << added;
  EXPECT_NE(pageText(pdf, 2).find("第2页 PAGE2"), std::string::npos) << pageText(pdf, 2);
}

// Windows of several processes saving into the same folder at once: every
// page of every save is in the file, as every row is in the summary.
TEST_F(PdfPages, SaversAtOnceEachFindTheirPageInTheFile) {
  const std::string pdf = path("S.PDF"), csv = path("S.CSV");
  constexpr int kSavers = 8, kSaves = 10;
  std::vector<pid_t> savers;
  for (int k = 0; k < kSavers; ++k) {
    const std::string label = "W" + std::to_string(k), count = std::to_string(kSaves);
    const char* argv[] = {
        KORVANE_PDF_PAGES_WRITER, pdf.c_str(), csv.c_str(), label.c_str(), count.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    savers.push_back(pid);
  }
  for (const pid_t pid : savers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  std::multiset<std::string> rows, texts;
  const std::string summary = readBytes(csv);
  for (std::size_t at = 0, end; (end = summary.find("\r\n", at)) != std::string::npos; at = end + 2)
    rows.insert(summary.substr(at, end - at));
  EXPECT_EQ(rows.size(), std::size_t{kSavers * kSaves});
  EXPECT_NE(info(pdf).find("Pages:           " + std::to_string(kSavers * kSaves)),
            std::string::npos)
      << info(pdf);
  EXPECT_EQ(problems(pdf), "");
  // pdftotext ends each page with a form feed.
  std::stringstream all(run("pdftotext '" + pdf + "' - 2>&1"));
  for (std::string page; std::getline(all, page, '\f');) {
    std::erase_if(page, [](char c) { return c == '\n' || c == ' '; });
    if (!page.empty()) texts.insert(page);
  }
  EXPECT_EQ(texts, rows);
}

TEST_F(PdfPages, FileWhosePagesCannotBeKeptIsLeftAsItWas) {
  PdfPageFile pages;
  const std::string valid = path("valid.pdf");
  pages.appendPage(valid, [](Canvas& c) { drawPage(c, 1); });
  const std::string whole = readBytes(valid);
  const std::string xrefStream =
      "%PDF-1.5\n1 0 obj\n<< /Type /XRef /Size 2 /Root 1 0 R >>\nstream\nendstream\nendobj\n"
      "startxref\n9\n%%EOF\n";
  std::string encrypted = whole;
  encrypted.insert(encrypted.rfind("/Root"), "/Encrypt 1 0 R\n");
  // Encrypted with an empty password to open it: readable, but a page added
  // to it would not be encrypted.
  run("qpdf --encrypt '' owner 256 -- '" + valid + "' '" + path("locked") + "' 2>&1");
  const std::string locked = readBytes(path("locked"));
  ASSERT_FALSE(locked.empty());
  fs::remove(path("locked"));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text.pdf", utf8ToGbk("取样位置,试样号\r\n")},
      {"cut.pdf", whole.substr(0, whole.size() / 2)},
      {"end-cut.pdf", whole.substr(0, whole.size() - 30)},
      {"stream.pdf", xrefStream},
      {"encrypted.pdf", encrypted},
      {"password.pdf", locked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path(c.name), c.bytes);
    try {
      pages.appendPage(path(c.name), [](Canvas& cv) { drawPage(cv, 2); });
      ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
      EXPECT_EQ(e.cause(), "这个文件不是本程序能续写的PDF文件，未作改动");
      EXPECT_EQ(e.file(), path(c.name));
    }
    EXPECT_EQ(readBytes(path(c.name)), c.bytes);
  }
  fs::create_directory(path("folder.pdf"));
  try {
    pages.appendPage(path("folder.pdf"), [](Canvas& cv) { drawPage(cv, 2); });
    ADD_FAILURE() << "no error";
  } catch (const WriteError& e) {
    EXPECT_NE(e.cause().find("这是一个文件夹"), std::string::npos) << e.cause();
  }
  EXPECT_TRUE(fs::is_directory(path("folder.pdf")));
  // A first page that cannot be written leaves no file behind.
  appendSeam().write = [](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  try {
    pages.appendPage(path("new.pdf"), [](Canvas& cv) { drawPage(cv, 1); });
    ADD_FAILURE() << "no error";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.cause(), "写入失败：磁盘空间不足；原有文件未改动");
  }
  appendSeam().write = nullptr;
  EXPECT_FALSE(fs::exists(path("new.pdf")));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left.size(), std::size(cases) + 2) << "no temporary file stays behind";
}

// --------------------------------------------------------------- the window

// Two samples of the save tests' data, stored in S.CSV of a folder, and a
// third whose limit test has equal readings in every group (no limits).
class SoilPages : public Folder {
 protected:
  struct Run {
    ScriptedDialogs dialogs;
    RecordingCanvas background{Unit::Twips, 9.75};
    std::unique_ptr<soil::SoilWindow> window;
  };
  // A window in `folder` whose results pages go to `to` (none: no pages).
  std::unique_ptr<Run> start(const std::string& folder, PageFile* to) {
    fs::create_directories(folder);
    auto file = [&](const std::string& name, const std::vector<std::string>& lines) {
      std::string s;
      for (const std::string& l : lines) s += l + "\r\n";
      writeBytes(folder + "/" + name, utf8ToGbk(s));
    };
    file("BZP.DAT", {"no,full,empty", "1,150.000,50.000"});
    file("HD.DAT", {"no,mass,volume", "1,40,60"});
    file("LH.DAT", {"no,mass", "1,20", "2,20", "3,20", "4,20", "5,20", "6,20", "7,20"});
    file("S.DAT",
         {"t,a,b",    "K1+10,1.5,S-1", "1,1,2,1", "1,60,156.3", "1,160",    "1,45,40", "2,46,40",
          "5,10,18",  "5,10,18",       "1,46,40", "2,46,40",    "3,53,45",  "4,53,45", "5,48,40",
          "6,48,40",  "K2,2,S-2",      "2,2,1,0", "1,60,156.3", "1,61,157", "1,159.4", "1,160.6",
          "3,45,40",  "K3,3,S-3",      "1,1,1,1", "1,60,156.3", "1,160",    "1,45,40", "10,10,10",
          "10,10,10", "1,46,40",       "2,46,40", "3,53,45",    "4,53,45",  "5,48,40", "6,48,40"});
    auto r = std::make_unique<Run>();
    r->window = std::make_unique<soil::SoilWindow>(r->dialogs, r->background, folder);
    r->window->resultPages = to;
    r->window->load();
    Form& f = r->window->form();
    f.click(soil::ctl::cmdmain_init);
    f.click(soil::ctl::cmdinit_ok);
    r->dialogs.open(folder + "/S.DAT");
    f.click(soil::ctl::cmdmain_openfile);
    return r;
  }
  // A save, and whether it ends with a message.
  static void save(Run& r, const std::string& csv, bool told = false) {
    r.window->form().click(soil::ctl::cmdmain_calculate);
    r.dialogs.open(csv);
    if (told) r.dialogs.message();
    r.window->form().click(soil::ctl::cmdsavetofile);
  }
  // The summary and the report of the same two saves without pages.
  std::pair<std::string, std::string> withoutPages() {
    const std::string plain = path("plain");
    std::unique_ptr<Run> r = start(plain, nullptr);
    save(*r, plain + "/S.CSV");
    save(*r, plain + "/S.CSV");
    EXPECT_FALSE(fs::exists(plain + "/S.PDF"));
    return {readBytes(plain + "/S.CSV"), readBytes(plain + "/S.OUT")};
  }
  std::string csv() const { return path("lab/S.CSV"); }
  std::string pdf() const { return path("lab/S.PDF"); }
  PdfPageFile pages;
};

TEST_F(SoilPages, EverySavedSampleAddsItsPage) {
  const auto [plainCsv, plainOut] = withoutPages();
  std::unique_ptr<Run> r = start(path("lab"), &pages);
  save(*r, csv());
  const std::string first = pageText(pdf(), 1);
  save(*r, csv());
  EXPECT_TRUE(r->dialogs.messages().empty());
  EXPECT_EQ(readBytes(csv()), plainCsv);
  EXPECT_EQ(readBytes(path("lab/S.OUT")), plainOut);
  EXPECT_NE(info(pdf()).find("Pages:           2"), std::string::npos) << info(pdf());
  EXPECT_EQ(pageText(pdf(), 1), first);
  const std::string page1 = unspaced(first), page2 = unspaced(pageText(pdf(), 2));
  for (const char* line :
       {"取样位置K1+10 试 样 号S-1   取样深度 1.5", "塑限 Wp = 10 ^(1.387) = 24.395",
        "X = (1.3 - 0.849) * (1.602 - 1.491) / (1.255 - 0.849) + 1.491 = 1.614",
        "土壤名称：低液限粘土CL", "土壤状态：可塑"})
    EXPECT_NE(page1.find(unspaced(line)), std::string::npos) << line << "\n" << first;
  for (const char* line :
       {"取样位置K2    试 样 号S-2   取样深度 2", "饱和含水率 Wm = 100 * 0.704 / 2.726 = 25.821"})
    EXPECT_NE(page2.find(unspaced(line)), std::string::npos) << line << "\n" << page2;
  EXPECT_EQ(page2.find("S-1"), std::string::npos);
  // The plots above the text, with the standard's check of the bent cone
  // test; the second sample has no limit test and its page no plots.
  EXPECT_NE(page1.find(unspaced("两线在hp处含水率差 6.5%，需重做试验")), std::string::npos)
      << page1;
  EXPECT_EQ(page1.find("无有效液塑限"), std::string::npos) << page1;
  for (const char* plotText : {"无有效液塑限", "液塑限联合测定", "塑性图", "A线"})
    EXPECT_EQ(page2.find(plotText), std::string::npos) << plotText << "\n" << page2;
}

TEST_F(SoilPages, ASampleWhoseLimitTestGaveNoLimitsHasItsResultsAndWhyNoPlots) {
  std::unique_ptr<Run> r = start(path("lab"), &pages);
  for (int k = 0; k < 3; ++k) save(*r, csv());
  EXPECT_TRUE(r->dialogs.messages().empty());
  EXPECT_NE(info(pdf()).find("Pages:           3"), std::string::npos) << info(pdf());
  const std::string page = pageText(pdf(), 3), flat = unspaced(page);
  const std::string why =
      unspaced("无有效液塑限：液塑限联合测定的读数定不出液限和塑限，本页不绘液塑限图和塑性图。");
  for (const std::string& line : {unspaced("取样位置K3    试 样 号S-3   取样深度 3"),
                                  unspaced("W(3) = (0.400 + 0.400) / 2 = 0.400"),
                                  unspaced("饱和含水率 Wm = 100 * 0.689 / 2.703 = 25.500"), why})
    EXPECT_NE(flat.find(line), std::string::npos) << line << "\n" << page;
  for (const char* plotText : {"液塑限联合测定lg", "塑性图Ip", "A线", "20mm", "h(mm)"})
    EXPECT_EQ(flat.find(plotText), std::string::npos) << plotText << "\n" << page;
  // The reason where the plots would be: under the heading, over the results.
  EXPECT_LT(flat.find(why), flat.find(unspaced("取样位置K3"))) << page;
}

TEST_F(SoilPages, PagesThatCannotBeWrittenLeaveTheSummaryTheReportAndEarlierPages) {
  const auto [plainCsv, plainOut] = withoutPages();
  std::unique_ptr<Run> r = start(path("lab"), &pages);
  save(*r, csv());
  const std::string onePage = readBytes(pdf());
  // The disk fills up for every file but the summary and the report.
  appendSeam().write = [](int fd, const void* data, std::size_t size) -> ssize_t {
    char name[4096];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
    const std::string file(name, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!file.ends_with("/S.CSV") && !file.ends_with("/S.OUT")) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  };
  save(*r, csv(), true);
  appendSeam().write = nullptr;
  ASSERT_EQ(r->dialogs.messages().size(), 1u);
  EXPECT_EQ(r->dialogs.messages()[0],
            "无法写入成果图文件 " + pdf() +
                "：写入失败：磁盘空间不足；原有文件未改动。\n"
                "本样品已存入汇总文件和计算书；成果图文件中原有的各页未改动。");
  EXPECT_EQ(readBytes(pdf()), onePage);
  EXPECT_EQ(readBytes(csv()), plainCsv);
  EXPECT_EQ(readBytes(path("lab/S.OUT")), plainOut);
  EXPECT_FALSE(r->window->form().at(soil::ctl::Framcheckresult).visible) << "the sample was stored";
  for (const auto& e : fs::directory_iterator(path("lab")))
    EXPECT_FALSE(e.path().string().ends_with(".part")) << e.path();
}

TEST_F(SoilPages, FolderOrOtherFileInThePagesPlace) {
  const auto [plainCsv, plainOut] = withoutPages();
  const struct {
    const char* name;
    bool folder;
    const char* cause;
  } cases[] = {
      {"folder", true, "无法打开文件：这是一个文件夹"},
      {"other", false, "这个文件不是本程序能续写的PDF文件，未作改动"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lab = path(c.name);
    fs::create_directories(lab);
    if (c.folder)
      fs::create_directory(lab + "/S.PDF");
    else
      writeBytes(lab + "/S.PDF", "notes\r\n");
    std::unique_ptr<Run> r = start(lab, &pages);
    save(*r, lab + "/S.CSV", true);
    save(*r, lab + "/S.CSV", true);
    ASSERT_EQ(r->dialogs.messages().size(), 2u);
    EXPECT_EQ(r->dialogs.messages()[1], "无法写入成果图文件 " + lab + "/S.PDF：" + c.cause +
                                            "。\n本样品已存入汇总文件和计算书；成果图文件中原有的"
                                            "各页未改动。");
    EXPECT_EQ(readBytes(lab + "/S.CSV"), plainCsv);
    EXPECT_EQ(readBytes(lab + "/S.OUT"), plainOut);
    if (c.folder)
      EXPECT_TRUE(fs::is_directory(lab + "/S.PDF"));
    else
      EXPECT_EQ(readBytes(lab + "/S.PDF"), "notes\r\n");
  }
}

}  // namespace
}  // namespace kv::qtui
