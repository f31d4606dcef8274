#include "qtui/pdf_objects.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <deque>
#include <map>
#include <set>
#include <stdexcept>

#include "qtui/pdf_text.h"

namespace kv::qtui {

void readStrictly(QPDF& pdf, const char* name, const QByteArray& bytes) {
  pdf.setSuppressWarnings(true);
  pdf.setAttemptRecovery(false);
  pdf.processMemoryFile(name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  pdf.getWarnings();
}

QByteArray wholeFile(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setDecodeLevel(qpdf_dl_none);
  // The same pages give the same bytes.
  writer.setDeterministicID(true);
  writer.write();
  const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(out->getBuffer()),
                    static_cast<qsizetype>(out->getSize()));
}

namespace {

QByteArray bytesOf(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray ref(int number) {
  return QByteArray::number(number) + " 0 R";
}

// The offset the last "startxref" of the file names, or -1.
qint64 lastXref(const QByteArray& pdf) {
  const qsizetype at = pdf.lastIndexOf("startxref");
  if (at < 0) return -1;
  // The number on the line after the keyword.
  qsizetype from = at + 9;
  while (from < pdf.size() && (pdf[from] == '\r' || pdf[from] == '\n' || pdf[from] == ' ')) ++from;
  qsizetype to = from;
  while (to < pdf.size() && pdf[to] >= '0' && pdf[to] <= '9') ++to;
  bool ok = false;
  const qint64 xref = pdf.mid(from, to - from).toLongLong(&ok);
  return ok ? xref : -1;
}

// Objects of one file written into another under numbers of the other: each
// object reached is given the next free number and written once.
class Copier {
 public:
  Copier(int& next, int parent) : next_(next), parent_(parent) {}

  // A page: its /Parent becomes the other file's page tree.
  int page(QPDFObjectHandle p) {
    pages_.insert(p.getObjGen());
    return numberOf(p);
  }

  // The objects reached so far and the ones they reach, each as written.
  void write(const std::function<void(int, const QByteArray&)>& put) {
    while (!queue_.empty()) {
      QPDFObjectHandle o = queue_.front();
      queue_.pop_front();
      const int number = numbers_.at(o.getObjGen());
      if (o.isStream()) {
        const std::shared_ptr<Buffer> raw = o.getRawStreamData();
        const QByteArray data(reinterpret_cast<const char*>(raw->getBuffer()),
                              static_cast<qsizetype>(raw->getSize()));
        put(number,
            dictionary(o.getDict(), "/Length", " /Length " + QByteArray::number(data.size())) +
                "\nstream\n" + data + "\nendstream");
      } else if (pages_.count(o.getObjGen()) != 0) {
        put(number, dictionary(o, "/Parent", " /Parent " + ref(parent_)));
      } else {
        put(number, direct(o));
      }
    }
  }

 private:
  int numberOf(QPDFObjectHandle o) {
    const auto [it, added] = numbers_.emplace(o.getObjGen(), next_);
    if (added) {
      ++next_;
      queue_.push_back(o);
    }
    return it->second;
  }

  QByteArray value(QPDFObjectHandle o) { return o.isIndirect() ? ref(numberOf(o)) : direct(o); }

  QByteArray direct(QPDFObjectHandle o) {
    if (o.isArray()) {
      QByteArray out = "[";
      for (const QPDFObjectHandle& item : o.getArrayAsVector()) out += ' ' + value(item);
      return out + " ]";
    }
    if (o.isDictionary()) return dictionary(o, {}, {});
    return bytesOf(o.unparse());
  }

  // A dictionary with the entry `key` (when given) written as `entry`.
  QByteArray dictionary(QPDFObjectHandle d, const char* key, const QByteArray& entry) {
    QByteArray out = "<<";
    for (const std::string& k : d.getKeys()) {
      if (key && k == key) continue;
      out += ' ' + bytesOf(QPDFObjectHandle::newName(k).unparse()) + ' ' + value(d.getKey(k));
    }
    return out + entry + " >>";
  }

  int& next_;
  const int parent_;
  std::map<QPDFObjGen, int> numbers_;
  std::set<QPDFObjGen> pages_;
  std::deque<QPDFObjectHandle> queue_;
};

}  // namespace

std::optional<PdfTail> tailOf(const QByteArray& pdf) {
  try {
    QPDF doc;
    readStrictly(doc, "pdf", pdf);
    if (doc.isEncrypted()) return std::nullopt;
    QPDFObjectHandle trailer = doc.getTrailer();
    QPDFObjectHandle tree = doc.getRoot().getKey("/Pages");
    PdfTail t;
    t.size = pdf.size();
    t.xref = lastXref(pdf);
    t.next = trailer.getKey("/Size").getIntValueAsInt();
    t.pages = tree.getObjGen().getObj();
    t.root = bytesOf(trailer.getKey("/Root").unparse());
    if (trailer.hasKey("/Info")) t.info = bytesOf(trailer.getKey("/Info").unparse());
    if (trailer.hasKey("/ID")) t.id = bytesOf(trailer.getKey("/ID").unparse());
    for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(doc).getAllPages()) {
      QPDFObjectHandle page = p.getObjectHandle();
      if (page.getObjGen().getGen() != 0 || page.getKey("/Parent").getObjGen() != tree.getObjGen())
        return std::nullopt;
      t.kids.push_back(page.getObjGen().getObj());
    }
    if (t.xref < 0 || t.pages == 0 || tree.getObjGen().getGen() != 0 || t.kids.empty())
      return std::nullopt;
    return t;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QByteArray pagesUpdate(PdfTail& tail, const QByteArray& pagesPdf, bool replaceLast) {
  QPDF added;
  readStrictly(added, "pages", pagesPdf);
  // Each page holds its size, resources and turn itself.
  added.pushInheritedAttributesToPage();
  correctTextMaps(added);
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(added).getAllPages();
  if (pages.empty()) throw std::runtime_error("no page to add");

  PdfTail t = tail;
  if (replaceLast && !t.kids.empty()) t.kids.pop_back();
  Copier copier(t.next, t.pages);
  for (QPDFPageObjectHelper& p : pages) t.kids.push_back(copier.page(p.getObjectHandle()));

  QByteArray out;
  std::map<int, qint64> offsets;
  auto put = [&](int number, const QByteArray& body) {
    offsets[number] = t.size + out.size();
    out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  copier.write(put);
  QByteArray kids;
  for (int k : t.kids) kids += ' ' + ref(k);
  put(t.pages, "<< /Type /Pages /Kids [" + kids + " ] /Count " +
                   QByteArray::number(static_cast<qsizetype>(t.kids.size())) + " >>");

  // One subsection for each run of consecutive numbers.
  const qint64 xref = t.size + out.size();
  out += "xref\n";
  for (auto it = offsets.begin(); it != offsets.end();) {
    auto end = it;
    int count = 0;
    while (end != offsets.end() && end->first == it->first + count) ++end, ++count;
    out += QByteArray::number(it->first) + ' ' + QByteArray::number(count) + '\n';
    for (; it != end; ++it)
      out += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + QByteArray::number(t.next) + " /Root " + t.root;
  if (!t.info.isEmpty()) out += " /Info " + t.info;
  if (!t.id.isEmpty()) out += " /ID " + t.id;
  out += " /Prev " + QByteArray::number(t.xref) + " >>\nstartxref\n" + QByteArray::number(xref) +
         "\n%%EOF\n";
  t.size += out.size();
  t.xref = xref;
  tail = std::move(t);
  return out;
}

}  // namespace kv::qtui
