#pragma once

#include <cstdint>
#include <vector>

#include "base/arrays.h"
#include "base/object.h"
#include "base/wstring.h"

// A lenient JSON reader for the replies of the translation services. It scans
// for brackets, quotes and separators only and keeps every member name and
// value as the raw text of the input (quotes and escapes included); it never
// decodes an escape, converts a number or reports an error. Nodes are found
// by dotted paths with "[n]" indexes; "key->n" picks the n-th member of that
// name and "#46#" stands for a dot inside a name.

enum JsonNodeType : int32_t {
  kJsonBareValue = 0,  // value holds the unquoted text, trimmed
  kJsonString = 1,     // value holds the quoted text, quotes included
  kJsonObject = 2,
  kJsonArray = 3,
};

// A container this many levels below the root is kept as an empty node of its
// type and what lies inside it is skipped. This bounds the depth of every
// tree, so copying, writing and destroying one stays well within the stack.
inline constexpr int32_t kJsonMaxDepth = 256;

class rg_CorvaneJSONKanTao;

// One node: type, raw name, raw value and, for objects and arrays, the
// children in input order.
class rg_CorvaneJSONJieDian : public CObjectOf<rg_CorvaneJSONJieDian> {
 public:
  static constexpr const char* kClassName = "rg_Corvane_JSON::rg_CorvaneJSONJieDian";
  static constexpr auto Fields() {
    using T = rg_CorvaneJSONJieDian;
    return std::make_tuple(fields::Deep(&T::type), fields::Deep(&T::name), fields::Deep(&T::value),
                           fields::Deep(&T::children));
  }

  // Defined after the holder below, which must be complete for them.
  rg_CorvaneJSONJieDian();
  rg_CorvaneJSONJieDian(const rg_CorvaneJSONJieDian& o);
  rg_CorvaneJSONJieDian(rg_CorvaneJSONJieDian&& o) noexcept;
  rg_CorvaneJSONJieDian& operator=(const rg_CorvaneJSONJieDian& o);
  rg_CorvaneJSONJieDian& operator=(rg_CorvaneJSONJieDian&& o) noexcept;
  ~rg_CorvaneJSONJieDian() override;

  // Reading from a stream keeps the parser's depth bound: a node more than
  // kJsonMaxDepth levels below the one the read began with fails the read
  // with CDataStream::kReadError, so no stream can exhaust the call stack.
  void ReadFromStream(CDataStream* stream) override;

  int ChildCount() const;
  // The i-th child, or g_JsonEmptyNode outside the children.
  const rg_CorvaneJSONJieDian& Child(int i) const;

  // The child one path piece selects: "[n]" counts children from 0 whatever
  // the type; "key" or "key->n" picks the first or n-th child whose name,
  // without its quotes, is key. g_JsonEmptyNode when none is selected.
  const rg_CorvaneJSONJieDian& FindChild(const CWString& piece) const;

  // A bare value or a string: its value without quotes (escapes kept). An
  // object or array: its compact text, «{"a":[1, 2], "b":"x"}».
  CWString ToText() const;

  JsonNodeType type = kJsonBareValue;
  CWString name;
  CWString value;
  std::vector<rg_CorvaneJSONKanTao> children;
};

// Holds one child node; a node's children array owns its holders.
class rg_CorvaneJSONKanTao : public CObjectOf<rg_CorvaneJSONKanTao> {
 public:
  static constexpr const char* kClassName = "rg_Corvane_JSON::rg_CorvaneJSONKanTao";
  static constexpr auto Fields() {
    return std::make_tuple(fields::Deep(&rg_CorvaneJSONKanTao::node));
  }

  rg_CorvaneJSONJieDian node;
};

inline rg_CorvaneJSONJieDian::rg_CorvaneJSONJieDian() = default;
inline rg_CorvaneJSONJieDian::rg_CorvaneJSONJieDian(const rg_CorvaneJSONJieDian& o) = default;
inline rg_CorvaneJSONJieDian::rg_CorvaneJSONJieDian(rg_CorvaneJSONJieDian&& o) noexcept = default;
inline rg_CorvaneJSONJieDian& rg_CorvaneJSONJieDian::operator=(const rg_CorvaneJSONJieDian& o) =
    default;
inline rg_CorvaneJSONJieDian& rg_CorvaneJSONJieDian::operator=(rg_CorvaneJSONJieDian&& o) noexcept =
    default;
inline rg_CorvaneJSONJieDian::~rg_CorvaneJSONJieDian() = default;
inline int rg_CorvaneJSONJieDian::ChildCount() const { return static_cast<int>(children.size()); }

// The node every lookup returns when its path selects nothing: type 0, no
// name, value or children. Shared by all threads and never written.
extern const rg_CorvaneJSONJieDian g_JsonEmptyNode;

// A text without its enclosing quotes: when it begins with a double or a
// single quote, its first and last characters go and the rest is trimmed;
// any other text comes back unchanged.
CWString StripQuotes(const CWString& text);

// The document: a root node rebuilt by every Parse. Nodes handed out stay
// valid until the next Parse or the document's end. One thread at a time.
class rg_CorvaneJSONLei : public CObjectOf<rg_CorvaneJSONLei> {
 public:
  static constexpr const char* kClassName = "rg_Corvane_JSON::rg_CorvaneJSONLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneJSONLei;
    return std::make_tuple(fields::Deep(&T::root), fields::Deep(&T::scanBuffer),
                           fields::Deep(&T::sourceText), fields::Deep(&T::scanLength));
  }

  // Rebuilds the tree from every top-level object or array in the text (their
  // children are merged into the root) and returns the root's type, 0 when
  // the text holds none. An empty text becomes "{}", in the caller's variable
  // too; the text "-1" gives an empty document.
  int32_t Parse(CWString& text);

  // The node the path selects (the root for an empty path), or
  // g_JsonEmptyNode.
  const rg_CorvaneJSONJieDian& GetNode(const CWString& path) const;

  // ToText of the node the path selects; "" when it selects nothing.
  // nodeOut receives the node, elapsedOut the time the lookup took
  // («读取节点用时 ...»).
  CWString GetText(const CWString& path, const rg_CorvaneJSONJieDian** nodeOut = nullptr,
                   CWString* elapsedOut = nullptr) const;

  // «a[0].b» gives "a", "[0]", "b": a "[" gets a "." in front unless it is
  // first or follows "." or "\"; pieces are trimmed, empty ones kept, and
  // "#46#" in a piece becomes ".".
  static void SplitPath(const CWString& path, rg_WenBenShuZuLei& pieces);
  static const rg_CorvaneJSONJieDian& WalkPath(const rg_CorvaneJSONJieDian& start,
                                               const rg_WenBenShuZuLei& pieces);

  // Copies another document's tree into this one.
  void CopyValues(const rg_CorvaneJSONLei& other) { CopyFrom(other); }

  rg_CorvaneJSONJieDian root;
  // Parse scans the caller's text in place, so the scan buffer and the
  // source text stay empty, and the scan length is 0 between parses.
  rg_ZiFuShuZuLei scanBuffer;
  CWString sourceText;
  int64_t scanLength = 0;
};
