// The CPT window as the user sees it: every caption of the two command frames
// can be read whole in its control, also the go-to button's longest caption.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "cpt/controls.h"
#include "cpt/window.h"
#include "qt_fixtures.h"
#include "qtui/form_view.h"
#include "qtui/screen_canvas.h"
#include "support/recording_canvas.h"
#include "support/scripted_dialogs.h"

namespace kv::cpt {
namespace {

// Width the control needs for its text, in pixels, and the width it has.
struct Fit {
  int needed = 0, has = 0;
};

Fit fit(QWidget* w) {
  if (auto* c = qobject_cast<QCheckBox*>(w)) return {c->sizeHint().width(), c->width()};
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    // The text with a small margin each side for the button's frame.
    const int text = QFontMetrics(b->font()).horizontalAdvance(b->text().remove(QLatin1Char('&')));
    return {text + 4, b->width()};
  }
  if (auto* l = qobject_cast<QLabel*>(w))
    return {QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width()};
  return {};
}

TEST(CptWindowView, FrameCaptionsFitTheirControls) {
  testing::ensureApplication();
  ScriptedDialogs d;
  RecordingCanvas printer;
  auto* canvas = new qtui::ScreenCanvas(Unit::Millimetres);
  CptWindow w(d, *canvas, printer, KORVANE_PROGRAMDIR);
  {
    qtui::FormView view(w.form(), canvas);
    w.load();
    view.resize(1360, 860);
    view.show();
    // The caption a search for a hole number of six characters leaves.
    w.form().setCaption(ctl::cmdgotono, "转到此孔JT12-3未找到");

    int checked = 0;
    for (const std::string& key : w.form().order()) {
      const Control& c = w.form().at(ControlId::fromText(key));
      if (c.parent != "Frame1" && c.parent != "Frame5") continue;
      QWidget* widget = view.widgetFor(ControlId::fromText(key));
      ASSERT_NE(widget, nullptr) << key;
      const Fit f = fit(widget);
      if (f.needed == 0) continue;
      ++checked;
      EXPECT_LE(f.needed, f.has) << key << " \"" << c.caption << "\"";
    }
    EXPECT_GT(checked, 10);  // the buttons, labels and check boxes were measured
  }
}

}  // namespace
}  // namespace kv::cpt
