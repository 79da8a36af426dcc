#include "app/core/MenuModel.h"


namespace vistello::app {
namespace {

constexpr char kSlotKeys[] = "0123456789ABCDEF";

MenuItem Item(std::string name, std::string caption, Command command, int shortcutKey = 0) {
  MenuItem item;
  item.name = std::move(name);
  item.caption = std::move(caption);
  item.command = command;
  item.shortcutKey = shortcutKey;
  return item;
}

MenuItem Separator(std::string name) {
  MenuItem item;
  item.name = std::move(name);
  item.separator = true;
  return item;
}

MenuItem Submenu(std::string name, std::string caption, std::vector<MenuItem> items) {
  MenuItem item = Item(std::move(name), std::move(caption), Command::None);
  item.items = std::move(items);
  return item;
}

MenuItem Check(MenuItem item) {
  item.checkable = true;
  return item;
}

MenuItem Hidden(MenuItem item) {
  item.visible = false;
  return item;
}

template <typename Item>
Item* FindIn(Item& root, std::string_view name) {
  if (root.name == name) return &root;
  for (auto& child : root.items) {
    if (Item* found = FindIn(child, name)) return found;
  }
  return nullptr;
}

template <typename Item>
Item* CommandIn(Item& root, Command command, int tag) {
  const bool tagged = command == Command::Skin || command == Command::Zoom;
  if (root.command == command && (!tagged || root.tag == tag)) return &root;
  for (auto& child : root.items) {
    if (Item* found = CommandIn(child, command, tag)) return found;
  }
  return nullptr;
}

const MenuItem* ShortcutIn(const MenuItem& root, int key) {
  for (const MenuItem& child : root.items) {
    if (!child.visible) continue;
    if (child.shortcutKey == key && child.command != Command::None) return &child;
    if (const MenuItem* found = ShortcutIn(child, key)) return found;
  }
  return nullptr;
}

// One of the radio items that pick the zoom.
MenuItem Zoom(std::string name, std::string caption, int percent) {
  MenuItem item = Check(Item(std::move(name), std::move(caption), Command::Zoom));
  item.tag = percent;
  item.radio = true;
  item.checked = percent == 100;
  return item;
}

// "Skin&0" ... "Skin&9", "Skin10(&A)" ... "Skin15(&F)": the captions before start-up.
std::string DefaultSkinCaption(int slot) {
  if (slot < 10) return "Skin&" + std::to_string(slot);
  return "Skin" + std::to_string(slot) + "(&" + kSlotKeys[slot] + ")";
}

// The component name of skin item `slot`: Skin0 ... Skin9, SkinA ... SkinF.
std::string SkinItemName(int slot) { return std::string("Skin") + kSlotKeys[slot]; }

}  // namespace

MenuModel MenuModel::Create() {
  std::vector<MenuItem> skins;
  for (int slot = 0; slot < skin::kMaxSkins; ++slot) {
    MenuItem item = Check(Item(SkinItemName(slot), DefaultSkinCaption(slot), Command::Skin));
    item.tag = slot;
    item.radio = true;
    item.checked = slot == 0;
    skins.push_back(std::move(item));
  }
  MenuModel model;
  model.main = Submenu("MainPopupMenu", "",
                       {
                           Item("AboutMI", "バージョン情報...(&A)", Command::About),
                           Separator("N6"),
                           Submenu("SkinSelMI", "スキン(&S)", std::move(skins)),
                           Submenu("N2", "設定(&O)",
                                   {
                                       Check(Item("SndMuteMI", "音声ミュート(&M)", Command::SoundMute)),
                                       Check(Item("ClearOnRunMI", "起動時にクリアー(&S)", Command::ClearOnRun)),
                                       Hidden(Item("N4", "コピー時に内部表現でコピー(&C)", Command::CopyInternal)),
                                       Hidden(Item("N5", "常に最前面に表示(&F)", Command::AlwaysOnTop)),
                                       Separator("N7"),
                                       Zoom("Zoom100MI", "表示倍率 100%(&1)", 100),  // "Zoom 100%"
                                       Zoom("Zoom150MI", "表示倍率 150%(&5)", 150),  // "Zoom 150%"
                                       Zoom("Zoom200MI", "表示倍率 200%(&2)", 200),  // "Zoom 200%"
                                   }),
                           Separator("N3"),
                           Item("CopyPP", "値をコピー(&C)", Command::Copy, 'C'),
                           Item("PastePP", "値を貼り付け(&V)", Command::Paste, 'V'),
                           Hidden(Check(Item("journalMI", "ジャーナル(&J)", Command::Journal, 'J'))),
                           Separator("N1"),
                           Item("QuitPP", "終了(&X)", Command::Quit, 'Q'),
                       });
  model.debug = Submenu("DebugPopupMenu", "", {});
  return model;
}

MenuItem* MenuModel::Find(std::string_view name) {
  if (MenuItem* found = FindIn(main, name)) return found;
  return FindIn(debug, name);
}

const MenuItem* MenuModel::Find(std::string_view name) const {
  if (const MenuItem* found = FindIn(main, name)) return found;
  return FindIn(debug, name);
}

MenuItem& MenuModel::ItemFor(Command command, int tag) { return *CommandIn(main, command, tag); }

const MenuItem& MenuModel::ItemFor(Command command, int tag) const { return *CommandIn(main, command, tag); }

const MenuItem* MenuModel::ForShortcut(int key) const { return ShortcutIn(main, key); }

}  // namespace vistello::app
