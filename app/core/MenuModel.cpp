/*
 * Create builds the main popup menu as a tree of MenuItem, with fixed component names, commands,
 * shortcuts and initial checks, plus an empty debug menu; it then fills in the catalogue captions
 * through SetCaptions. Lookups walk the trees depth-first, with the parent before its children and
 * the first match winning. Find searches by name in main and then in debug, ItemFor searches by
 * command (and by tag for skins, languages and zooms) in main only, and ForShortcut searches by
 * key among the visible items of main. Skin items carry generated captions and no TextId, so a
 * change of language leaves them as they are.
 */
#include "app/core/MenuModel.h"


namespace vistello::app {
namespace {

// Indexed by slot, 0 to 15; one character per slot gives both the access key and the component
// name's suffix.
constexpr char kSlotKeys[] = "0123456789ABCDEF";

// A shortcutKey of 0 means no shortcut, because ShortcutIn matches on the key value.
MenuItem Item(std::string name, TextId text, Command command, int shortcutKey = 0) {
  MenuItem item;
  item.name = std::move(name);
  item.text = text;
  item.command = command;
  item.shortcutKey = shortcutKey;
  return item;
}

// A separator has no text and Command::None, so neither CaptionsIn nor any command lookup ever
// picks it.
MenuItem Separator(std::string name) {
  MenuItem item;
  item.name = std::move(name);
  item.separator = true;
  return item;
}

// The two roots pass nullopt and keep an empty caption.
MenuItem Submenu(std::string name, std::optional<TextId> text, std::vector<MenuItem> items) {
  MenuItem item;
  item.name = std::move(name);
  item.text = text;
  item.items = std::move(items);
  return item;
}

// The tag holds the LanguageChoice as an int, which is how LanguageItem finds the item again; Auto
// is the checked one at creation.
MenuItem LanguageChoiceItem(std::string name, TextId text, LanguageChoice choice) {
  MenuItem item = Item(std::move(name), text, Command::Language);
  item.tag = static_cast<int>(choice);
  item.checkable = true;
  item.radio = true;
  item.checked = choice == LanguageChoice::Auto;
  return item;
}

// Items without a TextId keep their caption, so the skin captions survive a change of language.
void CaptionsIn(MenuItem& root, Language language) {
  if (root.text) root.caption = std::string(Text(language, *root.text));
  for (MenuItem& child : root.items) CaptionsIn(child, language);
}

MenuItem Check(MenuItem item) {
  item.checkable = true;
  return item;
}

MenuItem Hidden(MenuItem item) {
  item.visible = false;
  return item;
}

// The template lets one walk serve both the const and the non-const lookups, with Item deduced as
// const MenuItem in the const case.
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
  // Only these three commands have several items, told apart by tag; for any other command the tag
  // is ignored and the first item in tree order wins.
  const bool tagged = command == Command::Skin || command == Command::Language || command == Command::Zoom;
  if (root.command == command && (!tagged || root.tag == tag)) return &root;
  for (auto& child : root.items) {
    if (Item* found = CommandIn(child, command, tag)) return found;
  }
  return nullptr;
}

// The root itself is never tested, and a hidden item is skipped together with its whole submenu,
// so Ctrl+J finds nothing while the journal item stays hidden.
const MenuItem* ShortcutIn(const MenuItem& root, int key) {
  for (const MenuItem& child : root.items) {
    if (!child.visible) continue;
    if (child.shortcutKey == key && child.command != Command::None) return &child;
    if (const MenuItem* found = ShortcutIn(child, key)) return found;
  }
  return nullptr;
}

// One of the radio items that pick the zoom.
MenuItem Zoom(std::string name, TextId text, int percent) {
  MenuItem item = Check(Item(std::move(name), text, Command::Zoom));
  item.tag = percent;
  item.radio = true;
  // 100 percent is the checked zoom at creation.
  item.checked = percent == 100;
  return item;
}

// "Skin&0" ... "Skin&9", "Skin10(&A)" ... "Skin15(&F)": the captions before start-up.
std::string DefaultSkinCaption(int slot) {
  // Slot 3 gives "Skin&3", and slot 12 gives "Skin12(&C)".
  if (slot < 10) return "Skin&" + std::to_string(slot);
  return "Skin" + std::to_string(slot) + "(&" + kSlotKeys[slot] + ")";
}

// The component name of skin item `slot`: Skin0 ... Skin9, SkinA ... SkinF.
std::string SkinItemName(int slot) { return std::string("Skin") + kSlotKeys[slot]; }

}  // namespace

