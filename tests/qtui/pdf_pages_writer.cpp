// Saves results pages as one soil window does, for the tests that run
// several at once: `pdf_pages_writer <S.PDF> <S.CSV> <label> <count>` adds
// <count> pages to the PDF file, each with the text "<label>-<k>", and after
// each page a row "<label>-<k>" to the summary. Exit code 0 when every page
// and row was written, otherwise 1 with the message on the error output.
#include <QApplication>
#include <chrono>
#include <iostream>
#include <string>

#include "qtui/fonts.h"
#include "qtui/pdf_pages.h"
#include "textio/append_seam.h"
#include "textio/textfile.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: pdf_pages_writer <pdf> <csv> <label> <count>\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kv::qtui::installFontSubstitutions();
  // A loaded test machine may keep the others' saves longer than a user
  // would wait; what is tested is that none is lost.
  kv::appendSeam().lockWait = std::chrono::seconds(60);
  const std::string pdf = argv[1], csv = argv[2], label = argv[3];
  const int count = std::stoi(argv[4]);
  kv::qtui::PdfPageFile pages;
  try {
    for (int k = 1; k <= count; ++k) {
      const std::string text = label + "-" + std::to_string(k);
      pages.appendPage(pdf, [&](kv::Canvas& c) {
        c.setFontName("宋体");
        c.setFontSize(12);
        c.printAt(20, 20, kv::Value(text));
      });
      kv::appendToFile(csv, text + "\r\n");
    }
  } catch (const kv::WriteError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
