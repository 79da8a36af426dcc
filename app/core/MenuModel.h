// The main window's popup menus as data: what each item says, its shortcut,
// check mark and visibility, and the command it runs. Front ends build their
// menus from this model; the core changes it and runs the commands.
#pragma once

#include <array>
#include <string>
#include <vector>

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
  Copy,
  Paste,
  Journal,
  Quit,
};

// A shortcut is Ctrl with one key, named by its key code (an upper-case letter).
struct MenuItem {
  std::string name;     // the component's name (AboutMI, Skin3, ...)
  std::string caption;  // UTF-8, with "&" before the access key; empty for a separator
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
  static MenuModel Create();

  // Finds an item by its component name; null when there is none.
  MenuItem* Find(std::string_view name);
  const MenuItem* Find(std::string_view name) const;
  MenuItem& SkinItem(int slot);
  // The visible item whose shortcut is Ctrl + `key`, or null.
  const MenuItem* ForShortcut(int key) const;
};

// "Skin&0" ... "Skin&9", "Skin10(&A)" ... "Skin15(&F)": the captions before start-up.
std::string DefaultSkinCaption(int slot);
// The component name of skin item `slot`: Skin0 ... Skin9, SkinA ... SkinF.
std::string SkinItemName(int slot);

}  // namespace vistello::app
