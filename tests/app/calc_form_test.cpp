// The main window on Qt's offscreen platform over a fixture archive: start-up,
// menus, commands, keys and the settings written when it goes away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FixtureArchive.h"
#include "RecordingPort.h"
#include "app/qt/AboutForm.h"
#include "app/qt/CalcWindow.h"
#include "app/qt/JournalForm.h"

namespace vistello::test {
namespace {

using app::CalcWindow;
namespace fs = std::filesystem;

class CalcFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the process id and the current test's name, so parallel test
    // processes and the successive tests of one process never share a directory.
    dir_ = fs::path(VISTELLO_TEST_TMP) / ("form-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears whatever an earlier run with the same pid and test name left behind,
    // so Settings() reads nothing until the window writes its file.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The fixture stands in for the program's own file with its appended archive.
    const fs::path archive = dir_ / "Vistello";
    const std::vector<std::uint8_t> bytes = BuildFixtureArchive();
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before any window opens the archive.
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    options_.programFile = archive.string();
    // Settings() reads dir_ joined with this same file name, so the two must agree for the
    // settings checks to see what the window wrote.
    options_.places.fileName = "Vistello.ini";
    options_.places.programDir = dir_.string();
  }
  // Every file the window wrote, including the settings file, goes with the directory.
  void TearDown() override { fs::remove_all(dir_); }

  // The start-up check is EXPECT rather than ASSERT, so a failed start still hands back the window
  // and the test goes on to report its own failures.
  std::unique_ptr<CalcWindow> Start() {
    auto form = std::make_unique<CalcWindow>(lock_, options_);
    EXPECT_TRUE(form->Core().StartUpOk());
    return form;
  }
  // While no settings file exists the stream fails and the result is the empty string;
  // ClosingSavesTheSettings relies on that before the quit.
  std::string Settings() const {
    std::ifstream in(dir_ / "Vistello.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Only a press is sent, never a release, and sendEvent delivers it synchronously, so its effect
  // can be checked as soon as this returns.
  static void Key(QWidget& w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&w, &press);
  }
  // Menu commands run once the menu has closed: at the next turn of the event loop.
  static void Trigger(QAction* action) {
    action->trigger();
    // This turn of the event loop is what runs the command the trigger queued.
    QCoreApplication::processEvents();
  }
  // findChildren searches all descendants, so an item two menus down, such as "Skin1" under the
  // skin submenu, is found from the main menu; a missing name gives nullptr, which callers
  // dereference directly.
  static QAction* Action(QMenu& menu, const char* name) {
    for (QAction* a : menu.findChildren<QAction*>()) {
      if (a->objectName() == QLatin1String(name)) return a;
    }
    return nullptr;
  }

  fs::path dir_;
  app::ShellOptions options_;
  // One lock object serves every window a test starts, including the second window in
  // ClosingSavesTheSettings.
  FakeLock lock_;
};

// One expected row of a menu: the shortcut is compared in portable text and is empty for none, and
// hidden items keep their place in the list with visible false.
struct MenuItem {
  const char* name;
  const char* text;  // null for a separator
  const char* shortcut;
  bool visible;
};

// Compares the menu's own ordered action list, separators and hidden items included, row by row;
// the size is asserted first so the loop never indexes past the end of got.
void ExpectMenu(const QMenu& menu, const std::vector<MenuItem>& want) {
  const QList<QAction*> got = menu.actions();
  ASSERT_EQ(static_cast<std::size_t>(got.size()), want.size()) << menu.objectName().toStdString();
  for (std::size_t i = 0; i < want.size(); ++i) {
    const QAction* a = got[static_cast<qsizetype>(i)];
    const MenuItem& w = want[i];
    SCOPED_TRACE(w.name);
    EXPECT_EQ(a->objectName().toStdString(), w.name);
    // A row with null text must be a separator, and a row with text must not be one.
    EXPECT_EQ(a->isSeparator(), w.text == nullptr);
    if (w.text) {
      EXPECT_EQ(a->text().toStdString(), w.text);
    }
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText).toStdString(), w.shortcut);
    EXPECT_EQ(a->isVisible(), w.visible);
  }
}

