#include "qtui/pdf_pages.h"

#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "qtui/printer_canvas.h"
#include "qtui/qt_text.h"
#include "textio/textfile.h"

namespace kv::qtui {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Reads the tokens of a cross-reference section and an object's first line.
struct Cursor {
  const QByteArray& b;
  qsizetype at;
  void skipSpace() {
    while (at < b.size() && isSpace(b[at])) ++at;
  }
  bool keyword(const char* k) {
    skipSpace();
    const QByteArray word(k);
    if (b.mid(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }
  std::optional<qint64> number() {
    skipSpace();
    const qsizetype start = at;
    while (at < b.size() && b[at] >= '0' && b[at] <= '9') ++at;
    if (at == start || at - start > 18) return std::nullopt;
    return b.mid(start, at - start).toLongLong();
  }
  char letter() {
    skipSpace();
    return at < b.size() ? b[at++] : '\0';
  }
};

struct Ref {
  qint64 num = 0, gen = 0;
};

// Where an object's newest version lies.
struct Entry {
  qint64 offset = 0, gen = 0;
};

// The objects of a file by number, each as its newest version places it.
struct Structure {
  std::map<qint64, Entry> objects;  // by number
  qint64 size = 0;
  qint64 startxref = 0;
  QByteArray trailer;  // the newest trailer dictionary
};

std::optional<Ref> refAfter(const QByteArray& dict, const QString& key) {
  const QRegularExpression re(QRegularExpression::escape(key) +
                              QStringLiteral(R"(\s+(\d+)\s+(\d+)\s+R)"));
  const auto m = re.match(QString::fromLatin1(dict));
  if (!m.hasMatch()) return std::nullopt;
  return Ref{m.captured(1).toLongLong(), m.captured(2).toLongLong()};
}

std::optional<qint64> numberAfter(const QByteArray& dict, const QString& key) {
  const QRegularExpression re(QRegularExpression::escape(key) + QStringLiteral(R"(\s+(\d+))"));
  const auto m = re.match(QString::fromLatin1(dict));
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toLongLong();
}

// The dictionary that starts at `at` ("<<"), up to its closing ">>".
std::optional<QByteArray> dictionaryAt(const QByteArray& b, qsizetype at) {
  if (b.mid(at, 2) != "<<") return std::nullopt;
  int depth = 0;
  bool hex = false;
  int paren = 0;  // inside a literal string, its nesting
  for (qsizetype i = at; i + 1 < b.size(); ++i) {
    if (paren > 0) {
      if (b[i] == '\\')
        ++i;
      else if (b[i] == '(')
        ++paren;
      else if (b[i] == ')')
        --paren;
    } else if (b[i] == '(') {
      paren = 1;
    } else if (hex) {
      hex = b[i] != '>';
    } else if (b[i] == '<' && b[i + 1] == '<') {
      ++depth;
      ++i;
    } else if (b[i] == '>' && b[i + 1] == '>') {
      ++i;
      if (--depth == 0) return b.mid(at, i + 1 - at);
    } else if (b[i] == '<') {
      hex = true;
    }
  }
  return std::nullopt;
}

// The cross-reference sections from the last one back through /Prev; the
// newest entry of each number wins.
std::optional<Structure> readStructure(const QByteArray& b) {
  if (!b.startsWith("%PDF-")) return std::nullopt;
  const qsizetype last = b.lastIndexOf("startxref");
  if (last < 0) return std::nullopt;
  Cursor end{b, last + 9};
  const std::optional<qint64> start = end.number();
  if (!start) return std::nullopt;
  Structure s;
  s.startxref = *start;
  std::set<qint64> seen, sections;
  for (std::optional<qint64> at = start; at;) {
    if (*at >= b.size() || !sections.insert(*at).second) return std::nullopt;
    Cursor c{b, static_cast<qsizetype>(*at)};
    if (!c.keyword("xref")) return std::nullopt;
    while (!c.keyword("trailer")) {
      const auto first = c.number(), count = c.number();
      if (!first || !count || *count > b.size() / 18) return std::nullopt;
      for (qint64 k = 0; k < *count; ++k) {
        const auto offset = c.number(), gen = c.number();
        const char type = c.letter();
        if (!offset || !gen || (type != 'n' && type != 'f')) return std::nullopt;
        if (!seen.insert(*first + k).second) continue;
        if (type == 'n') s.objects[*first + k] = {*offset, *gen};
      }
    }
    c.skipSpace();
    const std::optional<QByteArray> trailer = dictionaryAt(b, c.at);
    if (!trailer) return std::nullopt;
    if (s.trailer.isEmpty()) {
      s.trailer = *trailer;
      const auto size = numberAfter(*trailer, QStringLiteral("/Size"));
      // Pages added to an encrypted file would not be encrypted.
      if (!size || trailer->contains("/Encrypt")) return std::nullopt;
      s.size = *size;
    }
    at = numberAfter(*trailer, QStringLiteral("/Prev"));
  }
  // New numbers start past every number in use, also one the size leaves out.
  if (!s.objects.empty()) s.size = std::max(s.size, s.objects.rbegin()->first + 1);
  return s;
}

// Where the object `num` begins and where its body (after "obj") begins.
std::optional<std::pair<qsizetype, qsizetype>> objectAt(const QByteArray& b, const Structure& s,
                                                        qint64 num) {
  const auto it = s.objects.find(num);
  if (it == s.objects.end() || it->second.offset >= b.size()) return std::nullopt;
  Cursor c{b, static_cast<qsizetype>(it->second.offset)};
  if (c.number() != num || c.number() != it->second.gen || !c.keyword("obj")) return std::nullopt;
  return std::pair{static_cast<qsizetype>(it->second.offset), c.at};
}

// The body of a dictionary object, up to "endobj".
std::optional<QByteArray> bodyOf(const QByteArray& b, const Structure& s, qint64 num) {
  const auto at = objectAt(b, s, num);
  if (!at) return std::nullopt;
  const qsizetype end = b.indexOf("endobj", at->second);
  if (end < 0) return std::nullopt;
  return b.mid(at->second, end - at->second);
}

// The page tree's root object: its number and body.
struct Tree {
  Ref ref;
  QByteArray body;
};

std::optional<Tree> pageTree(const QByteArray& b, const Structure& s) {
  const auto root = refAfter(s.trailer, QStringLiteral("/Root"));
  if (!root) return std::nullopt;
  const auto catalog = bodyOf(b, s, root->num);
  if (!catalog) return std::nullopt;
  const auto pages = refAfter(*catalog, QStringLiteral("/Pages"));
  if (!pages) return std::nullopt;
  const auto body = bodyOf(b, s, pages->num);
  static const QRegularExpression kids(QStringLiteral(R"(/Kids\s*\[[^\]]*\])"));
  if (!body || !body->contains("/Pages") || !QString::fromLatin1(*body).contains(kids) ||
      !numberAfter(*body, QStringLiteral("/Count")))
    return std::nullopt;
  return Tree{*pages, *body};
}

// The part of an object that may hold references: all of it, or for a
// stream its dictionary (the data may hold any bytes).
qsizetype referencesEnd(const QByteArray& object) {
  for (qsizetype at = object.indexOf("stream"); at >= 0; at = object.indexOf("stream", at + 6)) {
    qsizetype before = at;
    while (before > 0 && isSpace(object[before - 1])) --before;
    if (before >= 2 && object.mid(before - 2, 2) == ">>") return at;
  }
  return object.size();
}

const QRegularExpression& referencePattern() {
  static const QRegularExpression re(QStringLiteral(R"((\d+)\s+(\d+)\s+R(?![A-Za-z0-9_]))"));
  return re;
}

std::vector<qint64> referencesIn(const QByteArray& part) {
  std::vector<qint64> refs;
  for (auto it = referencePattern().globalMatch(QString::fromLatin1(part)); it.hasNext();)
    refs.push_back(it.next().captured(1).toLongLong());
  return refs;
}

// References renumbered; false when one names an object not in `to`.
bool renumber(QByteArray& part, const std::map<qint64, Ref>& to) {
  QByteArray out;
  qsizetype pos = 0;
  const QString text = QString::fromLatin1(part);
  for (auto it = referencePattern().globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const auto target = to.find(m.captured(1).toLongLong());
    if (target == to.end()) return false;
    out += part.mid(pos, m.capturedStart() - pos);
    out += QByteArray::number(target->second.num) + ' ' + QByteArray::number(target->second.gen) +
           " R";
    pos = m.capturedEnd();
  }
  part = out + part.mid(pos);
  return true;
}

QByteArray xrefEntry(qint64 offset, qint64 gen) {
  return QByteArray::number(offset).rightJustified(10, '0') + ' ' +
         QByteArray::number(gen).rightJustified(5, '0') + " n \n";
}

}  // namespace

std::optional<QByteArray> withPageAdded(const QByteArray& pdf, const QByteArray& onePage) {
  const auto old = readStructure(pdf);
  const auto added = readStructure(onePage);
  if (!old || !added) return std::nullopt;
  const auto oldTree = pageTree(pdf, *old);
  const auto addedTree = pageTree(onePage, *added);
  if (!oldTree || !addedTree) return std::nullopt;
  const qsizetype kidsAt = addedTree->body.indexOf("/Kids");
  const std::vector<qint64> kids =
      referencesIn(addedTree->body.mid(kidsAt, addedTree->body.indexOf(']', kidsAt) - kidsAt));
  if (kids.empty()) return std::nullopt;

  // Each object of the new file as it lies there, up to the next one.
  std::vector<qint64> starts;
  for (const auto& [num, where] : added->objects) starts.push_back(where.offset);
  starts.push_back(added->startxref);
  std::sort(starts.begin(), starts.end());
  auto objectBytes = [&](qint64 num) -> std::optional<QByteArray> {
    const auto at = objectAt(onePage, *added, num);
    if (!at) return std::nullopt;
    const auto next = std::upper_bound(starts.begin(), starts.end(), at->first);
    if (next == starts.end()) return std::nullopt;
    return onePage.mid(at->second, static_cast<qsizetype>(*next) - at->second);
  };

  // The page and what it uses, numbered after the old file's objects; its
  // parent becomes the old page tree.
  std::map<qint64, Ref> to{{addedTree->ref.num, oldTree->ref}};
  std::vector<std::pair<qint64, QByteArray>> carried;
  std::vector<qint64> queue{kids.front()};
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const qint64 num = queue[k];
    if (to.count(num)) continue;
    const auto bytes = objectBytes(num);
    if (!bytes) return std::nullopt;
    to[num] = {old->size + static_cast<qint64>(carried.size()), 0};
    carried.emplace_back(num, *bytes);
    for (qint64 r : referencesIn(bytes->left(referencesEnd(*bytes))))
      if (!to.count(r)) queue.push_back(r);
  }

