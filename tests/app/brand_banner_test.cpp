/*
 * Exercises the banner in a test window with simulated clicks and a clock that is advanced by
 * hand. Addresses leave the banner by two routes that are recorded apart: the icons and the logo
 * start xdg-open through the process launcher, into launcher.opened, while the links go through
 * the shell-open function, into linkOpened. The banner's two events, right click and help request,
 * reach a Receiver, whose answer to the second decides whether the help text appears. The logo's
 * direction lives in the global g_BannerMovingLeft, so the fixture resets it before each test.
 */
#include "app/brand_banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/about_text.h"
#include "app/deployment.h"
#include "base/data_stream.h"
#include "platform/os/process_launcher.h"
#include "platform/ui/clock.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/test_input.h"
#include "tests/app/dialog_closer.h"
#include "tests/ui_common/gui_test_support.h"

namespace {

using Banner = rg_CorvanePinPaiHengFuLei1;

// Records what the shell would open; nothing is started.
class RecordingLauncher : public IProcessLauncher {
 public:
  // The launcher is installed for exactly its own lifetime, so as a fixture member it is in place
  // before SetUp creates the banner.
  RecordingLauncher() { SetProcessLauncher(this); }
  ~RecordingLauncher() override { SetProcessLauncher(nullptr); }
  bool Start(const std::vector<std::string>& argv) override {
    // Only a plain "xdg-open <address>" is written down; any other command line is accepted but
    // leaves no trace in opened.
    if (argv.size() == 2 && argv[0] == "xdg-open") opened.push_back(argv[1]);
    return true;
  }
  int Run(const std::vector<std::string>&, int) override { return -1; }
  bool HasProgram(const std::string&) override { return false; }
  std::vector<std::string> opened;
};

// Target of the banner's events. The handlers are bound with the object pointer taken from self,
// and helpVeto is what the help handler answers: 0 lets the text appear, 1 holds it back.
class Receiver : public CBaseObject {
 public:
  std::vector<std::string> events;
  int32_t helpVeto = 0;
  CSelfPointer self{this};
};

// The cast holds because SetUp binds this handler to a Receiver and nothing else.
int32_t OnRightClicked(CBaseObject* r, CBaseObject*, intptr_t) {
  static_cast<Receiver*>(r)->events.push_back("right");
  return 0;
}
int32_t OnHelpRequested(CBaseObject* r, CBaseObject*, intptr_t) {
  auto* receiver = static_cast<Receiver*>(r);
  receiver->events.push_back("help");
  return receiver->helpVeto;
}

class BrandBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The direction is global and outlives a banner; without this reset a test that ends with the
    // logo moving left would make the next one start that way.
    g_BannerMovingLeft = false;
    g_AboutText = u"关于本程序\r\n第二行";
    SetShellOpenFunction([this](const CWString& target) {
      linkOpened.push_back(target.ToUtf8());
      return true;
    });
    // Created at the top left corner of the form, so the child rectangles expected below can be
    // given in plain banner coordinates.
    ASSERT_TRUE(banner.Create(&window.form, 115, 0, 0));
    banner.SetRightClickedHandler(&OnRightClicked, receiver.self.Pointer());
    banner.SetHelpRequestedHandler(&OnHelpRequested, receiver.self.Pointer());
    // Lets the events raised by the creation run before a test measures or clicks anything.
    PumpEvents();
  }
  void TearDown() override {
    // The installed function captures this fixture, so it has to go before the fixture does.
    SetShellOpenFunction(nullptr);
    g_AboutText = CWString();
  }

  int32_t LogoLeft() const { return banner.LogoButton.GetLeft(); }

  // Members are destroyed from the last to the first: the banner goes before the dialog closer,
  // the receiver its handlers point to, the launcher and the window that holds it.
  CTestWindow window{1100, 300};
  CFakeInputState input;
  RecordingLauncher launcher;
  std::vector<std::string> linkOpened;
  Receiver receiver;
  CDialogCloser dialogs;
  Banner banner;
};

}  // namespace

