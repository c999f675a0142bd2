#pragma once

#include <cstdint>

#include "base/sync.h"
#include "base/wstring.h"
#include "components/button.h"
#include "components/component_events.h"
#include "components/directory_tree.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/label.h"
#include "platform/ui/win_form.h"

// The program's own folder picker: a prompt, the directory tree, a path box
// and "新建", "确定", "取消", shown modally.
//
// Rules:
// - The path box shows the tree's selected path after every selection
//   change (a rename reports one too); typing in it moves nothing.
// - "确定" gives the path box's text exactly as it stands when a file or
//   folder exists there (a trailing "/" ignored; only absolute paths
//   exist), else ""; "取消" and the title bar give "".
// - A drop goes to the folder that holds the first dropped entry ("/" for
//   an entry at the top).
// - The starting folder is gone to at the first showing only.
class rg_CorvaneLiuLanWenJianGaLei : public CObjectOf<rg_CorvaneLiuLanWenJianGaLei, CWinForm> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChuangKouZuJian_MuLuShu::rg_CorvaneLiuLanWenJianGaLei";
  enum ChildId : int32_t {
    kTreeId = 101,
    kPromptId = 102,
    kPathId = 103,
    kConfirmId = 104,
    kCancelId = 105,
    kNewId = 106,
  };

  rg_CorvaneLiuLanWenJianGaLei();
  rg_CorvaneLiuLanWenJianGaLei(const rg_CorvaneLiuLanWenJianGaLei&) = delete;
  rg_CorvaneLiuLanWenJianGaLei& operator=(const rg_CorvaneLiuLanWenJianGaLei& other) {
    CopyFrom(other);
    return *this;
  }

  int32_t GetDesignWidth() const override { return 558; }
  int32_t GetDesignHeight() const override { return 640; }
  void BuildContent() override;

  // Shows the form modally and returns the chosen path ("" for none).
  CWString ChooseFolder(const CWString& prompt, const CWString& startingPath);

  void OnShown();
  void OnTreeSelectionChanged();
  void OnTreeFilesDropped(const rg_WenBenShuZuLei& paths);
  void OnButtonClick(CBaseObject* sender);

  // Whether ChooseFolder waits for the user now.
  bool IsShowing() const { return showing_; }
  const CObjectPointer& SelfPointer() const { return self_.Pointer(); }

  // Members in declaration order, which is also the stream order.
  static constexpr auto Fields() {
    using T = rg_CorvaneLiuLanWenJianGaLei;
    using namespace fields;
    return std::make_tuple(Identity(&T::tree), Identity(&T::prompt), Identity(&T::pathBox),
                           Identity(&T::confirmButton), Identity(&T::cancelButton),
                           Identity(&T::newButton), Deep(&T::startingPath), Deep(&T::chosenPath));
  }
  rg_CorvaneMuLuShuKuang1 tree;
  rg_BiaoQian prompt;
  rg_BianJiKuang pathBox;
  rg_CorvaneAnNiu confirmButton;
  rg_CorvaneAnNiu cancelButton;
  rg_CorvaneAnNiu newButton;
  CWString startingPath;
  CWString chosenPath;

 private:
  void CreateButton(rg_CorvaneAnNiu& button, int32_t id, int32_t x, const CWString& caption,
                    int32_t picture);

  bool showing_ = false;
  CSelfPointer self_{this};
};
