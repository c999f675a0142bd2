#include "services/json_document.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "services/stopwatch.h"

const rg_CorvaneJSONJieDian g_JsonEmptyNode;

namespace {

using Node = rg_CorvaneJSONJieDian;

constexpr char16_t kRootName[] = u"Corvane·JSON";

std::u16string_view TrimView(std::u16string_view v) {
  size_t b = 0;
  size_t e = v.size();
  while (b < e && IsAsciiBlank(v[b])) ++b;
  while (e > b && IsAsciiBlank(v[e - 1])) --e;
  return v.substr(b, e - b);
}

std::u16string_view StripQuotesView(std::u16string_view v) {
  if (v.empty() || (v[0] != u'"' && v[0] != u'\'')) return v;
  if (v.size() < 2) return {};
  return TrimView(v.substr(1, v.size() - 2));
}

enum class QuoteState : uint8_t { kNone, kInside, kClosed };

// The scan state of one open container.
struct Frame {
  size_t childBase = 0;     // where its children start on the child list
  int32_t start = -1;       // the opening bracket, later the last separator
  int32_t quoteStart = -1;  // the opening quote of the current quoted token
  int32_t pendingFrom = 0;  // the pending text, [from, to) of the source
  int32_t pendingTo = 0;
  char16_t quoteChar = 0;
  QuoteState quoteState = QuoteState::kNone;
  bool pending = false;
  bool childDone = false;
};

// A child found but not built yet: its type and the source ranges of its
// name and value. `container` marks an object or array whose children were
// built when it closed.
struct ChildRecord {
  int32_t nameFrom = 0;
  int32_t nameTo = 0;
  int32_t valueFrom = 0;
  int32_t valueTo = 0;
  JsonNodeType type = kJsonBareValue;
  bool container = false;
};

// The quote state of a skipped container level; a token is current exactly
// when the state is not kNone.
struct SkipLevel {
  char16_t quoteChar = 0;
  QuoteState quoteState = QuoteState::kNone;
};

// One left-to-right pass over the source. Containers are tracked on a heap
// stack of frames, not by recursion, so no input can exhaust the call stack.
// Children are noted as source ranges and built when their container closes,
// so every node is made once, in place, in a children array sized once.
class Scanner {
 public:
  Scanner(const char16_t* s, int32_t n) : s_(s), n_(n) {
    frames_.reserve(16);
    records_.reserve(64);
  }