  QByteArray out = pdf;
  if (!out.endsWith('\n') && !out.endsWith('\r')) out += '\n';
  // The page tree's new version: the old kids and the new page.
  QByteArray tree = oldTree->body;
  const qsizetype kidsEnd = tree.indexOf(']', tree.indexOf("/Kids"));
  tree.insert(kidsEnd, ' ' + QByteArray::number(to[kids.front()].num) + " 0 R ");
  static const QRegularExpression count(QStringLiteral(R"(/Count\s+(\d+))"));
  const auto c = count.match(QString::fromLatin1(tree));
  tree.replace(c.capturedStart(1), c.capturedLength(1),
               QByteArray::number(c.captured(1).toLongLong() + 1));
  const qint64 treeAt = out.size();
  out += QByteArray::number(oldTree->ref.num) + ' ' + QByteArray::number(oldTree->ref.gen) +
         " obj" + tree + "endobj\n";
  std::vector<qint64> offsets;
  for (auto& [num, bytes] : carried) {
    const qsizetype refsEnd = referencesEnd(bytes);
    QByteArray head = bytes.left(refsEnd);
    if (!renumber(head, to)) return std::nullopt;
    offsets.push_back(out.size());
    out += QByteArray::number(to[num].num) + " 0 obj" + head + bytes.mid(refsEnd);
    if (!out.endsWith('\n')) out += '\n';
  }

