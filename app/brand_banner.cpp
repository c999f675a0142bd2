/*
 * Builds the banner's controls in code and sends their events back to a few shared handlers, which
 * tell the controls apart by sender. Each clock tick moves the logo one pixel and turns it round
 * at ScrollStop or near the right edge, with the direction kept in a process-wide flag.
 * SetHomePage decides which icon comes last and so where ScrollStop stands. The help icon and the
 * help link meet in ShowHelpText, where a listener can refuse the dialog.
 */
#include "app/brand_banner.h"

#include "app/about_text.h"
#include "app/deployment.h"
#include "app/help_dialog.h"
#include "text/file_helpers.h"

bool g_BannerMovingLeft = false;

namespace {

using Banner = rg_CorvanePinPaiHengFuLei1;

constexpr const char16_t* kLinkFont = u", 9, 0, 0, 0, 0, 0";
// Colours hold blue in the high byte and red in the low one, so 0xFF8800 below is a blue and not
// an orange.
constexpr ColorRef kWhite = 0xFFFFFF;
// The address links: blue, and a pinkish red under the pointer.
constexpr ColorRef kAddressColour = 0xFF8800;
constexpr ColorRef kAddressHoverColour = 0x8050FF;
// The help link: green, and violet under the pointer.
constexpr ColorRef kHelpColour = 0x00A800;
constexpr ColorRef kHelpHoverColour = 0xFF2FA7;
// The gap between the last icon shown and the logo's left stop.
constexpr int32_t kStopGap = 20;

}  // namespace

Banner& Banner::operator=(const Banner& other) {
  if (this != &other) {
    PrepareOverwrite();
    CopyFieldsFrom(other);
  }
  return *this;
}

// The child ids 101 to 111 follow the order of the controls in Fields().
void Banner::BuildContent() {
  const CObjectPointer& self = self_.Pointer();
  SetResizedHandler(&MemberHandler<&Banner::OnResize>, self);

  Backdrop.SetBackgroundColour(kWhite);
  Backdrop.Create(this, 101, 0, 0, 2080, 90);

  BuildLink(HomePageLink, 102, 213, 64, u"软件主页");
  HomePageLink.SetAddress(kSiteAddress);
  HomePageLink.SetColours(kAddressColour, kAddressColour, kAddressHoverColour);

  // Without an address a press opens nothing; it only shows the help.
  HelpLink.SetAddressMode(false);
  BuildLink(HelpLink, 103, 21, 64, u"疑点说明");
  HelpLink.SetColours(kHelpColour, kHelpColour, kHelpHoverColour);

  DividerLine.SetBackgroundColour(0xFF000000);
  DividerLine.SetBorder(false);
  DividerLine.SetClientEdge(false);
  DividerLine.SetStaticEdge(true);
  DividerLine.Create(this, 104, 0, 89, 2080, 2);

  // At 113 and 72 wide, the caption is centred under the 64-wide contact icon at 117: both have
  // their middle at 149.
  BuildLink(ContactLink, 105, 113, 72, kContactText);
  ContactLink.SetAddress(kContactAddress);
  ContactLink.SetColours(kAddressColour, kAddressColour, kAddressHoverColour);

  ScrollClock.Create(this, 106, 925, 32, 26, 26);
  ScrollClock.SetTickHandler(&MemberHandler<&Banner::OnScrollTick>, self);
  ScrollClock.SetInterval(kScrollInterval);

  // Only its left edge counts: the logo's left stop.
  ScrollStop.Hide();
  ScrollStop.Create(this, 107, 301, 0, 16, 96);

  BuildIcon(LogoButton, 108, WinRect{424, 10, 424 + 195, 10 + 66}, 535, 536);
  BuildIcon(HomePageIcon, 109, WinRect{213, 0, 213 + 64, 64}, 537, 538);
  BuildIcon(ContactIcon, 110, WinRect{117, 0, 117 + 64, 64}, 539, 540);
  BuildIcon(HelpIcon, 111, WinRect{21, 0, 21 + 64, 64}, 541, 542);
}

// Gives each link the same pair of handlers. ShowHelpText ignores senders other than HelpLink, so
// a left press on an address link has no effect there.
void Banner::BuildLink(rg_ChaoLianJie& link, int32_t id, int32_t x, int32_t width,
                       const CWString& caption) {
  const CObjectPointer& self = self_.Pointer();
  link.SetText(caption);
  link.SetFontFromText(kLinkFont);
  link.SetBackgroundColour(kWhite);
  link.Create(this, id, x, 62, width, 24);
  link.SetLeftDownHandler(&MemberHandler<&Banner::ShowHelpText>, self);
  link.SetRightDownHandler(&MemberHandler<&Banner::FireClickEvent>, self);
}

