/*
 * Checks how member functions of different shapes are bound to a component event and what firing
 * it gives back. SetComponentHandler ties a slot to a MemberHandler instance and a receiver's
 * object pointer; Fire then passes on the sender and the arguments the method asks for. The result
 * is optional: the method's number, 0 for a void method, or no value once the receiver is gone or
 * the handler is cleared.
 */
#include "components/component_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/win_control.h"

namespace {

using CellSlot = ComponentEvent<int32_t(int32_t row, int32_t column)>;

class Owner : public CBaseObject {
 public:
  int32_t OnCell(int32_t row, int32_t column) {
    calls.push_back("cell " + std::to_string(row) + "," + std::to_string(column));
    return row == column ? 1 : 0;  // vetoes the diagonal
  }
  void OnRow(int32_t row) { calls.push_back("row " + std::to_string(row)); }
  // Logs a null sender differently, so the expected "from 3" also proves that the firing component
  // was passed along with the first argument.
  void OnFrom(CBaseObject* sender, int32_t row) {
    calls.push_back(std::string(sender ? "from " : "from null ") + std::to_string(row));
  }
  void OnFlag(bool on) { calls.push_back(on ? "flag on" : "flag off"); }
  int32_t OnAny() {
    calls.push_back("any");
    return 7;
  }
  const CObjectPointer& Ptr() const { return self_.Pointer(); }
  std::vector<std::string> calls;

 private:
  // Slots reach this object through the pointer held here, which is how they can notice that the
  // Owner has been destroyed.
  CSelfPointer self_{this};
};

}  // namespace

TEST(ComponentEvents, MemberHandlersTakeTheArgumentsTheyNeedAndAnswerTheVeto) {
  CWinControl component;
  Owner owner;
  CellSlot cell;
  SetComponentHandler(component, cell, &MemberHandler<&Owner::OnCell>, owner.Ptr());
  EXPECT_EQ(cell.Fire(&component, 2, 3), 0);
  EXPECT_EQ(cell.Fire(&component, 4, 4), 1);
  SetComponentHandler(component, cell, &MemberHandler<&Owner::OnRow>, owner.Ptr());
  EXPECT_EQ(cell.Fire(&component, 5, 6), 0);  // no result: 0
  SetComponentHandler(component, cell, &MemberHandler<&Owner::OnAny>, owner.Ptr());
  EXPECT_EQ(cell.Fire(&component, 8, 9), 7);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"cell 2,3", "cell 4,4", "row 5", "any"}));

  SetComponentHandler(component, cell, &MemberHandler<&Owner::OnFrom>, owner.Ptr());
  cell.Fire(&component, 3, 0);
  // A bool takes the first argument, never the sender.
  SetComponentHandler(component, cell, &MemberHandler<&Owner::OnFlag>, owner.Ptr());
  // The first argument 0 must read as false; the non-null sender taken in its place would log
  // "flag on".
  cell.Fire(&component, 0, 1);
  EXPECT_EQ(owner.calls.back(), "flag off");
  EXPECT_EQ(owner.calls[owner.calls.size() - 2], "from 3");

  ComponentEventSlot plain;
  SetComponentHandler(component, plain, &MemberHandler<&Owner::OnAny>, owner.Ptr());
  EXPECT_EQ(plain.Fire(&component), 7);
}

TEST(ComponentEvents, AGoneReceiverOrAClearedHandlerCallsNothing) {
  CWinControl component;
  CellSlot cell;
  {
    auto owner = std::make_unique<Owner>();
    SetComponentHandler(component, cell, &MemberHandler<&Owner::OnCell>, owner->Ptr());
    EXPECT_TRUE(cell.Fire(&component, 1, 2).has_value());
  }
  EXPECT_FALSE(cell.Fire(&component, 1, 2).has_value());
  Owner owner;
  SetComponentHandler(component, cell, &MemberHandler<&Owner::OnCell>, owner.Ptr());
  // The null handler alone clears the slot, although a live receiver is passed with it.
  SetComponentHandler(component, cell, nullptr, owner.Ptr());
  EXPECT_FALSE(cell.IsBound());
  EXPECT_FALSE(cell.Fire(&component, 1, 1).has_value());
  EXPECT_TRUE(owner.calls.empty());
}