  // Scans from a + 1 into `node`, which gets the type of the first opening
  // bracket; returns the index of the unit that closed it (or of a stray
  // closing bracket before it), or the last index examined at the end.
  int32_t ParseContainer(Node& node, int32_t a) {
    if (a + 1 >= n_) return a;
    target_ = &node;
    frames_.clear();
    records_.clear();
    built_.clear();
    frames_.push_back(Frame{});
    int32_t last = a;
    int32_t i = a + 1;
    while (i < n_) {
      last = i;
      Frame& f = frames_.back();
      const char16_t ch = s_[i];
      if (ch == u'\\') {
        last = i + 1;
        i += 2;
        continue;
      }
      if (f.quoteState == QuoteState::kInside) {
        // Inside a string only an escape or the closing quote counts.
        if (ch == f.quoteChar) {
          CloseQuote(f, i);
        } else {
          while (i + 1 < n_ && s_[i + 1] != f.quoteChar && s_[i + 1] != u'\\') ++i;
          last = i;
        }
        ++i;
        continue;
      }
      if (ch == u'{' || ch == u'[') {
        const JsonNodeType t = ch == u'{' ? kJsonObject : kJsonArray;
        if (f.start == -1) {
          // Only the target's own frame opens late; nested frames open at once.
          target_->type = t;
          f.start = i;
          ++i;
          continue;
        }
        ChildRecord& child = records_.emplace_back();
        child.type = t;
        if (f.pending) {
          child.nameFrom = f.pendingFrom;
          child.nameTo = f.pendingTo;
          f.pending = false;
        }
        f.childDone = true;
        if (static_cast<int32_t>(frames_.size()) >= kJsonMaxDepth) {
          // Too deep: the child stays empty and its contents are skipped.
          i = SkipContainer(i);
          if (i >= n_) return Finish(i);
          last = i;
          ++i;
          continue;
        }
        child.container = true;
        Frame cf;
        cf.childBase = records_.size();
        cf.start = i;
        frames_.push_back(cf);
        ++i;
        continue;
      }
      if (f.start == -1) {
        if (ch == u'}' || ch == u']') return Finish(i);
        ++i;
        continue;
      }
      if (ch == u'"' || ch == u'\'') {
        if (f.quoteStart == -1) {
          f.quoteStart = i;
          f.quoteChar = ch;
          f.quoteState = QuoteState::kInside;
        } else if (ch == f.quoteChar) {
          CloseQuote(f, i);
        }
        ++i;
        continue;
      }
      if (ch == u':') {
        if (f.pending) f.start = i;
        if (f.quoteStart != -1) {
          EndQuote(f);
        } else if (f.childDone) {
          f.childDone = false;
        } else if (!f.pending) {
          Token(f.start + 1, i - 1, f.pendingFrom, f.pendingTo);
          f.pending = true;
          f.start = i;
        } else {
          f.pending = false;
        }
        ++i;
        continue;
      }
      if (ch == u',' || ch == u'}' || ch == u']') {
        if (f.childDone) {
          if (!f.pending) f.start = i;
          const bool quoted = f.quoteStart != -1;
          if (quoted) EndQuote(f);
          if (!(quoted && ch == u',')) f.childDone = false;
        } else if (f.pending && f.quoteStart != -1) {
          Add(kJsonString, 0, 0, f.pendingFrom, f.pendingTo);
          f.pending = false;
          f.start = i;
          EndQuote(f);
        } else if (f.pending) {
          f.pending = false;
          if (f.start < i - 1) {
            int32_t vf, vt;
            Token(f.start + 1, i - 1, vf, vt);
            Add(kJsonBareValue, f.pendingFrom, f.pendingTo, vf, vt);
          }
          f.start = i;
        } else if (f.quoteStart != -1) {
          f.start = i;
          EndQuote(f);
        } else {
          if (f.start < i - 1) {
            int32_t vf, vt;
            Token(f.start + 1, i - 1, vf, vt);
            if (vt > vf) Add(kJsonBareValue, 0, 0, vf, vt);
          }
          f.start = i;
        }
        if (ch != u',') {
          CloseInnermost();
          if (frames_.empty()) return i;
        }
        ++i;
        continue;
      }
      ++i;
    }
    return Finish(last);
  }

 private:
  // The trimmed range of units from..to inclusive; empty when to < from.
  void Token(int32_t from, int32_t to, int32_t& outFrom, int32_t& outTo) const {
    if (to < from) {
      outFrom = outTo = from;
      return;
    }
    int32_t e = to + 1;
    while (from < e && IsAsciiBlank(s_[from])) ++from;
    while (e > from && IsAsciiBlank(s_[e - 1])) --e;
    outFrom = from;
    outTo = e;
  }

  void Add(JsonNodeType type, int32_t nameFrom, int32_t nameTo, int32_t valueFrom,
           int32_t valueTo) {
    records_.push_back(ChildRecord{nameFrom, nameTo, valueFrom, valueTo, type, false});
  }

  // A quote equal to the one that opened the current token closes it (again,
  // from the same opening quote, when it was closed already).
  void CloseQuote(Frame& f, int32_t i) {
    f.quoteState = QuoteState::kClosed;
    if (f.pending) {
      Add(kJsonString, f.pendingFrom, f.pendingTo, f.quoteStart, i + 1);
      f.pending = false;
    } else {
      f.pendingFrom = f.quoteStart;
      f.pendingTo = i + 1;
      f.pending = true;
    }
  }

  static void EndQuote(Frame& f) {
    f.quoteStart = -1;
    f.quoteState = QuoteState::kNone;
  }

