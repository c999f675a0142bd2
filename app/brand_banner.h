#pragma once

#include <cstdint>

#include "base/sync.h"
#include "components/button.h"
#include "components/component_events.h"
#include "platform/ui/clock.h"
#include "platform/ui/hyperlink.h"
#include "platform/ui/label.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/win_container.h"

// The logo's direction, shared by every banner of the process: it starts
// moving right and is never reset.
extern bool g_BannerMovingLeft;

// The brand banner across the top of the main window: a white strip with
// three icons and their link captions (help, contact, home page), a logo
// that glides to and fro one pixel every 20 ms, and a sunken line under it.
//
// Rules:
// - The logo moves between the left edge of ScrollStop and the banner's
//   right edge less ScrollMargin, turning one pixel beyond each end; a
//   right-click on it pauses or resumes it.
// - The logo opens the site address; the home-page icon and link the
//   address given to SetHomePage; the contact icon and link the contact
//   address. Links open through the shell-open function of the window
//   layer, icons through ShellOpen. A failed open is not reported.
// - The help icon and link raise HelpRequested (a non-zero result vetoes)
//   and then show the program's help text.
// - Right-presses on the links and right-clicks on the contact icon raise
//   RightClicked.
class rg_CorvanePinPaiHengFuLei1 : public CObjectOf<rg_CorvanePinPaiHengFuLei1, rg_ZuJianBuJuQi> {
 public:
  static constexpr const char* kClassName =
      "rg_Corvane_GongNengChuangKou::rg_CorvanePinPaiHengFuLei1";
  static constexpr auto Fields() {
    using T = rg_CorvanePinPaiHengFuLei1;
    return std::make_tuple(fields::Identity(&T::Backdrop), fields::Identity(&T::HomePageLink),
                           fields::Identity(&T::HelpLink), fields::Identity(&T::DividerLine),
                           fields::Identity(&T::ContactLink), fields::Identity(&T::ScrollClock),
                           fields::Identity(&T::ScrollStop), fields::Identity(&T::LogoButton),
                           fields::Identity(&T::HomePageIcon), fields::Identity(&T::ContactIcon),
                           fields::Identity(&T::HelpIcon), fields::Deep(&T::ScrollMargin),
                           fields::Skip(&T::RightClicked), fields::Skip(&T::HelpRequested));
  }
  static constexpr int32_t kScrollInterval = 20;
  static constexpr int32_t kDesignWidth = 1086;
  static constexpr int32_t kDesignHeight = 91;

  rg_CorvanePinPaiHengFuLei1() = default;
  rg_CorvanePinPaiHengFuLei1(const rg_CorvanePinPaiHengFuLei1&) = delete;
  rg_CorvanePinPaiHengFuLei1& operator=(const rg_CorvanePinPaiHengFuLei1& other);

  int32_t GetDesignWidth() const override { return kDesignWidth; }
  int32_t GetDesignHeight() const override { return kDesignHeight; }
  void BuildContent() override;

  // The product page: shown on the home-page icon and link, or both hidden
  // when the address is "-1"; the logo's left stop follows the last icon
  // shown.
  void SetHomePage(const CWString& address);
  void SetRightClickedHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);
  void SetHelpRequestedHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver);

  // Event handlers; public so that tests can drive them.
  void OnResize();
  void OnScrollTick(CBaseObject* sender);
  void OnIconClick(CBaseObject* sender);
  void OnIconRightClick(CBaseObject* sender);
  void ShowHelpText(CBaseObject* sender);
  void FireClickEvent();

  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in stream order.
  rg_TuPianKuang Backdrop;
  rg_ChaoLianJie HomePageLink;
  rg_ChaoLianJie HelpLink;
  rg_BiaoQian DividerLine;
  rg_ChaoLianJie ContactLink;
  rg_ShiZhong ScrollClock;
  rg_BiaoQian ScrollStop;
  rg_CorvaneAnNiu LogoButton;
  rg_CorvaneAnNiu HomePageIcon;
  rg_CorvaneAnNiu ContactIcon;
  rg_CorvaneAnNiu HelpIcon;
  int32_t ScrollMargin = 20;
  ComponentEventSlot RightClicked;
  ComponentEventSlot HelpRequested;

 private:
  void BuildLink(rg_ChaoLianJie& link, int32_t id, int32_t x, int32_t width,
                 const CWString& caption);
  void BuildIcon(rg_CorvaneAnNiu& icon, int32_t id, const WinRect& rect, int32_t normalImage,
                 int32_t hoverImage);

  CSelfPointer self_{this};
};
