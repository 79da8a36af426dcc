// The main window on Qt's offscreen platform over a fixture archive: start-up,
// menus, commands, keys and the settings written when it goes away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FixtureArchive.h"
#include "app/CalcForm.h"
#include "resutil/ResArchive.h"

namespace vistello::test {
namespace {

using app::TCalcForm;
namespace fs = std::filesystem;

class CalcFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(VISTELLO_TEST_TMP) / ("form-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The fixture stands in for the program's own file with its appended archive.
    const fs::path archive = dir_ / "Vistello";
    const std::vector<std::uint8_t> bytes = BuildFixtureArchive();
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    SetProgramFile(archive.string());
    places_.fileName = "Vistello.ini";
    places_.programDir = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<TCalcForm> Start() {
    auto form = std::make_unique<TCalcForm>(instance_, app::FormOptions{.settingsPlaces = places_});
    EXPECT_TRUE(form->StartUpOk());
    return form;
  }
  std::string Settings() const {
    std::ifstream in(dir_ / "Vistello.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Key(QWidget& w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&w, &press);
  }

  fs::path dir_;
  SettingsPlaces places_;
  app::InstanceState instance_;
};

struct MenuItem {
  const char* name;
  const char* text;  // null for a separator
  const char* shortcut;
  bool visible;
};

void ExpectMenu(const QMenu& menu, const std::vector<MenuItem>& want) {
  const QList<QAction*> got = menu.actions();
  ASSERT_EQ(static_cast<std::size_t>(got.size()), want.size()) << menu.objectName().toStdString();
  for (std::size_t i = 0; i < want.size(); ++i) {
    const QAction* a = got[static_cast<qsizetype>(i)];
    const MenuItem& w = want[i];
    SCOPED_TRACE(w.name);
    EXPECT_EQ(a->objectName().toStdString(), w.name);
    EXPECT_EQ(a->isSeparator(), w.text == nullptr);
    if (w.text) {
      EXPECT_EQ(a->text().toStdString(), w.text);
    }
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText).toStdString(), w.shortcut);
    EXPECT_EQ(a->isVisible(), w.visible);
  }
}

TEST_F(CalcFormTest, MenusHaveEveryItem) {
  auto form = Start();
  ExpectMenu(*form->MainPopupMenu, {
                                       {"AboutMI", "バージョン情報...(&A)", "", true},
                                       {"N6", nullptr, "", true},
                                       {"SkinSelMI", "スキン(&S)", "", true},
                                       {"N2", "設定(&O)", "", true},
                                       {"N3", nullptr, "", true},
                                       {"CopyPP", "値をコピー(&C)", "Ctrl+C", true},
                                       {"journalMI", "ジャーナル(&J)", "Ctrl+J", true},  // the fixture has the journal
                                       {"N1", nullptr, "", true},
                                       {"QuitPP", "終了(&X)", "Ctrl+Q", true},
                                   });
  ExpectMenu(*form->N2->menu(), {
                                    {"SndMuteMI", "音声ミュート(&M)", "", true},
                                    {"ClearOnRunMI", "起動時にクリアー(&S)", "", true},
                                    {"N4", "コピー時に内部表現でコピー(&C)", "", false},
                                    {"N5", "常に最前面に表示(&F)", "", false},
                                });
  std::vector<MenuItem> skins = {{"Skin0", "Alpha(&0)", "", true}, {"Skin1", "Beta(&1)", "", true}};
  static const char* const kNames[] = {"Skin2", "Skin3", "Skin4", "Skin5", "Skin6", "Skin7", "Skin8",
                                       "Skin9", "SkinA", "SkinB", "SkinC", "SkinD", "SkinE", "SkinF"};
  static const char* const kCaptions[] = {"Skin&2", "Skin&3", "Skin&4", "Skin&5", "Skin&6", "Skin&7",
                                          "Skin&8", "Skin&9", "Skin10(&A)", "Skin11(&B)", "Skin12(&C)",
                                          "Skin13(&D)", "Skin14(&E)", "Skin15(&F)"};
  for (int i = 0; i < 14; ++i) skins.push_back({kNames[i], kCaptions[i], "", false});
  ExpectMenu(*form->SkinSelMI->menu(), skins);
  EXPECT_TRUE(form->SkinItems[0]->isChecked());
  EXPECT_TRUE(form->DebugPopupMenu->actions().isEmpty());
}

TEST_F(CalcFormTest, OptionsToggleTheirMarks) {
  auto form = Start();
  EXPECT_FALSE(form->SndMuteMI->isChecked());
  form->SndMuteMI->trigger();
  EXPECT_TRUE(form->SndMuteMI->isChecked());
  EXPECT_TRUE(form->SoundMute());
  form->SndMuteMI->trigger();
  EXPECT_FALSE(form->SndMuteMI->isChecked());
  EXPECT_FALSE(form->SoundMute());
  form->ClearOnRunMI->trigger();
  EXPECT_TRUE(form->ClearOnRunMI->isChecked());
}

TEST_F(CalcFormTest, SkinMenuSwitchesAndResizes) {
  auto form = Start();
  form->show();
  EXPECT_EQ(form->size(), QSize(200, 120));
  EXPECT_EQ(form->pos(), QPoint(100, 50));
  form->SkinItems[1]->trigger();
  EXPECT_EQ(form->size(), QSize(260, 180));
  EXPECT_EQ(form->Surface().Width(), 260);
  EXPECT_EQ(form->Surface().Height(), 180);
  EXPECT_TRUE(form->SkinItems[1]->isChecked());
  // A slot outside the catalogue loads nothing; the mark stays where it was.
  form->Skin0Click(form->SkinItems[5]);
  EXPECT_TRUE(form->SkinItems[1]->isChecked());
  EXPECT_EQ(form->size(), QSize(260, 180));
}

TEST_F(CalcFormTest, KeysPressTheSkinButtons) {
  auto form = Start();
  Key(*form, Qt::Key_1, "1");
  Key(*form, Qt::Key_1, "1");
  Key(*form, Qt::Key_Plus, "+");
  Key(*form, Qt::Key_1, "1");
  Key(*form, Qt::Key_7, "7");  // no button of the skin
  Key(*form, Qt::Key_Return, "\r");
  EXPECT_EQ(form->Calc().CopyText(), "12");
  form->CopyPP->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "12");
  Key(*form, Qt::Key_Escape, "\x1b");  // all clear
  EXPECT_EQ(form->Calc().CopyText(), "0");
}

TEST_F(CalcFormTest, QuitClosesAndTheSettingsAreSaved) {
  {
    auto form = Start();
    form->show();
    form->SkinItems[1]->trigger();
    form->SndMuteMI->trigger();
    Key(*form, Qt::Key_1, "1");
    form->QuitPP->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Settings().empty()) << "written before the window went away";
  }
  const std::string saved = Settings();
  for (const char* line : {"skin=1", "soundMute=1", "clearOnRun=0", "FormLeft=100", "FormTop=50", "inputLetter=1",
                           "journalData="}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " missing in\n" << saved;
  }
  // The next start takes them up again.
  auto form = Start();
  EXPECT_TRUE(form->SkinItems[1]->isChecked());
  EXPECT_TRUE(form->SndMuteMI->isChecked());
  EXPECT_EQ(form->Calc().CopyText(), "1");
}

}  // namespace
}  // namespace vistello::test

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
