#include "cpt/hole_reader.h"

#include <algorithm>

#include "cpt/split.h"

namespace kv::cpt {

HoleReader::HoleReader(const std::string& path) : in_(path) {}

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

void clearHole(CptState& s) {
  const Value none{std::string()};
  s.HoleDate = s.HoleElevation = s.HoleNo = s.HoleLocation = s.LineBuffer = none;
  s.HoleDepth = Value(0);
  s.ProbeFactor = Value(1);
  s.MeterCount = Value(0);
  s.LayerCount = Value(0);
  s.LayerDepth[0] = Value(0);
  for (int k = 1; k <= kMaxCorrections; ++k) s.ReadingCorrection[k].setNumber(0);
  for (int k = 1; k <= kMaxLayers; ++k) {
    s.LayerDepth[k].setNumber(0);
    s.LayerPs[k].setNumber(0);
  }
  for (int k = 1; k <= kMaxTenths; ++k) s.PsSeries[k].setNumber(0);
  for (auto& row : s.Reading)
    for (Value& v : row) v.setNumber(0);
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
      s.HoleDepth = Value(depth);
    } else if (count == 6) {
      s.ProbeFactor = Value(Val(TrimView(field)));
    } else if (count == 7) {
      s.ResultMode = Value(UCase(Trim(field)));
    }
  }
  if (count < 6) return "孔位描述不准确，退出  ．．．in unit------head";
  return std::nullopt;
}

std::optional<std::string> readCorrections(HoleReader& in, CptState& s) {
  s.MeterCount = Value(Int(s.HoleDepth.num() + 1));
  auto tooMany = [&] { return ReadError(in.path(), in.line(), "修正值超过20个，本孔读数未读入"); };
  int k = 0;
  double values[kMaxCorrections + 1];
  TextReader::NumberLine plain;
  if (in.readNumberLine(values, &plain)) {
    for (; k < std::min(static_cast<int>(plain.count), kMaxCorrections); ++k)
      s.ReadingCorrection[k + 1].setNumber(values[k]);
    if (plain.count > kMaxCorrections) throw tooMany();
  } else {
    FieldSplitter fields(in.readLineView());
    while (!fields.empty()) {
      if (++k > kMaxCorrections) throw tooMany();
      s.ReadingCorrection[k].setNumber(fields.nextNumber());
    }
  }
  if (k < s.MeterCount.num()) return "数据不够....in unit---ci";
  return std::nullopt;
}

bool HoleReader::readNumberLine(std::span<double> out, TextReader::NumberLine* line) {
  const int at = in_.line();
  if (!in_.readNumberLine(out, line)) return false;
  line_ = at;
  return true;
}

void readReadings(HoleReader& in, CptState& s) {
  if (s.ProbeFactor.num() == 0) s.ProbeFactor = Value(1);
  const double depth = s.HoleDepth.num();
  const double factor = s.ProbeFactor.num();
  const double meters = s.MeterCount.num();
  for (int i = 0; i <= meters; ++i) {
    if (i >= depth) break;
    if (i > kMaxMetres) throw ReadError(in.path(), in.line(), "钻孔深度超过14.0米");
    const float step = static_cast<float>(s.ReadingCorrection[i + 1].num() / 10);
    auto store = [&](int j, double value) {
      const double reading = factor * value;
      s.Reading[i][j].setNumber(reading);
      const float js = static_cast<float>(j) * step;
      s.PsSeries[10 * i + j].setNumber(Int(reading - static_cast<double>(js) + 0.5));
    };
    // LineBuffer holds the whole line only where it can be seen: when the
    // line is refused; otherwise what is left of it after the readings.
    auto refuse = [&](std::string_view line) {
      s.LineBuffer.setText(line);
      throw ReadError(in.path(), in.line(), "第" + std::to_string(i) + "米的读数超过10个");
    };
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
    TextReader::NumberLine plain;
    if (in.readNumberLine(std::span(values, static_cast<std::size_t>(taken)), &plain)) {
      const int count = static_cast<int>(plain.count);
      for (int j = 1; j <= std::min(count, kMaxReadings); ++j) store(j, values[j - 1]);
      if (count > kMaxReadings) refuse(plain.whole);
      s.LineBuffer.setText(plain.rest);
      continue;
    }
    const std::string_view line = in.readLineView();
    FieldSplitter fields(line);
    for (int j = 1; j <= taken && !fields.empty(); ++j) {
      if (j > kMaxReadings) refuse(line);
      store(j, fields.nextNumber());
    }
    s.LineBuffer.setText(fields.rest());
  }
}

}  // namespace kv::cpt