// Rectangles are left, top, right, bottom. The icons are 64 pixels wide and 96 apart (21, 117,
// 213); the contact link is 72 wide yet centred under its icon, since 113..185 and 117..181 share
// the middle 149. The divider begins at row 89 and so covers the backdrop's last row.
TEST_F(BrandBannerTest, HoldsItsChildrenAtTheirPlaces) {
  EXPECT_EQ(banner.GetClassInfo().Name(),
            "rg_Corvane_GongNengChuangKou::rg_CorvanePinPaiHengFuLei1");
  EXPECT_EQ(banner.GetWidth(), 1086);
  EXPECT_EQ(banner.GetHeight(), 91);
  EXPECT_EQ(banner.Backdrop.GetWindowRect(), (WinRect{0, 0, 1086, 90}));
  EXPECT_EQ(banner.DividerLine.GetWindowRect(), (WinRect{0, 89, 1086, 91}));
  EXPECT_EQ(banner.HelpIcon.GetWindowRect(), (WinRect{21, 0, 85, 64}));
  EXPECT_EQ(banner.ContactIcon.GetWindowRect(), (WinRect{117, 0, 181, 64}));
  EXPECT_EQ(banner.HomePageIcon.GetWindowRect(), (WinRect{213, 0, 277, 64}));
  EXPECT_EQ(banner.HelpLink.GetWindowRect(), (WinRect{21, 62, 85, 86}));
  EXPECT_EQ(banner.ContactLink.GetWindowRect(), (WinRect{113, 62, 185, 86}));
  EXPECT_EQ(banner.HomePageLink.GetWindowRect(), (WinRect{213, 62, 277, 86}));
  EXPECT_EQ(banner.LogoButton.GetWindowRect(), (WinRect{424, 10, 619, 76}));
  EXPECT_EQ(banner.HelpLink.GetText(), u"疑点说明");
  EXPECT_EQ(banner.HomePageLink.GetText(), u"软件主页");
  EXPECT_EQ(banner.ContactLink.GetText(), CWString(kContactText));
  // Hidden because it only marks a place: its left edge is where the logo turns back to the right.
  EXPECT_FALSE(banner.ScrollStop.IsVisible());
  EXPECT_EQ(banner.ScrollClock.GetInterval(), 20);
  EXPECT_EQ(banner.ScrollMargin, 20);
  for (rg_CorvaneAnNiu* icon :
       {&banner.LogoButton, &banner.HomePageIcon, &banner.ContactIcon, &banner.HelpIcon}) {
    EXPECT_EQ(icon->leftPadding, 0);
    EXPECT_EQ(icon->GetCursor(), CursorShape::kHand);
    EXPECT_FALSE(icon->normalImage.IsEmpty());
    EXPECT_FALSE(icon->hoverImage.IsEmpty());
  }
}

TEST_F(BrandBannerTest, KeepsItsHeightAndStretchesTheStripWithItsWidth) {
  // The width asked for is taken, but the height of 140 is not: the banner stays 91 high.
  banner.SetSize(700, 140);
  PumpEvents();
  EXPECT_EQ(banner.GetWidth(), 700);
  EXPECT_EQ(banner.GetHeight(), 91);
  EXPECT_EQ(banner.Backdrop.GetWindowRect(), (WinRect{0, 0, 700, 90}));
  EXPECT_EQ(banner.DividerLine.GetWindowRect(), (WinRect{0, 89, 700, 91}));
}

TEST_F(BrandBannerTest, DrawsAWhiteStripClosedByASunkenLine) {
  const rg_WeiTuDuiXiangLei image = GrabWindowImage(banner);
  ASSERT_EQ(image.GetWidth(), 1086);
  // White where nothing stands: left of the help icon, right of the logo.
  for (int y : {2, 45, 87}) {
    EXPECT_EQ(image.GetPixel(5, y), 0xFFFFFFu) << y;
    EXPECT_EQ(image.GetPixel(1000, y), 0xFFFFFFu) << y;
  }
  // The line's upper pixel row is darker than the strip above it and its
  // lower row; it runs across the whole width.
  for (int x : {3, 700, 1080}) {
    const ColorRef upper = image.GetPixel(x, 89);
    // A sum below 600 means that the three channels average less than 200, clearly darker than the
    // white strip.
    EXPECT_LT(Red(upper) + Green(upper) + Blue(upper), 3 * 200) << x;
    EXPECT_GT(Red(image.GetPixel(x, 90)), Red(upper)) << x;
  }
}

