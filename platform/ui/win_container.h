#pragma once

#include <cstdint>

#include "platform/ui/win_control.h"

// How a host window reports to the container that it carries.
class IContainerEventListener {
 public:
  virtual ~IContainerEventListener() = default;
  virtual void OnContainerCreated() = 0;
  virtual void OnContainerDestroyed() = 0;
  virtual void OnContainerNotice(int32_t code, intptr_t value) = 0;
  virtual void OnContainerMoved(int32_t x, int32_t y) = 0;
  virtual void OnContainerResized(int32_t width, int32_t height) = 0;
  virtual void OnContainerShown() = 0;
  virtual void OnContainerHidden() = 0;
};

// A control with a design size that builds its child components while its
// window is created (before the created event, so that the size and show
// notices of the creation find the children), and raises the container
// events: created, destroyed, notice, moved, resized, shown, hidden.
class CWinContainer : public CObjectOf<CWinContainer, CWinControl>, public IContainerEventListener {
 public:
  static constexpr const char* kClassName = "CWinContainer";
  static constexpr auto Fields() { return std::tuple<>(); }

  using SizeSlot = CEventHandlerSlot<int32_t(int32_t a, int32_t b)>;
  using NoticeSlot = CEventHandlerSlot<int32_t(int32_t code, intptr_t value)>;

  int32_t GetDesignWidth() const override { return 300; }
  int32_t GetDesignHeight() const override { return 200; }
  // Creates the children and binds their events.
  virtual void BuildContent() {}

  // A notice to the container's own notice event.
  void SendNotice(int32_t code, intptr_t value = 0);

  void SetContainerCreatedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetDestroyedHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetNoticeHandler(NoticeSlot::Handler h, const CObjectPointer& receiver);
  void SetMovedHandler(SizeSlot::Handler h, const CObjectPointer& receiver);
  void SetResizedHandler(SizeSlot::Handler h, const CObjectPointer& receiver);
  void SetShownHandler(NotifySlot::Handler h, const CObjectPointer& receiver);
  void SetHiddenHandler(NotifySlot::Handler h, const CObjectPointer& receiver);

  int32_t HandleWindowEvent(const WindowEvent& e) override;

  void OnContainerCreated() override;
  void OnContainerDestroyed() override;
  void OnContainerNotice(int32_t code, intptr_t value) override;
  void OnContainerMoved(int32_t x, int32_t y) override;
  void OnContainerResized(int32_t width, int32_t height) override;
  void OnContainerShown() override;
  void OnContainerHidden() override;

  NotifySlot onContainerCreated;
  NotifySlot onDestroyed;
  NoticeSlot onNotice;
  SizeSlot onMoved;    // (x, y)
  SizeSlot onResized;  // (client width, client height)
  NotifySlot onShown;
  NotifySlot onHidden;

 protected:
  void OnWindowCreating() override { BuildContent(); }
};

// The layout container that every component stands on: a child window
// filled with its background colour (the button face by default).
class rg_ZuJianBuJuQi : public CObjectOf<rg_ZuJianBuJuQi, CWinContainer> {
 public:
  static constexpr const char* kClassName = "rg_ZuJianBuJuQi";
  static constexpr auto Fields() { return std::tuple<>(); }

  rg_ZuJianBuJuQi();
  // 0xFF000000 and -1 are the button face.
  void SetBackgroundColour(ColorRef colour);
  ColorRef GetBackgroundColour() const;
};