MenuModel MenuModel::Create(Language language) {
  std::vector<MenuItem> skins;
  // Names and captions index kSlotKeys by slot, so this loop relies on kMaxSkins being at most 16;
  // slot 0 starts checked.
  for (int slot = 0; slot < skin::kMaxSkins; ++slot) {
    MenuItem item;
    item.name = SkinItemName(slot);
    item.caption = DefaultSkinCaption(slot);
    item.command = Command::Skin;
    item.checkable = true;
    item.tag = slot;
    item.radio = true;
    item.checked = slot == 0;
    skins.push_back(std::move(item));
  }
  MenuModel model;
  // These names are the ones front ends pass to Find; the shortcut letters are the upper-case key
  // codes ShortcutIn matches against.
  model.main = Submenu("MainPopupMenu", std::nullopt,
                       {
                           Item("AboutMI", TextId::MenuAbout, Command::About),
                           Separator("N6"),
                           Submenu("SkinSelMI", TextId::MenuSkin, std::move(skins)),
                           Submenu("N2", TextId::MenuSettings,
                                   {
                                       Check(Item("SndMuteMI", TextId::MenuSoundMute, Command::SoundMute)),
                                       Check(Item("ClearOnRunMI", TextId::MenuClearOnRun, Command::ClearOnRun)),
                                       Hidden(Item("N4", TextId::MenuCopyInternal, Command::CopyInternal)),
                                       Hidden(Item("N5", TextId::MenuAlwaysOnTop, Command::AlwaysOnTop)),
                                       Submenu("LanguageMI", TextId::MenuLanguage,
                                               {
                                                   LanguageChoiceItem("LangAutoMI", TextId::MenuLanguageAuto,
                                                                LanguageChoice::Auto),
                                                   LanguageChoiceItem("LangJaMI", TextId::MenuLanguageJapanese,
                                                                LanguageChoice::Japanese),
                                                   LanguageChoiceItem("LangEnMI", TextId::MenuLanguageEnglish,
                                                                LanguageChoice::English),
                                               }),
                                       Separator("N7"),
                                       Zoom("Zoom100MI", TextId::MenuZoom100, 100),
                                       Zoom("Zoom150MI", TextId::MenuZoom150, 150),
                                       Zoom("Zoom200MI", TextId::MenuZoom200, 200),
                                   }),
                           Separator("N3"),
                           Item("CopyPP", TextId::MenuCopy, Command::Copy, 'C'),
                           Item("PastePP", TextId::MenuPaste, Command::Paste, 'V'),
                           Hidden(Check(Item("journalMI", TextId::MenuJournal, Command::Journal, 'J'))),
                           Separator("N1"),
                           Item("QuitPP", TextId::MenuQuit, Command::Quit, 'Q'),
                       });
  model.debug = Submenu("DebugPopupMenu", std::nullopt, {});
  // Captions are filled in last, once both trees are complete, so every item with a TextId gets
  // one.
  model.SetCaptions(language);
  return model;
}

void MenuModel::SetCaptions(Language language) {
  CaptionsIn(main, language);
  CaptionsIn(debug, language);
}

MenuItem* MenuModel::Find(std::string_view name) {
  if (MenuItem* found = FindIn(main, name)) return found;
  return FindIn(debug, name);
}

const MenuItem* MenuModel::Find(std::string_view name) const {
  if (const MenuItem* found = FindIn(main, name)) return found;
  return FindIn(debug, name);
}

// Only a command and tag that the main menu holds may be asked for, such as zoom 100, 150 or 200;
// the result is dereferenced as it is, and the debug menu is not searched.
MenuItem& MenuModel::ItemFor(Command command, int tag) { return *CommandIn(main, command, tag); }

const MenuItem& MenuModel::ItemFor(Command command, int tag) const { return *CommandIn(main, command, tag); }

const MenuItem* MenuModel::ForShortcut(int key) const { return ShortcutIn(main, key); }

}  // namespace vistello::app
