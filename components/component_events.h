#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/sync.h"
#include "platform/ui/win_control.h"

// The events that components raise to their owners and bind on their own
// children. An event is a slot of its signature; the handler is called as
// handler(receiver, component, user value, arguments...), and its result is
// read only where the event asks its owner for a veto.
//
// Declaring an event and its set-handler operation:
//
//   using CellSlot = ComponentEvent<int32_t(int32_t row, int32_t column)>;
//   CellSlot EditStarting;
//   void SetEditStartingHandler(CellSlot::Handler h, const CObjectPointer& receiver) {
//     SetComponentHandler(*this, EditStarting, h, receiver);
//   }
//   int32_t veto = EditStarting.Fire(this, row, column).value_or(0);
//
// Binding a member function of the receiver (its class derives from
// CBaseObject) to any event, a component's or a window's:
//
//   list.SetEditStartingHandler(&MemberHandler<&rg_Owner::OnEditStarting>, self);
//   canvas.SetLeftDownHandler(&MemberHandler<&rg_Owner::OnCanvasPress>, self);
//
// The method takes the event's arguments, or only the leading ones it
// needs, or none, optionally after the sender (CBaseObject*); a method
// without a result answers 0.
template <class Signature>
using ComponentEvent = CEventHandlerSlot<Signature>;

// The events without arguments: Click, Changed, DragEnded...
using ComponentEventSlot = ComponentEvent<int32_t()>;

// The set-handler operation of a component event: binds the handler with
// its receiver holder (user value 0) and makes sure the component listens
// to its window. Clearing a handler leaves the component listening, since
// its own container events still need the window.
template <class Signature>
void SetComponentHandler(CWinControl& component, ComponentEvent<Signature>& slot,
                         typename ComponentEvent<Signature>::Handler handler,
                         const CObjectPointer& receiver) {
  slot.Set(handler, receiver, 0);
  if (handler) component.AttachListener();
}

namespace component_events_detail {

template <class MemberPointer>
struct ClassOf;
template <class C, class F>
struct ClassOf<F C::*> {
  using Type = C;
};

template <class F, class C, class Tuple, class Indices>
struct TakesFirst;
template <class F, class C, class Tuple, size_t... I>
struct TakesFirst<F, C, Tuple, std::index_sequence<I...>>
    : std::is_invocable<F, C*, std::tuple_element_t<I, Tuple>...> {};

// How many of the leading values of `Tuple` (at least `Least`) the method
// takes, the most it can; kNone when it takes none of these forms.
inline constexpr size_t kNone = static_cast<size_t>(-1);
template <class F, class C, class Tuple, size_t N, size_t Least>
constexpr size_t LeadingArguments() {
  if constexpr (N < Least) {
    return kNone;
  } else if constexpr (TakesFirst<F, C, Tuple, std::make_index_sequence<N>>::value) {
    return N;
  } else if constexpr (N == 0) {
    return kNone;
  } else {
    return LeadingArguments<F, C, Tuple, N - 1, Least>();
  }
}

template <class R, auto Method, class C, class Tuple, size_t... I>
R Call(C* self, Tuple& args, std::index_sequence<I...>) {
  using Result = std::invoke_result_t<decltype(Method), C*, std::tuple_element_t<I, Tuple>...>;
  if constexpr (std::is_void_v<R> || std::is_void_v<Result>) {
    std::invoke(Method, self, std::get<I>(args)...);
    if constexpr (!std::is_void_v<R>) return R{};
  } else {
    return static_cast<R>(std::invoke(Method, self, std::get<I>(args)...));
  }
}

}  // namespace component_events_detail

// The handler that casts the receiver and calls `Method` on it with the
// event's arguments, or with as many of the leading ones as it takes (a
// canvas press at (x, y, flags) may call a method of (x, y), or of none).
// A method whose first parameter is a CBaseObject* gets the sender first,
// for one handler of several children. The result type and the arguments
// come from the slot it is bound to.
template <auto Method, class R, class... Args>
R MemberHandler(CBaseObject* receiver, CBaseObject* sender, intptr_t, Args... args) {
  namespace detail = component_events_detail;
  using Class = typename detail::ClassOf<decltype(Method)>::Type;
  using F = decltype(Method);
  static_assert(std::is_base_of_v<CBaseObject, Class>, "the receiver is a CBaseObject");
  Class* self = static_cast<Class*>(receiver);
  using WithSender = std::tuple<CBaseObject*, Args...>;
  // Probed with a null pointer, so that a first parameter of bool takes no sender.
  using SenderProbe = std::tuple<std::nullptr_t, Args...>;
  constexpr size_t senderAnd =
      detail::LeadingArguments<F, Class, SenderProbe, sizeof...(Args) + 1, 1>();
  if constexpr (senderAnd != detail::kNone) {
    WithSender values{sender, args...};
    return detail::Call<R, Method>(self, values, std::make_index_sequence<senderAnd>{});
  } else {
    using Plain = std::tuple<Args...>;
    constexpr size_t taken = detail::LeadingArguments<F, Class, Plain, sizeof...(Args), 0>();
    static_assert(taken != detail::kNone, "the method takes leading arguments of the event");
    constexpr size_t count = taken == detail::kNone ? 0 : taken;
    (void)sender;
    Plain values{args...};
    return detail::Call<R, Method>(self, values, std::make_index_sequence<count>{});
  }
}