  // Builds the children noted from `base` on into `out`, taking the children
  // arrays of containers from the built list, and drops the records.
  void BuildChildren(std::vector<rg_CorvaneJSONKanTao>& out, size_t base) {
    const size_t count = records_.size() - base;
    size_t containers = 0;
    for (size_t r = base; r < records_.size(); ++r) containers += records_[r].container;
    size_t nextBuilt = built_.size() - containers;
    // The root takes one merge per top-level container: growing it by just
    // what each merge needs would move all its children every time.
    if (out.capacity() < out.size() + count) {
      out.reserve(std::max(out.size() + count, 2 * out.capacity()));
    }
    for (size_t r = base; r < records_.size(); ++r) {
      const ChildRecord& rec = records_[r];
      Node& node = out.emplace_back().node;
      node.type = rec.type;
      if (rec.nameTo > rec.nameFrom)
        node.name = CWString(s_ + rec.nameFrom, rec.nameTo - rec.nameFrom);
      if (rec.valueTo > rec.valueFrom) {
        node.value = CWString(s_ + rec.valueFrom, rec.valueTo - rec.valueFrom);
      }
      if (rec.container) node.children = std::move(built_[nextBuilt++]);
    }
    built_.resize(built_.size() - containers);
    records_.resize(base);
  }

  void CloseInnermost() {
    const Frame& f = frames_.back();
    if (frames_.size() == 1) {
      BuildChildren(target_->children, f.childBase);
    } else {
      std::vector<rg_CorvaneJSONKanTao> children;
      BuildChildren(children, f.childBase);
      built_.push_back(std::move(children));
    }
    frames_.pop_back();
  }

  // Closes whatever is still open, innermost first; returns `end`.
  int32_t Finish(int32_t end) {
    while (!frames_.empty()) CloseInnermost();
    return end;
  }

  // Finds where the container opened at `open` ends, by the same quote and
  // bracket rules as the full scan, without building nodes. Returns the index
  // of its closing unit, or an index >= n when the text ends first.
  int32_t SkipContainer(int32_t open) {
    skip_.clear();
    skip_.push_back(SkipLevel{});
    for (int32_t j = open + 1; j < n_; ++j) {
      const char16_t ch = s_[j];
      SkipLevel& l = skip_.back();
      if (ch == u'\\') {
        ++j;
        continue;
      }
      if (l.quoteState == QuoteState::kInside) {
        if (ch == l.quoteChar) l.quoteState = QuoteState::kClosed;
        continue;
      }
      switch (ch) {
        case u'{':
        case u'[':
          skip_.push_back(SkipLevel{});
          break;
        case u'"':
        case u'\'':
          if (l.quoteState == QuoteState::kNone) {
            l.quoteChar = ch;
            l.quoteState = QuoteState::kInside;
          }
          break;
        case u':':
        case u',':
          l.quoteState = QuoteState::kNone;
          break;
        case u'}':
        case u']':
          skip_.pop_back();
          if (skip_.empty()) return j;
          break;
        default:
          break;
      }
    }
    return n_;
  }

  const char16_t* s_;
  int32_t n_;
  Node* target_ = nullptr;
  std::vector<Frame> frames_;
  std::vector<ChildRecord> records_;
  // Children arrays of closed containers whose parent is still open.
  std::vector<std::vector<rg_CorvaneJSONKanTao>> built_;
  std::vector<SkipLevel> skip_;
};

void WriteNode(const Node& node, std::u16string& out) {
  const bool object = node.type == kJsonObject;
  out += object ? u'{' : u'[';
  bool first = true;
  for (const auto& holder : node.children) {
    const Node& c = holder.node;
    if (!first) out += u", ";
    first = false;
    if (object) {
      out += c.name.Str();
      out += u':';
    }
    if (c.type == kJsonObject || c.type == kJsonArray) {
      WriteNode(c, out);
    } else {
      out += c.value.Str();
    }
  }
  out += object ? u'}' : u']';
}

size_t TextSize(const Node& node) {
  size_t n = static_cast<size_t>(node.name.Length() + node.value.Length()) + 4;
  for (const auto& holder : node.children) n += TextSize(holder.node);
  return n;
}

}  // namespace

namespace {
// How many node reads are open on this thread; a read of nested nodes
// recurses once per level.
thread_local int32_t t_nodeReadDepth = 0;
}  // namespace

void rg_CorvaneJSONJieDian::ReadFromStream(CDataStream* stream) {
  if (!stream || stream->Error() != 0) return;
  if (t_nodeReadDepth > kJsonMaxDepth) {
    stream->SetError(CDataStream::kReadError);
    return;
  }
  struct Level {
    Level() { ++t_nodeReadDepth; }
    ~Level() { --t_nodeReadDepth; }
  } level;
  CObjectOf::ReadFromStream(stream);
}