  const qint64 xref = out.size();
  out += "xref\n" + QByteArray::number(oldTree->ref.num) + " 1\n" +
         xrefEntry(treeAt, oldTree->ref.gen) + QByteArray::number(old->size) + ' ' +
         QByteArray::number(static_cast<qint64>(offsets.size())) + '\n';
  for (qint64 o : offsets) out += xrefEntry(o, 0);
  QByteArray trailer =
      "<< /Size " + QByteArray::number(old->size + static_cast<qint64>(offsets.size()));
  for (const QString& key : {QStringLiteral("/Root"), QStringLiteral("/Info")})
    if (const auto r = refAfter(old->trailer, key))
      trailer += ' ' + key.toLatin1() + ' ' + QByteArray::number(r->num) + ' ' +
                 QByteArray::number(r->gen) + " R";
  // The file's identifier, when it is written in hex (a literal string may
  // hold any byte).
  static const QRegularExpression id(
      QStringLiteral(R"(/ID\s*\[\s*<[0-9A-Fa-f]*>\s*<[0-9A-Fa-f]*>\s*\])"));
  const auto i = id.match(QString::fromLatin1(old->trailer));
  if (i.hasMatch()) trailer += ' ' + i.captured().toLatin1();
  trailer += " /Prev " + QByteArray::number(old->startxref) + " >>";
  out += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

void PdfPageFile::appendPage(const std::string& path, const std::function<void(Canvas&)>& draw) {
  QByteArray old;
  try {
    old = QByteArray::fromStdString(readWholeFile(path));
  } catch (const ReadError& e) {
    throw WriteError(path, e.cause());
  }
  const QString name = qs(path);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(name);
  PrinterCanvas canvas(printer);
  canvas.setPaper(Paper::A4, Orientation::Portrait);
  draw(canvas);
  const std::vector<PrinterCanvas::Page> pages = canvas.pdfPages(name);
  const QByteArray page =
      pages.empty() ? QByteArray()
                    : PrinterCanvas::pdfFile({pages.front()}, QFileInfo(name).completeBaseName());
  if (page.isEmpty()) throw WriteError(path, "无法生成PDF页面");
  std::optional<QByteArray> bytes = old.isEmpty() ? page : withPageAdded(old, page);
  if (!bytes) throw WriteError(path, "这个文件不是本程序能续写的PDF文件，未作改动");
  replaceFile(path, std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
}

}  // namespace kv::qtui
