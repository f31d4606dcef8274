// The program's printer, made when first used: making a QPrinter loads the
// print system's plugin and asks it for the printers, which a start that
// shows only the launcher need not wait for.
#pragma once

#include <QPrinter>
#include <memory>

namespace kv::qtui {

class LazyPrinter {
 public:
  LazyPrinter() = default;
  // An existing printer, used as it is.
  explicit LazyPrinter(QPrinter& given) : given_(&given) {}
  LazyPrinter(const LazyPrinter&) = delete;
  LazyPrinter& operator=(const LazyPrinter&) = delete;

  QPrinter& get() const {
    if (given_) return *given_;
    if (!own_) own_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *own_;
  }

 private:
  QPrinter* given_ = nullptr;
  mutable std::unique_ptr<QPrinter> own_;
};

}  // namespace kv::qtui
