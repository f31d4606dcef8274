// The CPT profile along the route (静力触探剖面图): every hole at its
// chainage and collar elevation, its Ps curve beside it, the boundaries of
// the coded site layers joined from hole to hole, with the axes, scale bars,
// notes and title block of the office's drawings. One drawing on the Canvas
// for the screen, the preview, the printer and the PDF or SVG file.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "form/canvas.h"
#include "site/chainage.h"
#include "site/holes.h"

namespace kv::site {

// Each hole's Ps every 0.1 m from 0.1 m down, in MPa, in site order.
using PsCurves = std::vector<std::vector<double>>;

enum class ProfilePaper { A3, A4, Long };

// The built-in fills of a site layer, by number as the codes file keeps
// them: 0 none, 1 斜线, 2 反斜线, 3 交叉线, 4 横线, 5 点, 6 短划.
const std::vector<std::string>& hatchNames();

// The hatch of each site-layer code; a code not in it is not filled.
using CodeFills = std::map<std::string, int>;

struct ProfileOptions {
  ProfilePaper paper = ProfilePaper::A3;
  std::optional<int> hscale, vscale;  // 1:N; nothing: the office scale that fits the paper
  std::optional<double> psMax;        // MPa at the curve's full width; nothing: from the holes
  std::vector<std::size_t> holes;     // the site's holes to draw; empty: all of them
  std::string date;                   // for the title block, "2027-01-01"
  CodeFills fills;                    // none: no fill and no legend
};

// The office scales 1:N, smallest first (…50, 100, 200, 500, 1000, 2000, 5000…),
// up to 1:kLargestOfficeScale. The smallest of them that is at least n, or
// the largest when n is beyond it.
inline constexpr int kLargestOfficeScale = 100000;
int officeScale(double n);

// Where everything of the drawing goes, in paper millimetres.
struct ProfileSheet {
  double width = 0, height = 0;  // the paper (landscape)
  ProfilePaper paper = ProfilePaper::A3;
  int hscale = 0, vscale = 0;                                       // 1:N
  double psMax = 0;                                                 // MPa at the curve's full width
  double curveWidth = 0;                                            // of each hole's Ps curve
  double topElevation = 0, bottomElevation = 0, elevationStep = 0;  // the elevation axis
  double plotTop = 0, plotBottom = 0;  // y of topElevation and bottomElevation
  double leftAxis = 0, rightAxis = 0;  // x of the two elevation axes
  double firstChainage = 0, firstX = 0;
  Placement placement;    // the stations drawn, in order along the route
  std::vector<double> x;  // each station's column, paper x
  std::vector<std::string> notes;
  CodeFills fills;
  std::vector<std::string> legend;  // the codes drawn, when one of them is filled
  double yOf(double elevation) const;
  double xOf(double chainage) const;  // where the horizontal scale puts a chainage
};

// Lays out the chosen holes on the paper. With no hole to draw the sheet has
// no stations (drawProfile then writes the message in its place).
ProfileSheet layoutProfile(const Site& site, const ProfileOptions& options);

// The message a profile without holes shows.
inline constexpr const char* kNoHoles = "没有可绘制的钻孔";

// Pens in the canvas's device pixels: a printer's (600 dpi, where 6 is a
// quarter millimetre) or a screen's.
struct ProfilePens {
  int thin = 2, medium = 4, thick = 6;
};
inline constexpr ProfilePens kScreenPens{1, 1, 2};

// Draws the whole profile on the canvas, on the paper of the sheet (the
// caller sets a printer's page size).
void drawProfile(const Site& site, const PsCurves& curves, const ProfileSheet& sheet,
                 const std::string& date, Canvas& canvas, const ProfilePens& pens = {});

// A long sheet cut into A3 landscape pages for a printer: the number of
// pages, and one page drawn (page 0 first) with the part of the drawing it
// holds.
int printerPages(const ProfileSheet& sheet);
void drawProfilePage(const Site& site, const PsCurves& curves, const ProfileSheet& sheet,
                     const std::string& date, Canvas& canvas, int page,
                     const ProfilePens& pens = {});

}  // namespace kv::site

namespace kv::site {

// What a profile is drawn from: the site with its codes, the holes' curves,
// and what the reading had to tell (warnings, codes that no longer match).
struct ProfileSource {
  Site site;
  PsCurves curves;
  std::vector<std::string> warnings;
  CodeFills fills;  // from the codes file
};

// Reads the result files, their codes (codesFile, or each file's own codes
// file beside it when empty; a missing one leaves the layers uncoded), the
// fills of that codes file (the first file's) and their curves. Throws SiteError for a file that
// cannot be read.
ProfileSource loadProfile(const std::vector<std::string>& resultFiles,
                          const std::string& programDir, const std::string& codesFile);

}  // namespace kv::site
