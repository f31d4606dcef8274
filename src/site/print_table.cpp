#include "site/print_table.h"

#include <algorithm>
#include <cmath>

namespace kv::site {

namespace {

constexpr double kTablePoints = 9, kTitlePoints = 16, kHeadingPoints = 9;
constexpr double kPad = 1.5;        // mm between a cell's rule and its text
constexpr double kRowFactor = 1.6;  // a row's height in text lines

void textAt(Canvas& c, double x, double y, const std::string& text) {
  if (!text.empty()) c.printAt(x, y, Value(text));
}

// The widest text of each column, header included, in the current font.
std::vector<double> naturalWidths(Canvas& c, const Table& t) {
  std::vector<double> w(t.header.size(), 0.0);
  auto widen = [&](std::size_t j, const std::string& text) {
    if (j >= w.size()) w.resize(j + 1, 0.0);
    w[j] = std::max(w[j], c.textWidth(text) + 2 * kPad);
  };
  for (std::size_t j = 0; j < t.header.size(); ++j) widen(j, t.header[j]);
  for (const auto& row : t.rows)
    for (std::size_t j = 0; j < row.size(); ++j) widen(j, row[j].text);
  return w;
}

double sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// A text made to fit `width` at the current font by a smaller size: the
// size it needs, at most `points`.
double fittingPoints(Canvas& c, const std::string& text, double width, double points) {
  c.setFontSize(points);
  for (int i = 0; i < 8; ++i) {
    const double w = c.textWidth(text);
    if (w <= width || w <= 0) break;
    points *= width / w * 0.98;
    c.setFontSize(points);
  }
  return points;
}

// The files as lines of the heading: names joined with "、", a line broken
// between two names, at most three lines, the last ending in the count of
// all when not every name fits.
std::vector<std::string> fileLines(Canvas& c, const std::vector<std::string>& files, double width) {
  constexpr std::size_t kLines = 3;
  std::vector<std::string> lines;
  std::vector<std::string> pieces;  // of the line being filled
  auto joined = [&] {
    std::string line = lines.empty() ? "文件：" : "　　　";
    for (std::size_t i = 0; i < pieces.size(); ++i) line += (i ? "、" : "") + pieces[i];
    return line;
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    pieces.push_back(files[i]);
    if (pieces.size() == 1 || c.textWidth(joined()) <= width) continue;
    pieces.pop_back();
    if (lines.size() + 1 == kLines) {
      const std::string more = "等共" + std::to_string(files.size()) + "个文件";
      while (pieces.size() > 1 && c.textWidth(joined() + more) > width) pieces.pop_back();
      lines.push_back(joined() + more);
      return lines;
    }
    lines.push_back(joined());
    pieces = {files[i]};
  }
  lines.push_back(joined());
  return lines;
}

}  // namespace

int printTable(Canvas& c, const Table& table, const PrintHeading& heading, const PrintArea& area) {
  c.setPaper(Paper::A4, Orientation::Landscape);
  c.setUnit(Unit::Millimetres);
  c.setFontName("宋体");
  c.setFontTransparent(true);
  c.setDrawWidth(3);
  const double width = area.right - area.left;

  // The table's font: as large as lets its widest row span the page.
  double points = kTablePoints;
  std::vector<double> cols;
  for (int i = 0; i < 10; ++i) {
    c.setFontSize(points);
    cols = naturalWidths(c, table);
    const double need = sum(cols);
    if (need <= width || need <= 0) break;
    points *= width / need * 0.98;
  }
  if (cols.empty()) cols.push_back(width);
  const double spare = (width - sum(cols)) / static_cast<double>(cols.size());
  for (double& w : cols) w += std::max(0.0, spare);
  c.setFontSize(points);
  const double lineH = c.textHeight(), rowH = lineH * kRowFactor;

  // The heading's lines, measured once for every page.
  c.setFontBold(true);
  const double titlePoints = fittingPoints(c, heading.title, width, kTitlePoints);
  const double titleH = c.textHeight();
  c.setFontBold(false);
  c.setFontSize(kHeadingPoints);
  const std::string date = heading.date.empty() ? "" : "打印日期：" + heading.date;
  const double dateW = c.textWidth(date);
  const std::vector<std::string> files =
      fileLines(c, heading.files, width - dateW - (date.empty() ? 0 : 5));
  const double headingH = c.textHeight();
  const double tableTop = area.top + titleH + 2 +
                          headingH * static_cast<double>(std::max<std::size_t>(1, files.size())) +
                          2;
  const double footerTop = area.bottom - headingH;

  const int headerRows = 1;
  const double bodyH = footerTop - 2 - tableTop - headerRows * rowH;
  const int perPage = std::max(1, static_cast<int>(std::floor(bodyH / rowH + 1e-9)));
  const int rows = static_cast<int>(table.rows.size());
  const int pages = std::max(1, (rows + perPage - 1) / perPage);

  auto rowTexts = [&](double top, const std::vector<std::string>& texts, const Cell* cells) {
    double x = area.left;
    const double y = top + (rowH - lineH) / 2;
    for (std::size_t j = 0; j < cols.size(); ++j) {
      const std::string& text = cells ? cells[j].text : texts[j];
      const double w = c.textWidth(text);
      // Numbers to the right of their cell, texts to the left, headers and
      // the dash of a value not given centred.
      double tx = x + kPad;
      if (!cells || text == "—")
        tx = x + (cols[j] - w) / 2;
      else if (cells[j].number)
        tx = x + cols[j] - kPad - w;
      textAt(c, tx, y, text);
      if (cells && cells[j].struck && !text.empty())
        c.line(tx, y + lineH / 2, tx + w, y + lineH / 2);
      x += cols[j];
    }
  };

  for (int page = 0; page < pages; ++page) {
    c.setFontBold(true);
    c.setFontSize(titlePoints);
    textAt(c, area.left + (width - c.textWidth(heading.title)) / 2, area.top, heading.title);
    c.setFontBold(false);
    c.setFontSize(kHeadingPoints);
    double y = area.top + titleH + 2;
    for (const std::string& line : files) {
      textAt(c, area.left, y, line);
      y += headingH;
    }
    textAt(c, area.right - dateW, area.top + titleH + 2, date);
    const std::string foot =
        "第" + std::to_string(page + 1) + "页，共" + std::to_string(pages) + "页";
    textAt(c, area.left + (width - c.textWidth(foot)) / 2, footerTop, foot);

    c.setFontSize(points);
    const int first = page * perPage, last = std::min(rows, first + perPage);
    const double bottom = tableTop + (headerRows + last - first) * rowH;
    c.box(area.left, tableTop, area.right, bottom);
    double x = area.left;
    for (std::size_t j = 0; j + 1 < cols.size(); ++j) {
      x += cols[j];
      c.line(x, tableTop, x, bottom);
    }
    for (int r = 1; r < headerRows + last - first; ++r)
      c.line(area.left, tableTop + r * rowH, area.right, tableTop + r * rowH);
    std::vector<std::string> header = table.header;
    header.resize(cols.size());
    rowTexts(tableTop, header, nullptr);
    for (int r = first; r < last; ++r) {
      std::vector<Cell> cells = table.rows[static_cast<std::size_t>(r)];
      cells.resize(cols.size());
      rowTexts(tableTop + (headerRows + r - first) * rowH, {}, cells.data());
    }
    c.endPage();
  }
  return pages;
}

}  // namespace kv::site
