#include "qtui/layering_box.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "qtui/qt_text.h"
#include "qtui/screen_canvas.h"
#include "qtui/window_hints.h"

namespace kv::qtui {

LayeringBox::LayeringBox(QWidget* parent, const QString& prompt, const QString& title,
                         const QString& defaultText)
    : QDialog(parent), label_(new QLabel(prompt, this)), edit_(new QLineEdit(defaultText, this)) {
  setWindowTitle(title);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  label_->setBuddy(edit_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
  fitTitle(this);
}

std::optional<QString> LayeringBox::run(ScreenCanvas& canvas, CanvasPicks& picks) {
  canvas_ = &canvas;
  picks_ = &picks;
  if (const auto choices = picks.detailChoices(); !choices.empty() && !details_) {
    // 粗 / 中 / 细: the suggestion follows the choice at once.
    details_ = new QButtonGroup(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("建议分层细度："), this));
    for (std::size_t i = 0; i < choices.size(); ++i) {
      auto* b = new QRadioButton(qs(choices[i]), this);
      b->setChecked(static_cast<int>(i) == picks.detail());
      details_->addButton(b, static_cast<int>(i));
      row->addWidget(b);
    }
    row->addStretch();
    static_cast<QVBoxLayout*>(layout())->insertLayout(2, row);
    connect(details_, &QButtonGroup::idClicked, this, [this](int id) {
      if (picks_) edit_->setText(qs(picks_->chooseDetail(id, ss(edit_->text()))));
    });
  }
  canvas.clicked = [this, &picks](double x, double y) {
    edit_->setText(qs(picks.click(x, y, ss(edit_->text()))));
    // The click made the window active; typing goes on in the box.
    activateWindow();
    raise();
    edit_->setFocus();
  };
  qApp->installEventFilter(this);
  setModal(false);
  show();
  edit_->setFocus();
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec();
  qApp->removeEventFilter(this);
  if (canvas_) canvas_->clicked = nullptr;
  picks_ = nullptr;
  if (result() != QDialog::Accepted) return std::nullopt;
  return edit_->text();
}

bool LayeringBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close:
      break;
    default:
      return false;
  }
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return false;  // the widget it goes to is asked next
  QWidget* top = w->window();
  if (top == this) {
    // The suggestion key, wherever the focus is in the box.
    if (event->type() != QEvent::KeyPress || !picks_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (QKeySequence(key->keyCombination()) != QKeySequence(qs(kSuggestionKey))) return false;
    if (const std::string t = picks_->suggestion(); !t.empty()) edit_->setText(qs(t));
    return true;
  }
  // The preview takes clicks, and so does its zoom menu.
  if (canvas_ && (w == canvas_ || canvas_->isAncestorOf(w))) return false;
  if (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip) return false;
  // Every other window waits for the answer; closing one is refused.
  if (event->type() == QEvent::Close) event->ignore();
  return true;
}

}  // namespace kv::qtui
