#include "cpt/hole_file.h"

#include "cpt/layering.h"

namespace kv::cpt {

std::string readFaultText(const std::string& file, int line, const std::string& cause) {
  std::string text = "读文件出错：" + file;
  if (line > 0) text += "，第" + std::to_string(line) + "行";
  return text + "\r\r" + cause;
}

bool isResultFileName(const std::string& path) {
  // The last three characters of a UTF-8 text.
  std::size_t pos = path.size();
  for (int n = 3; n > 0 && pos > 0;) {
    --pos;
    if ((static_cast<unsigned char>(path[pos]) & 0xC0) != 0x80) --n;
  }
  return UCase(Trim(path.substr(pos))) == "RLT";
}

std::string commandStoppedText(const std::exception& e) {
  if (dynamic_cast<const TypeMismatch*>(&e))
    return std::string("数据不是数字，命令已停止：") + e.what();
  return std::string("数据超出范围，命令已停止：") + e.what();
}

const HoleMessage* HoleStep::fault() const {
  if (messages.empty() || messages.back().kind != HoleMessage::Kind::ReadFault) return nullptr;
  return &messages.back();
}

namespace {

// What the window's box gives back of a number of the header once shown:
// the number of its text, or the number read where that text is the one the
// empty hole's box already showed (`cleared`), which runs no handler. A
// number its text reads back as is left as it is, without forming the text.
void asShown(Value& field, const Value& cleared) {
  if (field.kind() == Value::Kind::Double && generalFormReadsBack(field.num())) return;
  const std::string text = signedForm(field);
  if (text != signedForm(cleared)) field = Value(Val(text));
}

bool inResultMode(const CptState& s) {
  const Value& mode = s.ResultMode;
  return mode.isText() ? mode.text() == "Y" : mode.str() == "Y";
}

}  // namespace

HoleFile::HoleFile(const std::string& path) : in_(path) {}

HoleFile::HoleFile(const std::string& path, const Place& from) : in_(path, from) {}

void HoleFile::readHeading(CptState& s) {
  in_.readHeading(s);
  // The names go through their boxes as texts.
  s.CompiledBy = Value(s.CompiledBy.str());
  s.CheckedBy = Value(s.CheckedBy.str());
}

HoleMessage HoleFile::message(HoleMessage::Kind kind, const CptState& s, std::string text,
                              std::string title) const {
  return HoleMessage{kind, std::move(text), std::move(title), path(), in_.line(), s.HoleNo.str(),
                     {}};
}

HoleStep HoleFile::next(CptState& s) {
  HoleStep step;
  layering_ = Layering::Unread;
  if (atEnd()) return step;
  step.read = true;
  // The readings are set whole by readReadings; emptied here only when the
  // hole ends before them. A hole passed keeps the corrections, layers and
  // readings of the hole before: nothing shows them.
  clearHeader(s);
  bool passed = false, emptied = false;
  auto empty = [&] {
    clearCorrectionsAndLayers(s);
    emptied = true;
  };
  try {
    try {
      std::optional<std::string> warning;
      // The boxes show what was read, also of a header that failed.
      auto asRead = [&] {
        asShown(s.HoleDepth, Value(0));
        asShown(s.ProbeFactor, Value(1));
        head_ = {s.HoleDepth, s.ProbeFactor};
      };
      try {
        warning = readHead(in_, s);
      } catch (...) {
        asRead();
        throw;
      }
      asRead();
      if (warning) step.messages.push_back(message(HoleMessage::Kind::Warning, s, *warning));
      // The hole number comes first: a hole passed is known before its readings.
      passed = wanted_ && !wanted_(s) && in_.skipReadings(s, inResultMode(s) ? 1 : 0);
      if (!passed) {
        empty();
        if (const auto w = readCorrections(in_, s))
          step.messages.push_back(message(HoleMessage::Kind::Warning, s, *w));
      }
    } catch (...) {
      if (!emptied) empty();
      clearReadings(s);
      throw;
    }
    if (!passed) readReadings(in_, s);
    if (inResultMode(s)) readLayering(s, step, !passed);
  } catch (const ReadError& e) {
    readFault(s, e, step);
  }
  return step;
}

HoleStep HoleFile::takeLayering(CptState& s) {
  HoleStep step;
  step.read = true;
  try {
    readLayering(s, step);
  } catch (const ReadError& e) {
    readFault(s, e, step);
  }
  return step;
}

void HoleFile::readFault(const CptState& s, const ReadError& e, HoleStep& step) const {
  HoleMessage m =
      message(HoleMessage::Kind::ReadFault, s, readFaultText(e.file(), e.line(), e.cause()));
  m.file = e.file();
  m.line = e.line();
  m.cause = e.cause();
  step.messages.push_back(std::move(m));
}

void HoleFile::readLayering(CptState& s, HoleStep& step, bool means) {
  s.LineBuffer.setText(in_.readLineView());
  const LayeringCheck c = setLayering(s, s.LineBuffer.text());
  if (c.extraOutOfOrder)
    step.messages.push_back(message(HoleMessage::Kind::LayeringOrder, s,
                                    kLayerOrderFault + std::string(kAskAgain), "分层深度输入错误"));
  if (!c.accepted) {
    // Reading another line would take the next hole's header for this
    // hole's layering: the hole is left without layers instead.
    clearLayering(s);
    layering_ = Layering::Rejected;
    step.messages.push_back(message(HoleMessage::Kind::LayeringRefused, s,
                                    c.fault + "\r\r" + path() + " 第" + std::to_string(line()) +
                                        "行：钻孔" + s.HoleNo.str() +
                                        "的分层数据不成立，本孔不分层，下一孔照常读取。",
                                    c.title));
    return;
  }
  layering_ = Layering::Accepted;
  if (means) layerMeans(s);
}

}  // namespace kv::cpt