void Banner::BuildIcon(rg_CorvaneAnNiu& icon, int32_t id, const WinRect& rect, int32_t normalImage,
                       int32_t hoverImage) {
  const CObjectPointer& self = self_.Pointer();
  // Background and border match the white backdrop, so the button's box does not stand out around
  // its picture.
  for (int s = 0; s < 3; ++s) {
    icon.backgroundColours.Entry(s) = kWhite;
    icon.borderColours.Entry(s) = kWhite;
  }
  // The picture starts at the button's left edge.
  icon.leftPadding = 0;
  icon.SetCursor(CursorShape::kHand);
  icon.Create(this, id, rect.left, rect.top, rect.Width(), rect.Height());
  icon.SetNormalImageFromResource(normalImage);
  icon.SetHoverImageFromResource(hoverImage);
  icon.SetClickHandler(&MemberHandler<&Banner::OnIconClick>, self);
  icon.SetRightClickHandler(&MemberHandler<&Banner::OnIconRightClick>, self);
}

// The address is stored even when it is "-1" and the controls are hidden, and the icon reads it
// back from the link on a click.
void Banner::SetHomePage(const CWString& address) {
  const bool shown = address != u"-1";
  HomePageLink.SetVisible(shown);
  HomePageIcon.SetVisible(shown);
  HomePageLink.SetAddress(address);
  HomePageLink.Invalidate();
  // With the positions from BuildContent, the stop goes to 213 + 64 + 20 = 297 when the home-page
  // icon shows, and to 117 + 64 + 20 = 201 when the contact icon is the last one.
  const rg_CorvaneAnNiu& lastIcon = shown ? HomePageIcon : ContactIcon;
  ScrollStop.SetPosition(lastIcon.GetLeft() + lastIcon.GetWidth() + kStopGap, ScrollStop.GetTop());
}

void Banner::SetRightClickedHandler(ComponentEventSlot::Handler h, const CObjectPointer& receiver) {
  SetComponentHandler(*this, RightClicked, h, receiver);
}

void Banner::SetHelpRequestedHandler(ComponentEventSlot::Handler h,
                                     const CObjectPointer& receiver) {
  SetComponentHandler(*this, HelpRequested, h, receiver);
}

void Banner::OnResize() {
  const int32_t width = GetClientWidth();
  Backdrop.Move(0, 0, width, Backdrop.GetHeight());
  DividerLine.SetSize(width, DividerLine.GetHeight());
  // The strip and its line set the banner's height.
  const int32_t height = Backdrop.GetHeight() + 1;
  // A backdrop 90 high gives 91, which just takes in the line on rows 89 and 90. The comparison
  // ends the chain if SetSize itself raises another resize.
  if (GetHeight() != height) SetSize(GetWidth(), height);
}

void Banner::OnScrollTick(CBaseObject* sender) {
  if (sender != &ScrollClock) return;
  const int32_t top = LogoButton.GetTop();
  // The position is tested after the move. With the stop at 297 the logo reaches 296 and then
  // turns; in a banner 1086 wide with margin 20, the 195-wide logo turns at left 872, where its
  // right edge is 1067.
  if (g_BannerMovingLeft) {
    LogoButton.SetPosition(LogoButton.GetLeft() - 1, top);
    if (LogoButton.GetLeft() < ScrollStop.GetLeft()) g_BannerMovingLeft = false;
  } else {
    LogoButton.SetPosition(LogoButton.GetLeft() + 1, top);
    if (LogoButton.GetLeft() + LogoButton.GetWidth() > GetClientWidth() - ScrollMargin) {
      g_BannerMovingLeft = true;
    }
  }
}

void Banner::OnIconClick(CBaseObject* sender) {
  if (sender == &LogoButton) {
    ShellOpen(kSiteAddress);
  } else if (sender == &HomePageIcon) {
    ShellOpen(HomePageLink.GetAddress());
  } else if (sender == &ContactIcon) {
    ShellOpen(ContactLink.GetAddress());
  } else if (sender == &HelpIcon) {
    // ShowHelpText drops any sender but the link, so the icon has to pass the link in its own
    // place.
    ShowHelpText(&HelpLink);
  }
}

void Banner::OnIconRightClick(CBaseObject* sender) {
  if (sender == &LogoButton) {
    // The flag and position are left alone, so a resumed logo goes on from where it stood.
    ScrollClock.SetInterval(ScrollClock.GetInterval() != 0 ? 0 : kScrollInterval);
  } else if (sender == &ContactIcon) {
    FireClickEvent();
  }
}

void Banner::ShowHelpText(CBaseObject* sender) {
  if (sender != &HelpLink) return;
  const auto veto = HelpRequested.Fire(this);
  // No result counts as consent, just as zero does.
  if (veto && *veto != 0) return;
  ShowHelpDialog(g_AboutText, u"疑点说明");
}

void Banner::FireClickEvent() { RightClicked.Fire(this); }
