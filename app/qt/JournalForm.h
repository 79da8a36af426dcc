// The journal window: a tool window of the main window showing the tape in a
// read-only text view; it tells the core when it gains and loses activation.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vistello::app {

class TJournalForm final : public QWidget {
  Q_OBJECT

 public:
  // `activation` hears of every activation change; `closeRequested` of a close
  // asked for by the window manager, which may add a close box of its own.
  TJournalForm(QWidget* owner, std::function<void(bool active)> activation, std::function<void()> closeRequested);

  void SetLines(const std::vector<std::string>& lines);
  // Shows the window with its top-left corner at `place`.
  void ShowAt(QPoint place);
  // Appends a line and scrolls the view down by one line.
  void AddLine(std::string_view line);
  void Clear();
  QPlainTextEdit* JournalMemo() const { return memo_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* memo_;
  QPointer<QWidget> owner_;
  std::function<void(bool)> activation_;
  std::function<void()> closeRequested_;
};

}  // namespace vistello::app