TEST_F(BrandBannerTest, TheLogoGlidesAndTurnsOnePixelBeyondEachStop) {
  const int32_t start = LogoLeft();
  // One step of one pixel per 20 ms interval: 100 ms make five steps.
  AdvanceClocks(20 * 5);
  EXPECT_EQ(LogoLeft(), start + 5);
  EXPECT_FALSE(g_BannerMovingLeft);

  // The right stop: the banner's width less the margin. Reaching it is not
  // enough to turn; the step past it turns.
  const int32_t rightStop = banner.GetClientWidth() - banner.ScrollMargin;
  // With a client width of 1086 the stop is 1066, and the 195 wide logo is put at 870, its right
  // edge at 1065. The three steps that follow bring that edge to 1066, to 1067, where the
  // direction flips, and back to 1066.
  banner.LogoButton.SetPosition(rightStop - 1 - banner.LogoButton.GetWidth(), 10);
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft() + banner.LogoButton.GetWidth(), rightStop);
  EXPECT_FALSE(g_BannerMovingLeft);
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft() + banner.LogoButton.GetWidth(), rightStop + 1);
  EXPECT_TRUE(g_BannerMovingLeft);
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft() + banner.LogoButton.GetWidth(), rightStop);

  // The left stop: ScrollStop's left edge, the same way.
  banner.LogoButton.SetPosition(banner.ScrollStop.GetLeft() + 1, 10);
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft(), banner.ScrollStop.GetLeft());
  EXPECT_TRUE(g_BannerMovingLeft);
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft(), banner.ScrollStop.GetLeft() - 1);
  EXPECT_FALSE(g_BannerMovingLeft);
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft(), banner.ScrollStop.GetLeft());
  // The glide changes the left edge only.
  EXPECT_EQ(banner.LogoButton.GetTop(), 10);
}

TEST_F(BrandBannerTest, ARightClickOnTheLogoPausesAndResumesIt) {
  g_BannerMovingLeft = true;
  SimulateClick(banner.LogoButton.canvas, SimulatedButton::kRight, 50, 30);
  const int32_t paused = LogoLeft();
  // An interval of 0 is the paused state; the direction flag is left alone, so the second click
  // can resume the same way.
  EXPECT_EQ(banner.ScrollClock.GetInterval(), 0);
  AdvanceClocks(200);
  EXPECT_EQ(LogoLeft(), paused);
  SimulateClick(banner.LogoButton.canvas, SimulatedButton::kRight, 50, 30);
  EXPECT_EQ(banner.ScrollClock.GetInterval(), 20);
  // Three intervals, hence three pixels to the left.
  AdvanceClocks(60);
  EXPECT_EQ(LogoLeft(), paused - 3);  // on in the same direction
  // The logo keeps its right click to itself and does not raise the banner's event.
  EXPECT_TRUE(receiver.events.empty());
}

TEST_F(BrandBannerTest, ANarrowedBannerTurnsTheLogoAfterOneStep) {
  // The right stop is now 500 - 20 = 480, while the logo's right edge is already beyond 600. The
  // step is taken before the stop is compared, so the logo still moves one pixel right before it
  // turns.
  banner.SetSize(500, 91);
  PumpEvents();
  const int32_t before = LogoLeft();
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft(), before + 1);
  EXPECT_TRUE(g_BannerMovingLeft);
  AdvanceClocks(20);
  EXPECT_EQ(LogoLeft(), before);
}

TEST_F(BrandBannerTest, SetHomePageShowsOrHidesTheHomePageAndMovesTheStop) {
  banner.SetHomePage(kProductPageAddress);
  EXPECT_TRUE(banner.HomePageLink.IsVisible());
  EXPECT_TRUE(banner.HomePageIcon.IsVisible());
  EXPECT_EQ(banner.HomePageLink.GetAddress(), CWString(kProductPageAddress));
  // The stop stands 20 pixels right of the last icon shown: 297 behind the home-page icon and,
  // once that is hidden, 201 behind the contact icon.
  EXPECT_EQ(banner.ScrollStop.GetLeft(), 213 + 64 + 20);

  // "-1" is the address that hides the home page's icon and link.
  banner.SetHomePage(u"-1");
  EXPECT_FALSE(banner.HomePageLink.IsVisible());
  EXPECT_FALSE(banner.HomePageIcon.IsVisible());
  EXPECT_EQ(banner.ScrollStop.GetLeft(), 117 + 64 + 20);
  EXPECT_EQ(banner.ScrollStop.GetTop(), 0);
}

