/*
 * Lays tables out as sheets through libxlsxwriter in a scratch file beside the target, reads the
 * finished bytes back and passes them to replaceFile. Assembly owns the workbook: tables are added
 * first, then close() writes it once, and nothing can be added afterwards. Faults of the library
 * and of reading back leave as a WriteError that names the target and not the scratch file.
 */
#include "site/workbook.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <utility>

#include "textio/errors.h"
#include "textio/files.h"

namespace kv::site {

namespace {

// The width a text takes in a cell, in the widths of a digit: a Chinese
// character or a circled number takes two.
double textWidth(const std::string& utf8) {
  double width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = lead;
    // A sequence cut off by the end of the text is not decoded: its lead byte counts as one width
    // and the loop ends, without reading past the string.
    if (length > 1 && i + length <= utf8.size()) {
      // The mask keeps the payload bits of the lead byte, four for a three-byte character: E7 94
      // B2 gives 7, then 0x14 and 0x32, together U+7532.
      point = lead & (0xFF >> (length + 1));
      for (std::size_t k = 1; k < length; ++k)
        point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    // U+2460 is the first circled number; Greek letters such as φ and σ lie below it and take one.
    width += point >= 0x2460 ? 2 : 1;
    i += length;
  }
  return width;
}

// "0", "0.0", "0.00", ...: the decimals the table shows.
std::string numberFormat(int decimals) {
  return decimals <= 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0');
}

// `err` is the errno seen with the fault, 0 when there is none to tell; EIO then stands in, so
// that the message still ends with a system text.
std::string libraryFault(lxw_error error, int err) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "内存不足";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
      return "不能写入临时文件：" + systemErrorText(err != 0 ? err : EIO);
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
      return "压缩写入工作簿时出错：" + systemErrorText(err != 0 ? err : EIO);
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
      return "单元格的文字超过 32767 个字符";
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
      return "表格超出工作表的行数或列数上限";
    default:
      return std::string("工作簿库出错（") + lxw_strerror(error) + "）";
  }
}

