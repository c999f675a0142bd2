/*
 * Turns a design text into a flat list of items and shows one top-level entry's part of it as a
 * pop-up. The tree exists only through order and level: an item's children are the deeper items
 * directly after it. Queries and TrackPopup call EnsureBuilt first, so parsing waits until the
 * menu is needed. The choice comes from the installed responder or, without one, from a real
 * toolkit menu.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "base/arrays.h"
#include "platform/ui/host_widgets.h"
#include "platform/ui/win_control.h"

namespace {
MenuResponder g_responder;

// Adds items[from..to) at `level` to a menu; deeper items go to sub-menus.
void AddItems(QMenu* menu, const std::vector<MenuItemInfo>& items, size_t from, size_t to,
              int level) {
  for (size_t i = from; i < to; ++i) {
    const MenuItemInfo& it = items[i];
    // Deeper items were already added by the recursive call for their parent.
    if (it.level != level) continue;
    // The children end at the first item that is not deeper. For levels 1, 2, 2, 1 starting at
    // index 0, end becomes 3, so items 1 and 2 form the sub-menu.
    size_t end = i + 1;
    while (end < to && items[end].level > level) ++end;
    if (it.separator) {
      menu->addSeparator();
    } else if (end > i + 1) {
      QMenu* sub = menu->addMenu(ToQString(it.caption));
      sub->setEnabled(it.enabled);
      AddItems(sub, items, i + 1, end, level + 1);
    } else {
      QString text = ToQString(it.caption);
      // The toolkit shows what follows the tab in the shortcut column, without binding a key.
      if (!it.shortcutText.IsEmpty()) text += QLatin1Char('\t') + ToQString(it.shortcutText);
      QAction* a = menu->addAction(text);
      a->setData(it.command);
      a->setEnabled(it.enabled);
    }
  }
}

}  // namespace

void SetMenuResponder(MenuResponder responder) { g_responder = std::move(responder); }

std::vector<MenuItemInfo> rg_CaiChanLei::Parse(const CWString& design) {
  std::vector<MenuItemInfo> items;
  CWString text = design;
  // With CRLF text the carriage return would otherwise stay in the last field of each line.
  text.Replace(u"\r", u"");
  for (const CWString& raw : SplitText(text, u"\n")) {
    CWString line = raw;
    int level = 0;
    while (level < line.Length() && line[level] == u'.') ++level;
    line = line.Mid(level);
    // Blank lines and lines of dots alone make no item.
    if (line.Trimmed().IsEmpty()) continue;
    rg_WenBenShuZuLei f = SplitText(line, u"|");
    MenuItemInfo it;
    it.level = level;
    // Missing trailing fields become empty or 0, so ".-" gives a level 1 separator with command 0.
    it.caption = f.GetCount() > 0 ? f[0] : CWString();
    it.separator = it.caption == u"-";
    it.name = f.GetCount() > 1 ? f[1] : CWString();
    it.command = f.GetCount() > 2 ? f[2].ToInt() : 0;
    it.shortcutText = f.GetCount() > 3 ? f[3] : CWString();
    items.push_back(it);
  }
  return items;
}

void rg_CaiChanLei::EnsureBuilt() {
  // A copy taken before this point holds no body and builds its own; later copies share this one,
  // including its enabled flags.
  if (body_) return;
  body_ = std::make_shared<CMenuBody>();
  body_->items = Parse(GetDesignText());
}

std::vector<MenuItemInfo> rg_CaiChanLei::GetItems() {
  EnsureBuilt();
  return body_->items;
}

void rg_CaiChanLei::EnableItem(int32_t command, bool enabled) {
  EnsureBuilt();
  for (auto& it : body_->items) {
    // There is no early exit, so items that share a command change together.
    if (!it.separator && it.command == command) it.enabled = enabled;
  }
}

bool rg_CaiChanLei::IsItemEnabled(int32_t command) {
  EnsureBuilt();
  for (auto& it : body_->items) {
    if (!it.separator && it.command == command) return it.enabled;
  }
  return false;
}

bool rg_CaiChanLei::HasItem(int32_t command) {
  EnsureBuilt();
  for (auto& it : body_->items) {
    if (!it.separator && it.command == command) return true;
  }
  return false;
}

int32_t rg_CaiChanLei::TrackPopup(int32_t topIndex, int32_t x, int32_t y, CWinControl* owner) {
  EnsureBuilt();
  const auto& items = body_->items;
  // An index that is not found leaves an empty range, which returns 0 below, as does a top-level
  // item without children.
  size_t from = items.size(), to = items.size();
  int32_t seen = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].level != 0) continue;
    // Counting starts at 0 and includes top-level separators. For levels 0, 1, 1, 0, 1 and
    // topIndex 1, from is 4 and to is 5.
    if (++seen == topIndex) {
      from = i + 1;
      to = from;
      while (to < items.size() && items[to].level > 0) ++to;
      break;
    }
  }
  if (from >= to) return 0;
  int32_t command = 0;
  if (g_responder) {
    MenuRequest r;
    r.items.assign(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(to));
    r.x = x;
    r.y = y;
    r.owner = owner ? owner->GetSystemHandle() : 0;
    command = g_responder(r);
    // A grayed item cannot be chosen.
    bool chosenEnabled = false;
    for (size_t i = from; i < to; ++i) {
      if (!items[i].separator && items[i].command == command && items[i].enabled) {
        chosenEnabled = true;
      }
    }
    // An answer that matches no enabled item of this pop-up counts as no choice.
    if (!chosenEnabled) command = 0;
  } else {
    QMenu menu(owner ? owner->HostWidget() : nullptr);
    AddItems(&menu, items, from, to, 1);
    QAction* a = menu.exec(QPoint(x, y));
    if (a) command = a->data().toInt();
  }
  // Command 0 means nothing was chosen, so an item without a command number is never posted.
  if (command != 0 && owner) owner->PostCommand(command);
  return command;
}
