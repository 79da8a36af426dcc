// The main window's popup menus as data: what each item says, its shortcut,
// check mark and visibility, and the command it runs. Front ends build their
// menus from this model; the core changes it and runs the commands.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Language.h"
#include "app/core/Texts.h"
#include "skin/InitData.h"

namespace vistello::app {

enum class Command {
  None,  // separators and submenus
  About,
  Skin,  // item's `tag` is the skin slot
  SoundMute,
  ClearOnRun,
  CopyInternal,  // never visible
  AlwaysOnTop,   // never visible
  Language,      // item's `tag` is the LanguageChoice
  Copy,
  Paste,
  Journal,
  Quit,
  Zoom,  // item's `tag` is the zoom in percent
};

// A shortcut is Ctrl with one key, named by its key code (an upper-case letter).
struct MenuItem {
  std::string name;     // the component's name (AboutMI, Skin3, ...)
  std::string caption;  // UTF-8, with "&" before the access key; empty for a separator
  std::optional<TextId> text;  // where the caption comes from, when from the catalogue
  Command command = Command::None;
  int tag = 0;
  int shortcutKey = 0;  // 0: none; else Ctrl + this key
  bool separator = false;
  bool visible = true;
  bool checkable = false;
  bool radio = false;  // one of a group where exactly one is checked
  bool checked = false;
  std::vector<MenuItem> items;  // a submenu when not empty
};

struct MenuModel {
  MenuItem main;   // MainPopupMenu
  MenuItem debug;  // DebugPopupMenu: no items

  // The items at creation, before start-up names the skins.
  static MenuModel Create(Language language = Language::Japanese);
  // Every caption that comes from the catalogue, in `language`.
  void SetCaptions(Language language);

  // Finds an item by its component name (as front ends tag their menu
  // entries); null when there is none.
  MenuItem* Find(std::string_view name);
  const MenuItem* Find(std::string_view name) const;
  // The visible item whose shortcut is Ctrl + `key`, or null.
  const MenuItem* ForShortcut(int key) const;

  // The items of the main menu's commands; `slot` is 0 to skin::kMaxSkins - 1.
  MenuItem& AboutItem() { return ItemFor(Command::About); }
  MenuItem& SkinItem(int slot) { return ItemFor(Command::Skin, slot); }
  MenuItem& MuteItem() { return ItemFor(Command::SoundMute); }
  MenuItem& ClearOnRunItem() { return ItemFor(Command::ClearOnRun); }
  MenuItem& CopyItem() { return ItemFor(Command::Copy); }
  MenuItem& PasteItem() { return ItemFor(Command::Paste); }
  MenuItem& JournalItem() { return ItemFor(Command::Journal); }
  MenuItem& QuitItem() { return ItemFor(Command::Quit); }
  MenuItem& LanguageItem(LanguageChoice choice) { return ItemFor(Command::Language, static_cast<int>(choice)); }
  MenuItem& ZoomItem(int percent) { return ItemFor(Command::Zoom, percent); }
  const MenuItem& AboutItem() const { return ItemFor(Command::About); }
  const MenuItem& SkinItem(int slot) const { return ItemFor(Command::Skin, slot); }
  const MenuItem& MuteItem() const { return ItemFor(Command::SoundMute); }
  const MenuItem& ClearOnRunItem() const { return ItemFor(Command::ClearOnRun); }
  const MenuItem& CopyItem() const { return ItemFor(Command::Copy); }
  const MenuItem& PasteItem() const { return ItemFor(Command::Paste); }
  const MenuItem& JournalItem() const { return ItemFor(Command::Journal); }
  const MenuItem& QuitItem() const { return ItemFor(Command::Quit); }
  const MenuItem& LanguageItem(LanguageChoice choice) const {
    return ItemFor(Command::Language, static_cast<int>(choice));
  }
  const MenuItem& ZoomItem(int percent) const { return ItemFor(Command::Zoom, percent); }

 private:
  // The main menu's item that runs `command` (with `tag` for a skin, a language or a zoom); every
  // command of the accessors above has exactly one.
  MenuItem& ItemFor(Command command, int tag = 0);
  const MenuItem& ItemFor(Command command, int tag = 0) const;
};

}  // namespace vistello::app