// The caller owns each built menu; it is passed no parent and the unique_ptr deletes it.
TEST_F(CalcFormTest, MenusAreBuiltFromTheModel) {
  auto form = Start();
  std::unique_ptr<QMenu> main(form->BuildMenu(app::MenuId::Main, nullptr));
  ExpectMenu(*main, {
                        {"AboutMI", "バージョン情報...(&A)", "", true},
                        {"N6", nullptr, "", true},
                        {"SkinSelMI", "スキン(&S)", "", true},
                        {"N2", "設定(&O)", "", true},
                        {"N3", nullptr, "", true},
                        {"CopyPP", "値をコピー(&C)", "Ctrl+C", true},
                        {"PastePP", "値を貼り付け(&V)", "Ctrl+V", true},
                        {"journalMI", "ジャーナル(&J)", "Ctrl+J", true},  // the fixture has the journal
                        {"N1", nullptr, "", true},
                        {"QuitPP", "終了(&X)", "Ctrl+Q", true},
                    });
  // The settings submenu hangs off the "N2" item; N4 and N5 are present in it but hidden.
  ExpectMenu(*Action(*main, "N2")->menu(), {
                                               {"SndMuteMI", "音声ミュート(&M)", "", true},
                                               {"ClearOnRunMI", "起動時にクリアー(&S)", "", true},
                                               {"N4", "コピー時に内部表現でコピー(&C)", "", false},
                                               {"N5", "常に最前面に表示(&F)", "", false},
                                               {"LanguageMI", "言語(&L)", "", true},
                                               {"N7", nullptr, "", true},
                                               {"Zoom100MI", "表示倍率 100%(&1)", "", true},
                                               {"Zoom150MI", "表示倍率 150%(&5)", "", true},
                                               {"Zoom200MI", "表示倍率 200%(&2)", "", true},
                                           });
  QMenu& languages = *Action(*Action(*main, "N2")->menu(), "LanguageMI")->menu();
  ExpectMenu(languages, {
                            {"LangAutoMI", "自動(&A)", "", true},
                            {"LangJaMI", "日本語(&J)", "", true},
                            {"LangEnMI", "English(&E)", "", true},
                        });
  // On a first start with no settings file, the automatic language is the checked choice, and the
  // exclusive group means checking another language unchecks it.
  EXPECT_TRUE(Action(languages, "LangAutoMI")->isChecked());
  EXPECT_TRUE(Action(languages, "LangAutoMI")->actionGroup()->isExclusive());
  // Only the first two skin slots have visible captions; the other fourteen, up to SkinF, are
  // hidden.
  std::vector<MenuItem> skins = {{"Skin0", "Alpha(&0)", "", true}, {"Skin1", "Beta(&1)", "", true}};
  static const char* const kNames[] = {"Skin2", "Skin3", "Skin4", "Skin5", "Skin6", "Skin7", "Skin8",
                                       "Skin9", "SkinA", "SkinB", "SkinC", "SkinD", "SkinE", "SkinF"};
  // Slots 2 to 9 mark their digit in place, and slots 10 to 15 append a letter, so slot 10 reads
  // "Skin10(&A)" and slot 15 "Skin15(&F)".
  static const char* const kCaptions[] = {"Skin&2", "Skin&3", "Skin&4", "Skin&5", "Skin&6", "Skin&7",
                                          "Skin&8", "Skin&9", "Skin10(&A)", "Skin11(&B)", "Skin12(&C)",
                                          "Skin13(&D)", "Skin14(&E)", "Skin15(&F)"};
  // Two named slots plus these fourteen give the sixteen rows the skin menu must hold.
  for (int i = 0; i < 14; ++i) skins.push_back({kNames[i], kCaptions[i], "", false});
  QMenu& skinMenu = *Action(*main, "SkinSelMI")->menu();
  ExpectMenu(skinMenu, skins);
  EXPECT_TRUE(Action(skinMenu, "Skin0")->isChecked());
  EXPECT_TRUE(Action(skinMenu, "Skin0")->actionGroup()->isExclusive());
  // In this setup the debug menu has no items at all.
  std::unique_ptr<QMenu> debug(form->BuildMenu(app::MenuId::Debug, nullptr));
  EXPECT_TRUE(debug->actions().isEmpty());
}

