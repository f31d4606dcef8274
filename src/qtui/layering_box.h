// The layering input box: an input box that stays in front of its window
// without holding the window's drawing, so clicks on the curve preview pick
// layer boundaries while it is open. Everything else waits for it, as for
// a modal box.
#pragma once

#include <QDialog>
#include <QPointer>

#include "form/dialogs.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace kv::qtui {

class ScreenCanvas;

class LayeringBox : public QDialog {
  Q_OBJECT

 public:
  LayeringBox(QWidget* parent, const QString& prompt, const QString& title,
              const QString& defaultText);

  // Shows the box until OK or cancel; clicks on `canvas` go to `picks` and
  // set the box's text. Gives the text on OK, nothing on cancel.
  std::optional<QString> run(ScreenCanvas& canvas, CanvasPicks& picks);

  QLabel* label() const { return label_; }
  QLineEdit* edit() const { return edit_; }
  // The 粗 / 中 / 细 choice, once run() has shown picks that offer it.
  QButtonGroup* details() const { return details_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* label_;
  QLineEdit* edit_;
  QButtonGroup* details_ = nullptr;
  QPointer<ScreenCanvas> canvas_;
  CanvasPicks* picks_ = nullptr;
};

}  // namespace kv::qtui
