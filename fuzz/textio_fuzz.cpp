// The text layer: GBK both ways, the reads the program makes, Val and the
// number forms.
#include <cstdlib>

#include "fuzz_support.h"
#include "textio/textfile.h"
#include "textio/value.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Any bytes decode and encode back to themselves.
  if (utf8ToGbk(gbkToUtf8(bytes)) != bytes) std::abort();

  const double v = Val(bytes);
  double numeric = 0;
  if (isNumericText(bytes, &numeric) && numeric != Val(bytes)) std::abort();
  for (const char* pattern : {"0.0", "#0.000", "##.0", "###0.00", "####"}) (void)Format(v, pattern);
  (void)Format(static_cast<float>(v), "##0.0000");
  (void)generalForm(v);
  (void)printedForm(Value(v));
  (void)plainText(Value::single(static_cast<float>(v)));
  (void)clipForMessage(gbkToUtf8(bytes), 8);
  try {
    (void)RoundEven(v);
    (void)ToInt16(v);
  } catch (const std::out_of_range&) {
  }

  // The same bytes as a file, read by lines, fields and number lines in an
  // order chosen from the bytes themselves.
  const std::string path = fuzz::put("t.dat", bytes);
  try {
    TextReader r(path);
    for (std::size_t k = 0; !r.eof(); ++k) {
      const unsigned pick = size ? static_cast<unsigned char>(bytes[k % size]) % 3 : 0;
      const int line = r.line();
      double numbers[8];
      TextReader::NumberLine numberLine;
      switch (pick) {
        case 0:
          (void)r.readLine();
          break;
        case 1:
          (void)r.readValue();
          break;
        default:
          // As the hole readers read: the general way for a line it refuses.
          if (!r.readNumberLine(numbers, &numberLine)) (void)r.readLineView();
      }
      if (r.line() < line) std::abort();  // lines only move forward
    }
  } catch (const ReadError&) {
  }
  return 0;
}
