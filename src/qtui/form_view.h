// Renders any kv::Form as widgets and keeps both in step: model changes
// update the widgets without raising user events; user actions on the
// widgets go to the model as clicks, typing, double clicks and focus.
// Every widget's objectName is its control key ("txtbz(2)") and its
// accessible name is what the user reads on it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "form/form.h"

class QAction;
class QMenu;

namespace kv::qtui {

class ScreenCanvas;

class FormView : public QMainWindow {
  Q_OBJECT

 public:
  // The form must outlive the view. A background canvas becomes the client
  // area beneath the controls (the view takes ownership of it).
  explicit FormView(Form& form, ScreenCanvas* background = nullptr, QWidget* parent = nullptr);
  ~FormView() override;

  Form& form() { return form_; }
  // The client area: the background canvas, or a plain widget.
  QWidget* client() const { return client_; }
  ScreenCanvas* canvas() const { return canvas_; }
  // The widget of a control; nullptr for menus and unknown keys.
  QWidget* widgetFor(const ControlId& key) const;
  // The action of a menu or menu item; nullptr otherwise.
  QAction* actionFor(const ControlId& key) const;

  // Window units <-> client pixels with the screen's logical DPI.
  int toPixelsX(double v) const;
  int toPixelsY(double v) const;
  double fromPixelsX(double px) const;
  double fromPixelsY(double px) const;

  // Shows the window the way the form asks: maximised, or centred on the
  // screen, or where it is; brings it forward.
  void present();

  // What to do with the message of a failure that escaped a handler; by
  // default a message box. The window and its state stay.
  void setErrorReporter(std::function<void(const QString&)> report) { report_ = std::move(report); }

 signals:
  // The window was closed (by the user or by the model).
  void closed();
  // The controls were scaled anew to fit the window: toPixelsX and toPixelsY
  // give other pixels for the same place.
  void rescaled();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab stays inside a panel that keeps it while the panel is shown.
  bool focusNextPrevChild(bool next) override;

 private:
  void build();
  void buildMenus();
  template <class Container>
  void addMenuEntries(Container* container, const ControlId& parentKey);
  QWidget* createWidget(const Control& c, QWidget* parent);
  void buildChildren(const ControlId& parentKey, QWidget* parent);
  void applyWindow();
  // The scale at which the window's visible frames fit its client area (at
  // most 1), and applying it to every control's place, size and font.
  double fittingScale() const;
  void fitControls();
  QFont scaledFont(const Font& f, const QFont& base) const;
  void resizeClientToForm();

  void sync(const Control& c);
  void syncWidget(QWidget* w, const Control& c);
  void syncAction(QAction* a, const Control& c);
  void resync(const ControlId& key);
  QString accessibleNameFor(const Control& c) const;
  // The controls of a container that take the focus by Tab, in tab order.
  std::vector<QWidget*> tabStopsIn(const ControlId& containerKey) const;
  // Focus to the first control of a container that takes the focus by Tab.
  void focusFirstIn(const ControlId& containerKey);
  // Enter: the focused push button, else the button of the focused text
  // box, else the form's default button.
  void pressEnter();
  // Return in a text box: the button the box names, when the user can reach it.
  void pressEnterOf(const ControlId& box);

  // Runs a user action against the model; a failure is reported, not lost.
  void dispatch(const std::function<void()>& action);
  void reportFailure(const QString& message);

  Form& form_;
  QWidget* client_ = nullptr;
  ScreenCanvas* canvas_ = nullptr;
  std::map<std::string, QWidget*> widgets_;
  std::map<std::string, QAction*> actions_;
  std::map<QObject*, ControlId> keyOf_;
  std::function<void(const QString&)> report_;
  int syncing_ = 0;   // > 0 while the view follows the model
  double scale_ = 1;  // controls' scale on a client area too small for them
  bool fitting_ = false;
  bool reportingSize_ = false;
  bool closingFromModel_ = false;
  bool inCloseEvent_ = false;
};

// A menu's or menu item's text: the caption with its key as "(&X)" after it.
QString withMenuKey(const Control& c);

// The caption without its mnemonic markers: "退出(&X)" -> "退出(X)", "&&" -> "&".
QString withoutMnemonic(const QString& caption);

}  // namespace kv::qtui