TEST_F(CalcFormTest, MenuItemsRunTheCoreCommands) {
  auto form = Start();
  form->show();
  std::unique_ptr<QMenu> main(form->BuildMenu(app::MenuId::Main, nullptr));
  Trigger(Action(*main, "SndMuteMI"));
  EXPECT_TRUE(form->Core().SoundMute());
  Trigger(Action(*main, "Skin1"));
  // Choosing slot 1 resizes the window to 260 by 180.
  EXPECT_EQ(form->size(), QSize(260, 180));
  // A menu built now shows the new marks.
  main.reset(form->BuildMenu(app::MenuId::Main, nullptr));
  EXPECT_TRUE(Action(*main, "SndMuteMI")->isChecked());
  EXPECT_TRUE(Action(*main, "Skin1")->isChecked());
  // The language item switches the next menu and dialog at once.
  Trigger(Action(*main, "LangEnMI"));
  main.reset(form->BuildMenu(app::MenuId::Main, nullptr));
  // After switching to English, both the caption and the access key change, as "&About
  // Vistello..." shows.
  EXPECT_EQ(Action(*main, "AboutMI")->text(), QStringLiteral("&About Vistello..."));
  EXPECT_EQ(Action(*main, "QuitPP")->text(), QStringLiteral("&Quit"));
  EXPECT_TRUE(Action(*main, "LangEnMI")->isChecked());
  // Switching back restores the Japanese captions in the very next menu built.
  Trigger(Action(*main, "LangJaMI"));
  main.reset(form->BuildMenu(app::MenuId::Main, nullptr));
  EXPECT_EQ(Action(*main, "AboutMI")->text(), QStringLiteral("バージョン情報...(&A)"));
}

// Letters and digits pass through as their character codes, the named keys map to the kVk
// constants, and any other key maps to kVkOther.
TEST_F(CalcFormTest, KeyCodesFollowTheWindowsKeys) {
  struct Case {
    int qt;
    int code;
  };
  for (const Case& c : std::initializer_list<Case>{{Qt::Key_A, 'A'},
                                                   {Qt::Key_Z, 'Z'},
                                                   {Qt::Key_0, '0'},
                                                   {Qt::Key_9, '9'},
                                                   {Qt::Key_Left, app::kVkLeft},
                                                   {Qt::Key_Down, app::kVkDown},
                                                   {Qt::Key_Insert, app::kVkInsert},
                                                   {Qt::Key_Delete, app::kVkDelete},
                                                   {Qt::Key_Enter, app::kVkReturn},
                                                   {Qt::Key_Tab, app::kVkTab},
                                                   // Punctuation must not pass for the arrows (% is 37 in Qt).
                                                   {Qt::Key_Percent, app::kVkOther},
                                                   {Qt::Key_ParenLeft, app::kVkOther},
                                                   {Qt::Key_Plus, app::kVkOther}}) {
    EXPECT_EQ(app::KeyCodeOf(c.qt), c.code) << c.qt;
  }
  // A one-character text maps to its single-byte code: a control character as itself, U+FF71 to
  // 0xB1, while a character with no single-byte code, such as hiragana, or an empty text gives 0.
  EXPECT_EQ(app::SingleByteCharacter(QStringLiteral("\r")), 0x0D);
  EXPECT_EQ(app::SingleByteCharacter(QString(QChar(0xFF71))), 0xB1);  // half-width katakana A
  EXPECT_EQ(app::SingleByteCharacter(QStringLiteral("あ")), 0);
  EXPECT_EQ(app::SingleByteCharacter(QString()), 0);
}