CWString StripQuotes(const CWString& text) { return CWString(StripQuotesView(text.View())); }

const rg_CorvaneJSONJieDian& rg_CorvaneJSONJieDian::Child(int i) const {
  if (i < 0 || i >= ChildCount()) return g_JsonEmptyNode;
  return children[static_cast<size_t>(i)].node;
}

const rg_CorvaneJSONJieDian& rg_CorvaneJSONJieDian::FindChild(const CWString& piece) const {
  const int len = piece.Length();
  if (len > 0 && piece[0] == u'[' && piece[len - 1] == u']') {
    const int64_t n = piece.Mid(1).ToInt64();
    return n >= 0 && n < ChildCount() ? children[static_cast<size_t>(n)].node : g_JsonEmptyNode;
  }
  std::u16string_view key = piece.View();
  int64_t n = 0;
  const int arrow = piece.Find(u"->");
  if (arrow >= 0) {
    key = key.substr(0, static_cast<size_t>(arrow));
    n = piece.Mid(arrow + 2).Trimmed().ToInt64();
  }
  if (n < 0) return g_JsonEmptyNode;
  for (const auto& holder : children) {
    if (StripQuotesView(holder.node.name.View()) == key && n-- == 0) return holder.node;
  }
  return g_JsonEmptyNode;
}

CWString rg_CorvaneJSONJieDian::ToText() const {
  if (type != kJsonObject && type != kJsonArray) return StripQuotes(value);
  std::u16string out;
  out.reserve(TextSize(*this));
  WriteNode(*this, out);
  return CWString(std::move(out));
}

int32_t rg_CorvaneJSONLei::Parse(CWString& text) {
  if (text.IsEmpty()) text = u"{}";
  root = rg_CorvaneJSONJieDian();
  root.name = kRootName;
  // "-1" reads as nothing at all. Any other text is scanned in place: the
  // scan never writes to it, so no copy is needed.
  const bool nothing = text == u"-1";
  const char16_t* s = text.Data();
  const int32_t n = nothing ? 0 : text.Length();
  scanLength = n;

  Scanner scanner(s, n);
  int32_t pos = -1;
  int32_t nextBracket = -1;  // the first "{" or "[" after pos, found once
  for (;;) {
    if (nextBracket <= pos) {
      nextBracket = -1;
      for (int32_t i = pos + 1; i < n; ++i) {
        if (s[i] == u'{' || s[i] == u'[') {
          nextBracket = i;
          break;
        }
      }
      if (nextBracket < 0) break;
    }
    pos = scanner.ParseContainer(root, pos);
  }

  scanLength = 0;
  return root.type;
}

void rg_CorvaneJSONLei::SplitPath(const CWString& path, rg_WenBenShuZuLei& pieces) {
  CWString dotted;
  dotted.Reserve(path.Length() + 8);
  for (int i = 0; i < path.Length(); ++i) {
    const char16_t ch = path[i];
    if (ch == u'[' && i > 0 && path[i - 1] != u'.' && path[i - 1] != u'\\') dotted += u'.';
    dotted += ch;
  }
  pieces = SplitText(dotted, u".", true, false);
  for (auto& piece : pieces) piece.Replace(u"#46#", u".");
}

const rg_CorvaneJSONJieDian& rg_CorvaneJSONLei::WalkPath(const rg_CorvaneJSONJieDian& start,
                                                         const rg_WenBenShuZuLei& pieces) {
  const rg_CorvaneJSONJieDian* node = &start;
  for (const auto& piece : pieces) node = &node->FindChild(piece);
  return *node;
}

const rg_CorvaneJSONJieDian& rg_CorvaneJSONLei::GetNode(const CWString& path) const {
  rg_WenBenShuZuLei pieces;
  SplitPath(path, pieces);
  return WalkPath(root, pieces);
}

CWString rg_CorvaneJSONLei::GetText(const CWString& path, const rg_CorvaneJSONJieDian** nodeOut,
                                    CWString* elapsedOut) const {
  rg_CorvaneShiJianCeLiangLei stopwatch;
  const rg_CorvaneJSONJieDian& node = GetNode(path);
  if (nodeOut) *nodeOut = &node;
  CWString text = node.ToText();
  if (elapsedOut) *elapsedOut = stopwatch.ElapsedText(u"读取节点");
  return text;
}