TEST_F(BrandBannerTest, IconsAndLinksOpenTheirAddresses) {
  const std::string product = CWString(kProductPageAddress).ToUtf8();
  const std::string site = CWString(kSiteAddress).ToUtf8();
  const std::string contact = CWString(kContactAddress).ToUtf8();
  banner.SetHomePage(kProductPageAddress);
  // Before SetHomePage the home-page link holds the site.
  SimulateClick(banner.LogoButton.canvas, SimulatedButton::kLeft, 50, 30);
  SimulateClick(banner.HomePageIcon.canvas, SimulatedButton::kLeft, 30, 30);
  SimulateClick(banner.ContactIcon.canvas, SimulatedButton::kLeft, 30, 30);
  // The logo opens the site even after SetHomePage; only the home-page icon and link follow the
  // new address.
  EXPECT_EQ(launcher.opened, (std::vector<std::string>{site, product, contact}));

  SimulateClick(banner.HomePageLink, SimulatedButton::kLeft, 10, 10);
  SimulateClick(banner.ContactLink, SimulatedButton::kLeft, 10, 10);
  SimulateClick(banner.HelpLink, SimulatedButton::kLeft, 10, 10);
  // The help link was clicked too but passes no address to the shell, and it does not become
  // visited.
  EXPECT_EQ(linkOpened, (std::vector<std::string>{product, contact}));
  EXPECT_TRUE(banner.HomePageLink.IsVisited());
  EXPECT_FALSE(banner.HelpLink.IsVisited());
  // Only the help link asked for the help text.
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"help"}));
  EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST_F(BrandBannerTest, TheHelpIconAndLinkShowTheHelpTextUnlessVetoed) {
  SimulateClick(banner.HelpIcon.canvas, SimulatedButton::kLeft, 30, 30);
  SimulateClick(banner.HelpLink, SimulatedButton::kLeft, 10, 10);
  // The handler ran before each text and returned 0, so both clicks led to a dialog.
  ASSERT_EQ(dialogs.Shown().size(), 2u);
  for (const CDialogCloser::Showing& s : dialogs.Shown()) {
    EXPECT_EQ(s.title, u"疑点说明");
    EXPECT_EQ(s.content, g_AboutText);
    EXPECT_TRUE(s.readOnly);
  }
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"help", "help"}));

  receiver.helpVeto = 1;
  SimulateClick(banner.HelpIcon.canvas, SimulatedButton::kLeft, 30, 30);
  SimulateClick(banner.HelpLink, SimulatedButton::kLeft, 10, 10);
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  // Two more requests arrived although no dialog did: the handler is asked each time, and its
  // answer suppresses the text.
  EXPECT_EQ(receiver.events.size(), 4u);
  // Without a handler nothing vetoes.
  banner.SetHelpRequestedHandler(nullptr, CObjectPointer());
  banner.ShowHelpText(&banner.HelpLink);
  EXPECT_EQ(dialogs.Shown().size(), 3u);
  // Only the help link shows it.
  banner.ShowHelpText(&banner.ContactLink);
  // ShowHelpText goes by the link it is given; the contact link leaves the count at three.
  EXPECT_EQ(dialogs.Shown().size(), 3u);
  EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(BrandBannerTest, RightPressesOnLinksAndTheContactIconRaiseRightClicked) {
  SimulateClick(banner.HelpLink, SimulatedButton::kRight, 10, 10);
  SimulateClick(banner.ContactLink, SimulatedButton::kRight, 10, 10);
  SimulateClick(banner.ContactIcon.canvas, SimulatedButton::kRight, 30, 30);
  SimulateClick(banner.HelpIcon.canvas, SimulatedButton::kRight, 30, 30);
  SimulateClick(banner.HomePageIcon.canvas, SimulatedButton::kRight, 30, 30);
  // Five right clicks, three events: the help icon and the home-page icon raise none.
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"right", "right", "right"}));
  EXPECT_TRUE(launcher.opened.empty());
  EXPECT_TRUE(linkOpened.empty());
}

TEST_F(BrandBannerTest, CopiesAndStreamsItsMargin) {
  banner.ScrollMargin = 35;
  Banner copy;
  EXPECT_TRUE(copy.CopyFrom(banner));
  EXPECT_EQ(copy.ScrollMargin, 35);
  EXPECT_EQ(copy.ContactLink.GetAddress(), CWString(kContactAddress));
  // A copy takes over the margin but not the handlers, so it does not report to the original's
  // receiver.
  EXPECT_FALSE(copy.RightClicked.IsBound());
  EXPECT_TRUE(banner.IsEqual(banner));
  // Equal margins are not enough: a copy is a different banner to IsEqual.
  EXPECT_FALSE(banner.IsEqual(copy));

  CMemoryStreamDevice device;
  {
    // The writing stream ends with this block, before the device's bytes are taken for reading.
    CDataStream out(&device);
    banner.WriteToStream(&out);
  }
  Banner read;
  // A second device over the same bytes, so reading begins at their start.
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  read.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_EQ(read.ScrollMargin, 35);
  EXPECT_EQ(read.HomePageLink.GetAddress(), CWString(kSiteAddress));
}