TEST_F(CalcFormTest, KeysPressTheSkinButtons) {
  auto form = Start();
  // The presses spell 1, 1 (Left is bound to the "1" button), +, 1, then Return for equals, so the
  // display ends at 11 + 1 = 12.
  Key(*form, Qt::Key_1, "1");
  Key(*form, Qt::Key_Left, "");  // bound to the same button
  Key(*form, Qt::Key_Plus, "+");
  Key(*form, Qt::Key_1, "1");
  Key(*form, Qt::Key_Percent, "%");  // no button of the skin, and no arrow either
  Key(*form, Qt::Key_Return, "\r");
  EXPECT_EQ(form->Core().Calc().CopyText(), "12");
  // Ctrl+C puts the displayed value on the clipboard.
  Key(*form, Qt::Key_C, "\x03", Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "12");
  Key(*form, Qt::Key_Escape, "\x1b");  // all clear
  EXPECT_EQ(form->Core().Calc().CopyText(), "0");
  // Ctrl+V reads the clipboard's text, full-width digits and group separators too.
  QGuiApplication::clipboard()->setText(QStringLiteral("１,２３４.５"));
  Key(*form, Qt::Key_V, "\x16", Qt::ControlModifier);
  // The full-width digits become ASCII and the comma is dropped, so "１,２３４.５" enters 1234.5.
  EXPECT_EQ(form->Core().Calc().CopyText(), "1234.5");
}

// Neither the skin change nor the key press writes the settings; only the quit does, and a fresh
// window then reads back both the skin slot and the displayed value.
TEST_F(CalcFormTest, ClosingSavesTheSettings) {
  {
    auto form = Start();
    form->show();
    std::unique_ptr<QMenu> main(form->BuildMenu(app::MenuId::Main, nullptr));
    Trigger(Action(*main, "Skin1"));
    Key(*form, Qt::Key_1, "1");
    // Nothing is on disk yet, even after the skin change.
    EXPECT_TRUE(Settings().empty());
    // Ctrl+Q hides the window and writes the settings at once, before the window is destroyed at
    // the end of the block.
    Key(*form, Qt::Key_Q, "\x11", Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(Settings().find("skin=1"), std::string::npos) << Settings();
  }
  // This second window starts over the same directory and picks up slot 1 and the value "1".
  auto form = Start();
  EXPECT_EQ(form->Core().CurrentSlot(), 1);
  EXPECT_EQ(form->Core().Calc().CopyText(), "1");
}

TEST_F(CalcFormTest, CtrlJTogglesTheJournalWindow) {
  auto form = Start();
  form->show();
  // Every key but Return carries the Key_1 code, and "+" differs only in its text; the journal
  // still records a plus, so the text picks the button here.
  for (const char* text : {"1", "+", "1", "\r"}) Key(*form, text[0] == '\r' ? Qt::Key_Return : Qt::Key_1, text);
  Key(*form, Qt::Key_J, "\x0a", Qt::ControlModifier);
  app::TJournalForm* journal = form->Journal();
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->windowTitle().toStdString(), "Journal");
  EXPECT_TRUE(journal->windowFlags() & Qt::Tool);
  // The journal is a tool window without a close button of its own.
  EXPECT_FALSE(journal->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(journal->minimumSize(), QSize(200, 120));
  EXPECT_EQ(journal->size(), QSize(200, 120));
  // The expected position is written as 100 + 200 + 8, which is x 308 at y 50.
  EXPECT_EQ(journal->pos(), QPoint(100 + 200 + 8, 50));
  QPlainTextEdit* memo = journal->JournalMemo();
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
  // The first line has no operator, each line puts a tab before its operand, and the result
  // follows "=", so the lines read 1, +1, =2.
  EXPECT_EQ(memo->toPlainText().toStdString(), "\t1\n+\t1\n=\t2");
  // All clear also empties the journal.
  Key(*form, Qt::Key_Escape, "\x1b");
  EXPECT_EQ(memo->toPlainText().toStdString(), "");
  Key(*form, Qt::Key_J, "\x0a", Qt::ControlModifier);
  // A second Ctrl+J closes the journal, and the window no longer hands out a pointer to it.
  EXPECT_EQ(form->Journal(), nullptr);
  // A window manager's own close box closes it the way the menu does.
  Key(*form, Qt::Key_J, "\x0a", Qt::ControlModifier);
  ASSERT_NE(form->Journal(), nullptr);
  form->Journal()->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->Journal(), nullptr);
  // Closing the journal from its own window also clears the check mark on the journal menu item.
  EXPECT_FALSE(form->Core().Menus().JournalItem().checked);
}