// One workbook being assembled in its temporary file; closed (and so
// written) once, freed on every way out.
class Assembly {
 public:
  Assembly(const std::string& file, const std::string& target) : target_(target) {
    lxw_workbook_options options{};
    book_ = workbook_new_opt(file.c_str(), &options);
    if (!book_) fail("内存不足");
    header_ = workbook_add_format(book_);
    format_set_bold(header_);
    format_set_align(header_, LXW_ALIGN_CENTER);
    format_set_align(header_, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bottom(header_, LXW_BORDER_THIN);
  }
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;
  // Reached with an open book only when close() was not called, as after a throw from add().
  // Closing is how the library frees a workbook, so this also writes the scratch file, and its
  // result is ignored.
  ~Assembly() {
    if (book_) workbook_close(book_);
  }

  void add(const Table& table) {
    if (workbook_validate_sheet_name(book_, table.name.c_str()) != LXW_NO_ERROR)
      fail("工作表名称“" + table.name + "”不能用作Excel工作表名");
    lxw_worksheet* sheet = workbook_add_worksheet(book_, table.name.c_str());
    if (!sheet) fail("内存不足");
    std::vector<double> widths;
    auto widen = [&](std::size_t column, const std::string& text) {
      // Grows with the widest row met, so rows longer than the header get a column width too.
      if (widths.size() <= column) widths.resize(column + 1, 0);
      widths[column] = std::max(widths[column], textWidth(text));
    };
    const auto headerRows = static_cast<std::size_t>(std::max(table.headerRows, 1));
    for (std::size_t c = 0; c < table.header.size(); ++c) {
      check(worksheet_write_string(sheet, 0, col(c), table.header[c].c_str(), header_), table);
      widen(c, table.header[c]);
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      // The header's first line is table.header, further ones are the first entries of rows: with
      // headerRows = 2 only r = 0 is a header row.
      const bool isHeader = r + 1 < headerRows;
      const auto row = static_cast<lxw_row_t>(r + 1);
      // Catches a row number that the library's narrower type cannot hold, before it wraps round
      // to an earlier row.
      if (row != r + 1) fail("表格超出工作表的行数或列数上限");
      for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
        const Cell& cell = table.rows[r][c];
        if (isHeader) {
          check(worksheet_write_string(sheet, row, col(c), cell.text.c_str(), header_), table);
        } else if (cell.number) {
          check(worksheet_write_number(sheet, row, col(c), *cell.number,
                                       format(cell.decimals, cell.struck)),
                table);
        } else if (!cell.text.empty()) {
          // A text has no number format: plain ones take the library's default through nullptr,
          // struck ones share the format kept under -1.
          check(worksheet_write_string(sheet, row, col(c), cell.text.c_str(),
                                       cell.struck ? format(-1, true) : nullptr),
                table);
        }
        if (!cell.tip.empty() && !isHeader)
          check(worksheet_write_comment(sheet, row, col(c), cell.tip.c_str()), table);
        widen(c, cell.text);
      }
    }
    worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(headerRows), 0);
    // Wide enough for the longest entry, without one long text taking the screen.
    for (std::size_t c = 0; c < widths.size(); ++c)
      check(worksheet_set_column(sheet, col(c), col(c), std::clamp(widths[c] + 2, 6.0, 48.0),
                                 nullptr),
            table);
  }

  // Writes the file: the library's one pass over everything added.
  void close() {
    // Cleared so that an errno left by earlier work is not blamed on the library, and copied right
    // after the call before anything else can change it.
    errno = 0;
    const lxw_error error = workbook_close(book_);
    const int err = errno;
    // Set before the error is looked at: the library has freed the book even on failure, and the
    // destructor must not close it again.
    book_ = nullptr;
    if (error != LXW_NO_ERROR) fail(libraryFault(error, err));
  }

 private:
  lxw_col_t col(std::size_t c) {
    const auto column = static_cast<lxw_col_t>(c);
    // The first test finds an index the cast has cut short, the second one beyond the sheet's last
    // column, 16383.
    if (column != c || c >= LXW_COL_MAX) fail("表格超出工作表的行数或列数上限");
    return column;
  }
  // The format of a number shown with `decimals` (-1: a text), struck out or
  // not; one per kind, shared by every sheet.
  lxw_format* format(int decimals, bool struck) {
    // The first request for a kind inserts a null pointer, and the reference lets it be filled in
    // place. The workbook owns the formats, so these pointers end with it.
    lxw_format*& f = formats_[{decimals, struck}];
    if (!f) {
      f = workbook_add_format(book_);
      if (decimals >= 0) format_set_num_format(f, numberFormat(decimals).c_str());
      if (struck) format_set_font_strikeout(f);
    }
    return f;
  }
  void check(lxw_error error, const Table& table) {
    if (error != LXW_NO_ERROR) fail("工作表“" + table.name + "”：" + libraryFault(error, 0));
  }
  [[noreturn]] void fail(const std::string& cause) {
    throw WriteError(target_, "不能生成Excel工作簿：" + cause);
  }

  std::string target_;
  lxw_workbook* book_ = nullptr;
  lxw_format* header_ = nullptr;
  std::map<std::pair<int, bool>, lxw_format*> formats_;
};

}  // namespace

std::string workbookBytes(const std::vector<Table>& tables, const std::string& path) {
  // The library writes only to a named file: a name of our own beside the
  // target, taken away again whatever happens.
  const std::filesystem::path target = std::filesystem::absolute(path);
  // The six X are overwritten in place by mkstemp, so scratch holds the real name from then on.
  std::string scratch =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) {
    const int err = errno;
    throw WriteError(path, "无法在文件所在的文件夹中写入：" + systemErrorText(err), err);
  }
  ::close(fd);
  // Declared before the book and so destroyed after it: a book closed by its destructor writes to
  // the file first, then the file is removed.
  struct Remove {
    const std::string& name;
    ~Remove() { ::unlink(name.c_str()); }
  } remove{scratch};
  Assembly book(scratch, path);
  for (const Table& table : tables) book.add(table);
  book.close();
  // The file is complete only after close(). The bytes are in memory before the scratch file is
  // removed.
  try {
    return readWholeFile(scratch);
  } catch (const ReadError& e) {
    throw WriteError(path, "不能生成Excel工作簿：" + e.cause());
  }
}

// The bytes are made before replaceFile is entered, so a workbook that cannot be built never
// touches the target.
void writeWorkbook(const std::string& path, const std::vector<Table>& tables) {
  replaceFile(path, workbookBytes(tables, path));
}

}  // namespace kv::site
