#include "cpt/hole_reader.h"

#include <algorithm>

#include "cpt/split.h"

namespace kv::cpt {

HoleReader::HoleReader(const std::string& path) : in_(path) {}

HoleReader::HoleReader(const std::string& path, const Place& from)
    : in_(path, from.byte, from.textLine), line_(from.holeLine) {
  if (!(in_.identity() == from.file))
    throw ReadError(path, from.textLine, "文件在读取中被替换，请重新打开");
}

void HoleReader::readHeading(CptState& s) {
  s.DataTitle = in_.readValue();
  s.CompiledBy = in_.readValue();
  s.CheckedBy = in_.readValue();
}

std::string HoleReader::readLine() {
  return std::string(readLineView());
}

std::string_view HoleReader::readLineView() {
  line_ = in_.line();
  return in_.readLineView();
}

namespace {

// Metre i's readings and their tenths from reading j on.
void clearRowFrom(CptState& s, int i, int j) {
  for (; j <= kMaxReadings; ++j) {
    s.Reading[i][j].setNumber(0);
    if (10 * i + j <= kMaxTenths) s.PsSeries[10 * i + j].setNumber(0);
  }
}

}  // namespace

void clearHeader(CptState& s) {
  const Value none{std::string()};
  s.HoleDate = s.HoleElevation = s.HoleNo = s.HoleLocation = s.LineBuffer = none;
  s.HoleDepth = Value(0);
  s.ProbeFactor = Value(1);
}

void clearCorrectionsAndLayers(CptState& s) {
  s.MeterCount = Value(0);
  s.LayerCount = Value(0);
  s.LayerDepth[0] = Value(0);
  for (int k = 1; k <= kMaxCorrections; ++k) s.ReadingCorrection[k].setNumber(0);
  for (int k = 1; k <= kMaxLayers; ++k) {
    s.LayerDepth[k].setNumber(0);
    s.LayerPs[k].setNumber(0);
  }
  // Reading 0 of each metre and tenth 0 are never read.
  s.PsSeries[0].setNumber(0);
  for (auto& row : s.Reading) row[0].setNumber(0);
}

void clearReadings(CptState& s) {
  for (int i = 0; i <= kMaxMetres; ++i) clearRowFrom(s, i, 1);
}

void clearHole(CptState& s) {
  clearHeader(s);
  clearCorrectionsAndLayers(s);
  clearReadings(s);
}

std::optional<std::string> readHead(HoleReader& in, CptState& s) {
  s.LineBuffer.setText(in.readLineView());
  const std::string& line = s.LineBuffer.text();
  FieldSplitter fields(line);
  // Fields 1 to 4 are texts.
  Value CptState::*const texts[] = {&CptState::HoleNo, &CptState::HoleLocation, &CptState::HoleDate,
                                    &CptState::HoleElevation};
  int count = 0;
  while (!fields.empty()) {
    const std::string_view field = fields.next();
    ++count;
    if (count <= 4) {
      (s.*texts[count - 1]).setText(TrimView(field));
    } else if (count == 5) {
      // Deeper holes do not fit the readings (PsSeries ends at 14.0 m).
      const double depth = Val(field);
      if (depth > kMaxTenths / 10.0)
        throw ReadError(in.path(), in.line(),
                        "钻孔深度" + clipForMessage(Trim(field)) + "米超过14.0米，本孔未读入");
      s.HoleDepth.setNumber(depth);
    } else if (count == 6) {
      s.ProbeFactor.setNumber(Val(TrimView(field)));
    } else if (count == 7) {
      s.ResultMode = Value(UCase(Trim(field)));
    }
  }
  if (count < 6) return "孔位描述不准确，退出  ．．．in unit------head";
  return std::nullopt;
}

std::optional<std::string> readCorrections(HoleReader& in, CptState& s) {
  s.MeterCount = Value(Int(s.HoleDepth.num() + 1));
  // One value more than the state holds means the line holds too many.
  double values[kMaxCorrections + 1];
  const int count = static_cast<int>(in.readNumbers(values).count);
  const int k = std::min(count, kMaxCorrections);
  for (int i = 1; i <= k; ++i) s.ReadingCorrection[i].setNumber(values[i - 1]);
  if (count > kMaxCorrections)
    throw ReadError(in.path(), in.line(), "修正值超过20个，本孔读数未读入");
  if (k < s.MeterCount.num()) return "数据不够....in unit---ci";
  return std::nullopt;
}

TextReader::NumberLine HoleReader::readNumbers(std::span<double> out) {
  TextReader::NumberLine got;
  const int at = in_.line();
  if (in_.readNumberLine(out, &got)) {
    line_ = at;
    return got;
  }
  got.whole = readLineView();
  FieldSplitter fields(got.whole);
  while (got.count < out.size() && !fields.empty()) out[got.count++] = fields.nextNumber();
  got.rest = fields.rest();
  return got;
}

bool HoleReader::skipReadings(CptState& s, int thenLines) {
  s.MeterCount.setNumber(Int(s.HoleDepth.num() + 1));
  // The corrections: one for every metre, at most as many as the state holds.
  TextReader::FieldLimits lines[kMaxMetres + 2];
  std::size_t n = 0;
  lines[n++] = {static_cast<std::size_t>(std::max(0.0, s.MeterCount.num())), kMaxCorrections};
  // A line of readings per metre as readReadings takes them, each with at
  // most as many as a line may hold.
  const double depth = s.HoleDepth.num(), meters = s.MeterCount.num();
  for (int i = 0; i <= meters && i < depth; ++i) {
    if (i > kMaxMetres) return false;
    lines[n++] = {0, kMaxReadings};
  }
  if (!in_.skipFieldLines(std::span(lines, n), thenLines)) return false;
  line_ = in_.line() - 1;
  return true;
}

void readReadings(HoleReader& in, CptState& s) {
  // The metres set so far; those after them are emptied however this ends.
  int rows = 0;
  struct ClearRest {
    CptState& s;
    const int& rows;
    ~ClearRest() {
      for (int i = rows; i <= kMaxMetres; ++i) clearRowFrom(s, i, 1);
    }
  } clearRest{s, rows};
  if (s.ProbeFactor.num() == 0) s.ProbeFactor = Value(1);
  const double depth = s.HoleDepth.num();
  const double factor = s.ProbeFactor.num();
  const double meters = s.MeterCount.num();
  for (int i = 0; i <= meters; ++i) {
    if (i >= depth) break;
    if (i > kMaxMetres) throw ReadError(in.path(), in.line(), "钻孔深度超过14.0米");
    const float step = static_cast<float>(s.ReadingCorrection[i + 1].num() / 10);
    // The readings taken are those whose depth lies within the hole. The depth
    // sum is formed wider than double: in plain double 2 + 0.1 x 3 equals
    // 2.3, and at depth 2.3 the fourth value of the line would be taken. Two
    // metres or more below the line's start, every reading of it lies within
    // the hole whatever the rounding.
    auto within = [&](int j) {
      return depth >= i + 2 || static_cast<long double>(0.1) * j + i <= depth;
    };
    int taken = 0;  // one more than a line may hold means it holds too many
    while (taken <= kMaxReadings && within(taken)) ++taken;

    double values[kMaxReadings + 1];
    const TextReader::NumberLine line =
        in.readNumbers(std::span(values, static_cast<std::size_t>(taken)));
    const int count = static_cast<int>(line.count);
    const int set = std::min(count, kMaxReadings);
    for (int j = 1; j <= set; ++j) {
      const double reading = factor * values[j - 1];
      s.Reading[i][j].setNumber(reading);
      const float js = static_cast<float>(j) * step;
      s.PsSeries[10 * i + j].setNumber(Int(reading - static_cast<double>(js) + 0.5));
    }
    clearRowFrom(s, i, set + 1);
    rows = i + 1;
    // LineBuffer holds the whole line only where it can be seen: when the
    // line is refused; otherwise what is left of it after the readings.
    if (count > kMaxReadings) {
      s.LineBuffer.setText(line.whole);
      throw ReadError(in.path(), in.line(), "第" + std::to_string(i) + "米的读数超过10个");
    }
    s.LineBuffer.setText(line.rest);
  }
}

}  // namespace kv::cpt