TEST_F(CalcFormTest, TheAboutDialogTakesTheLayout) {
  auto form = Start();
  form->show();
  int shown = 0;
  // The hook receives the dialog once it is shown, so the layout is checked on the real widgets.
  form->onAboutShown = [&](QDialog* d) {
    ++shown;
    auto* about = static_cast<app::TAboutForm*>(d);
    EXPECT_EQ(about->windowTitle().toStdString(), "バージョン情報");
    EXPECT_EQ(about->size(), QSize(kAboutWidth, kAboutHeight));
    EXPECT_EQ(about->ClockNameLabel->text().toStdString(), kAboutName);
    EXPECT_EQ(about->ClockNameLabel->geometry(), QRect(kAboutNameLeft, kAboutNameTop, kAboutNameWidth, kAboutNameHeight));
    EXPECT_EQ(about->AboutVersLabel->text().toStdString(), kAboutVersion);
    EXPECT_EQ(about->Copyright1Label->text().toStdString(), "");
    EXPECT_FALSE(about->aboutImage->isHidden());
    EXPECT_EQ(about->aboutImage->geometry(), QRect(kAboutPictureLeft, kAboutPictureTop, 16, 16));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(about->aboutImage)->text(QAccessible::Name), QStringLiteral("ロゴ"));
    EXPECT_EQ(about->okBtn->geometry(), QRect(200, 110, 75, 25));
    // The click is queued, so it fires after the hook returns, inside whatever loop runs the
    // dialog, and closes it; RunCommand can then return.
    QTimer::singleShot(0, about->okBtn, &QPushButton::click);
  };
  form->Core().RunCommand(form->Core().Menus().AboutItem());
  // The hook ran exactly once for the one command.
  EXPECT_EQ(shown, 1);
}

// Run under the sanitizer build, these leave nothing behind.
TEST_F(CalcFormTest, JournalAndAboutOpenAndCloseAHundredTimes) {
  auto form = Start();
  form->show();
  // Each About dialog accepts itself from a queued call, so every RunCommand below returns.
  form->onAboutShown = [](QDialog* d) { QTimer::singleShot(0, d, &QDialog::accept); };
  for (int i = 0; i < 100; ++i) {
    // Each journalMIClick toggles the journal, so every pass opens it and then closes it.
    form->Core().journalMIClick();
    ASSERT_NE(form->Journal(), nullptr);
    form->Core().journalMIClick();
    ASSERT_EQ(form->Journal(), nullptr);
    form->Core().RunCommand(form->Core().Menus().AboutItem());
  }
  // One more turn of the event loop before counting the dialogs left among the window's children.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->findChildren<QDialog*>().isEmpty());
  EXPECT_EQ(form->Journal(), nullptr);
}

TEST_F(CalcFormTest, ButtonsAreAccessiblePushButtons) {
  auto form = Start();
  form->show();
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->childCount(), 5);  // the display and four buttons
  QAccessibleInterface* display = window->child(0);
  EXPECT_EQ(display->role(), QAccessible::StaticText);
  std::vector<std::string> names;
  // Children 1 to 4 are the buttons, and indexOfChild must give back the index each was fetched
  // by.
  for (int i = 1; i < window->childCount(); ++i) {
    QAccessibleInterface* b = window->child(i);
    EXPECT_EQ(b->role(), QAccessible::Button);
    EXPECT_EQ(window->indexOfChild(b), i);
    names.push_back(b->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"1", "足す", "イコール", "オールクリア"}));
  QAccessibleInterface* one = window->child(1);
  // The first button's rectangle starts at the button area's origin, mapped to screen coordinates.
  EXPECT_EQ(one->rect(), QRect(form->mapToGlobal(QPoint(kAreaLeft, kAreaTop)), QSize(kButtonWidth, kButtonHeight)));
  QAccessibleActionInterface* press = one->actionInterface();
  ASSERT_NE(press, nullptr);
  // Two presses on "1", one on add, another "1", then equals: 11 + 1 = 12 on the display.
  press->doAction(QAccessibleActionInterface::pressAction());
  press->doAction(QAccessibleActionInterface::pressAction());
  window->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  press->doAction(QAccessibleActionInterface::pressAction());
  window->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(display->text(QAccessible::Value).toStdString(), "12");
  EXPECT_EQ(form->Core().Calc().CopyText(), "12");
}

