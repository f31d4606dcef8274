// The drawing surface: the CPT window's client area, the soil window's
// background and the printer page. Coordinates are in the surface's unit
// (millimetres or twips), x to the right, y down from the top-left corner.
#pragma once

#include <string>
#include <vector>

#include "form/unit.h"
#include "textio/textfile.h"  // PrintItem
#include "textio/value.h"

namespace kv {

enum class Paper { A4, A3 };
enum class Orientation { Portrait, Landscape };

// A printer that cannot be reached or refuses the job.
class CanvasError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Clears what was drawn; the current position goes to (0, 0).
  virtual void cls() = 0;
  void setUnit(Unit u) { unit_ = u; }
  Unit unit() const { return unit_; }

  double currentX = 0, currentY = 0;

  // Font: face ("" = the surface's own), size in points, bold.
  virtual void setFontName(const std::string& face) { fontName_ = face; }
  virtual void setFontSize(double points) { fontSize_ = points; }
  virtual void setFontBold(bool b) { fontBold_ = b; }
  const std::string& fontName() const { return fontName_; }
  double fontSize() const { return fontSize_; }
  bool fontBold() const { return fontBold_; }

  // Pen width in device pixels (window pixels or printer pixels).
  virtual void setDrawWidth(int pixels) { drawWidth_ = pixels; }
  int drawWidth() const { return drawWidth_; }

  // Lines and boxes drawn dashed instead of solid (marks that are no part of
  // the drawing proper, such as suggestions).
  void setDashed(bool d) { dashed_ = d; }
  bool dashed() const { return dashed_; }

  // Transparent text is the only mode the system uses; kept for the record.
  virtual void setFontTransparent(bool t) { transparent_ = t; }
  bool fontTransparent() const { return transparent_; }

  virtual void line(double x1, double y1, double x2, double y2) = 0;
  // A rectangle outline with corners (x1, y1) and (x2, y2).
  virtual void box(double x1, double y1, double x2, double y2) = 0;

  // Text metrics in the surface's unit, in the font actually used.
  virtual double textWidth(const std::string& utf8) = 0;
  virtual double textHeight() = 0;        // one text line of the current font
  virtual double averageCharWidth() = 0;  // print zones are 14 of these

  // Print-style items at the current position (';' ',' end of list): numbers
  // in the printed number form; ',' moves to the next zone; the end of the
  // list moves to the left edge, one text line down. Gives how far right the
  // items reached.
  double print(const std::vector<PrintItem>& items);
  // One text followed by the end of the list, at (x, y).
  void printAt(double x, double y, const Value& v);

  // Printer only (no effect on a screen): paper for the next page, end the
  // current page, end the document (sends the job).
  virtual void setPaper(Paper, Orientation) {}
  virtual void endPage() {}
  virtual void endDoc() {}
  // Sends what was printed since the last commit (a printer's jobs, a PDF
  // file written whole); on failure throws CanvasError and drops that drawing,
  // so the surface stands as the last commit left it.
  virtual void commit() {}
  // Drops what was drawn since the last commit.
  virtual void discard() {}
  // Between the two, drawing makes a preview of what a print would send:
  // nothing is sent and the printer's pages stay as they were.
  virtual void beginPreview() {}
  virtual void endPreview() {}

  // A text shown while the pointer rests on the rectangle (x1, y1)-(x2, y2);
  // cleared with the drawing. Only a screen shows it.
  virtual void toolTip(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                       const std::string& /*utf8*/) {}

 protected:
  // Draws text with its top-left corner at (x, y); no position change.
  virtual void drawText(double x, double y, const std::string& utf8) = 0;

  std::string fontName_;
  double fontSize_ = 8.25;
  bool fontBold_ = false;
  int drawWidth_ = 1;
  bool dashed_ = false;
  bool transparent_ = true;
  Unit unit_ = Unit::Millimetres;
};

// A canvas that passes its drawing on to another, to keep, shift or cut it
// on the way: fonts, pens, metrics and tool tips go straight through, and a
// subclass overrides what it changes.
class PassOnCanvas : public Canvas {
 public:
  // Starts with the unit, font and pen of `out`.
  explicit PassOnCanvas(Canvas& out);

  void cls() override { out_.cls(); }
  void setFontName(const std::string& face) override;
  void setFontSize(double points) override;
  void setFontBold(bool b) override;
  void setDrawWidth(int pixels) override;
  void line(double x1, double y1, double x2, double y2) override;
  void box(double x1, double y1, double x2, double y2) override;
  double textWidth(const std::string& utf8) override { return out_.textWidth(utf8); }
  double textHeight() override { return out_.textHeight(); }
  double averageCharWidth() override { return out_.averageCharWidth(); }
  void toolTip(double x1, double y1, double x2, double y2, const std::string& utf8) override {
    out_.toolTip(x1, y1, x2, y2, utf8);
  }

 protected:
  void drawText(double x, double y, const std::string& utf8) override;
  Canvas& out_;
};

}  // namespace kv
