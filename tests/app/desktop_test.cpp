/*
 * Checks the message dialog that ShowMessage puts up, and WindowSystemComposites, under Qt's
 * offscreen platform. ShowAndRead starts a 10 ms timer before calling ShowMessage, so the timer
 * fires inside the dialog's own event loop. The timer's handler finds the active modal
 * QMessageBox, records what it shows and clicks its first button so that ShowMessage returns. Each
 * message kind is then checked for its caption, icon and a single OK button.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

#include "app/qt/Desktop.h"

namespace vistello::app {
namespace {

using skin::MessageKind;

struct Seen {
  QString caption;
  QString text;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool modal = false;
};

// Shows the dialog and, once it is up, records what it offers and presses its button.
Seen ShowAndRead(MessageKind kind, std::string_view text) {
  Seen seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Until the dialog is up, the active modal widget is null or not a message box, so the timer
    // keeps polling.
    if (!box) return;
    // Stopping first keeps a later timeout from reading a dialog that is already closing.
    poll.stop();
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.modal = box->isModal();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    // Clicking closes the dialog, letting ShowMessage and this function return.
    if (!box->buttons().isEmpty()) box->buttons().front()->click();
  });
  poll.start();
  ShowMessage(nullptr, kind, text);
  return seen;
}

struct DialogCase {
  MessageKind kind;
  const char* text;
  const char* caption;
  QMessageBox::Icon icon;
};

class MessageDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(MessageDialogTest, CaptionTextAndOneOkButton) {
  const DialogCase& c = GetParam();
  const Seen seen = ShowAndRead(c.kind, c.text);
  EXPECT_EQ(seen.caption, QString::fromUtf8(c.caption));
  EXPECT_EQ(seen.text, QString::fromUtf8(c.text));
  EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
  EXPECT_EQ(seen.icon, c.icon);
  EXPECT_TRUE(seen.modal);
}

// The test names are built from the case index, giving Dialog0, Dialog1 and Dialog2.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageDialogTest,
    ::testing::Values(
        DialogCase{MessageKind::Error, "アプリケーションの初期化に失敗しました。(3)", "エラー", QMessageBox::Critical},
        DialogCase{MessageKind::Warning, "異常な初期化データです。", "警告", QMessageBox::Warning},
        DialogCase{MessageKind::Error, "電卓は別プロセスで現在実行中です。", "エラー", QMessageBox::Critical}),
    [](const auto& info) { return "Dialog" + std::to_string(info.index); });

TEST(DesktopTest, OffscreenDoesNotComposite) {
  // Neither X11 nor Wayland: region mode.
  EXPECT_FALSE(WindowSystemComposites());
}

}  // namespace
}  // namespace vistello::app

int main(int argc, char** argv) {
  // Dialogs are looked at, not shown.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The platform variable must be set before this constructor runs, because the platform plugin is
  // chosen then.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