TEST_F(CalcFormTest, TheDisplayIsTextAndValueAndTheWindowsAreWindows) {
  auto form = Start();
  form->show();
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  QAccessibleInterface* display = window->child(0);
  ASSERT_NE(display->textInterface(), nullptr);
  ASSERT_NE(display->valueInterface(), nullptr);
  // Start 0 with end -1 asks for the whole text.
  EXPECT_EQ(display->textInterface()->text(0, -1), QStringLiteral("0"));
  // Characters go straight to the core: 11 + 1 = 12.
  for (int ch : {'1', '+', '1', '1', '='}) form->Core().FormKeyPress(ch);
  EXPECT_EQ(display->textInterface()->text(0, -1), QStringLiteral("12"));
  EXPECT_EQ(display->textInterface()->characterCount(), 2);
  // The range 1 to 2 is the second character, the "2" of "12".
  EXPECT_EQ(display->textInterface()->text(1, 2), QStringLiteral("2"));
  EXPECT_EQ(display->valueInterface()->currentValue().toDouble(), 12.0);
  // The keys of the skin's key table, on the press action.
  QAccessibleInterface* one = window->child(1);
  EXPECT_EQ(one->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
            (QStringList{QStringLiteral("Left"), QStringLiteral("1")}));

  // The journal is opened for its accessible checks and closed again by the second click, so the
  // test leaves it shut.
  form->Core().journalMIClick();
  ASSERT_NE(form->Journal(), nullptr);
  QAccessibleInterface* journal = QAccessible::queryAccessibleInterface(form->Journal());
  EXPECT_EQ(journal->role(), QAccessible::Window);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Journal()->JournalMemo())->text(QAccessible::Name),
            QStringLiteral("ジャーナル"));
  form->Core().journalMIClick();
}

// Accessible names drop the "(&X)" access-key marks, and the key bindings give the access letter
// and, for items with a shortcut, that shortcut too.
TEST_F(CalcFormTest, MenuItemsReadWithoutTheirAccessKeyMarks) {
  auto form = Start();
  std::unique_ptr<QMenu> menu(form->BuildMenu(app::MenuId::Main, nullptr));
  QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu.get());
  ASSERT_NE(m, nullptr);
  std::vector<std::pair<std::string, std::string>> got;
  for (int i = 0; i < m->childCount(); ++i) {
    QAccessibleInterface* item = m->child(i);
    auto* action = qobject_cast<QAction*>(item->object());
    ASSERT_NE(action, nullptr);
    // Each child must be backed by a QAction; separators and hidden items are then skipped.
    if (item->role() == QAccessible::Separator || !action->isVisible()) continue;
    got.emplace_back(item->text(QAccessible::Name).toStdString(),
                     item->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()).join(';').toStdString());
  }
  // The shortcut is spelled in native text, so the expectation follows the platform's own
  // rendering of Ctrl.
  const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k).toString(QKeySequence::NativeText).toStdString(); };
  const std::vector<std::pair<std::string, std::string>> want{
      {"バージョン情報...", "A"}, {"スキン", "S"}, {"設定", "O"}, {"値をコピー", "C;;" + ctrl(Qt::Key_C)}, {"値を貼り付け", "V;;" + ctrl(Qt::Key_V)},
      {"ジャーナル", "J;;" + ctrl(Qt::Key_J)}, {"終了", "X;;" + ctrl(Qt::Key_Q)}};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vistello::test

int main(int argc, char** argv) {
  // The platform plugin is chosen when QApplication is constructed, so the variable must be set
  // before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object outlives every test, since every widget the tests create needs it.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
