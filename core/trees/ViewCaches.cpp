#include "core/trees/ViewCaches.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/reports/ReportObjectCodes.h"
#include "core/trees/ViewCacheWriter.h"
#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniText.h"

namespace fs = std::filesystem;

namespace {

// ---- Values ----

// How a quoted text writes a character that needs a backslash; empty for any other.
std::string_view EscapeOf(char c) {
  switch (c) {
    case '\\': return "\\\\";
    case '\r': return "\\r";
    case '\n': return "\\n";
    default: return {};
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    const std::string_view escape = EscapeOf(c);
    if (escape.empty()) out += c;
    else out += escape;
  }
  out += '"';
}

// The bytes AppendQuoted writes for `text`.
std::size_t QuotedSize(std::string_view text) {
  std::size_t size = text.size() + 2;
  for (char c : text)
    if (const std::string_view escape = EscapeOf(c); !escape.empty()) size += escape.size() - 1;
  return size;
}

std::string Unescaped(std::string_view v) {
  if (v.find('\\') == std::string_view::npos) return std::string(v);
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char next = v[i + 1];
      if (next == '\\' || next == 'r' || next == 'n') {
        out += next == '\\' ? '\\' : next == 'r' ? '\r' : '\n';
        ++i;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}


void AppendInt(std::string& out, long long v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

// ---- Composing: a section holds one "key=value" line per node it takes, the key being the node's position; a
// section without lines is left out, and an empty line parts the sections ----

template <class Takes, class Value>
void AppendSection(std::string& out, std::string_view name, const TTreeNodes& nodes, Takes takes, Value value) {
  bool opened = false;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const TTreeNode& n = nodes[k];
    if (!takes(n)) continue;
    if (!opened) {
      if (!out.empty()) out += '\n';
      out += '[';
      out += name;
      out += "]\n";
      opened = true;
    }
    AppendInt(out, static_cast<long long>(k));
    out += '=';
    value(out, n);
    out += '\n';
  }
}

// At least the size of a file in which each node has `lines` lines, its text quoted on one of them: composed
// without it, the text of a large tree (megabytes) is copied at each growth, onto memory touched afresh.
std::size_t TextBound(const TTreeNodes& nodes, std::size_t lines) {
  const std::size_t line = std::to_string(nodes.size()).size() + 1 + 11 + 1;  // key, '=', an int, '\n'
  std::size_t bound = 256 + nodes.size() * lines * line;                      // 256: the sections' heads
  for (const TTreeNode& n : nodes) bound += QuotedSize(n.Text);
  return bound;
}

// ---- Reading: the file parsed once; section and key names ignore ASCII case, the first entry of a key wins.
// Keys that are node positions (canonical decimals below the number of lines) are found by number, so a
// restore costs no lookup by text. Only the sections that list the nodes keep their keys' order ----

class CacheIndex {
 public:
  // A key as the file has it: a node position, or (Number npos) a name in lower case.
  struct Key {
    size_t Number = std::string::npos;
    std::string Name;
  };
  struct Section {
    std::vector<std::string_view> numbered;  // a null view: no such entry
    std::unordered_map<std::string, std::string_view> named;
    bool ordered = false;
    std::vector<Key> order;  // the keys in file order, when ordered
  };

  // `ordered`: the sections (in lower case) whose keys' order is kept.
  CacheIndex(const std::string& bytes, std::initializer_list<std::string_view> ordered) {
    const size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    Section* current = nullptr;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      const std::string_view line = ini::Trim(std::string_view(bytes).substr(start, end - start));
      start = end + 1;
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        const size_t close = line.find(']');
        const std::string name =
            ini::LowerAscii(ini::Trim(line.substr(1, close == std::string_view::npos ? close : close - 1)));
        current = &sections_[name];
        current->ordered = std::find(ordered.begin(), ordered.end(), name) != ordered.end();
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos || !current) continue;
      const std::string_view key = ini::Trim(line.substr(0, eq));
      const std::string_view value = ini::DropQuotes(ini::Trim(line.substr(eq + 1)));
      if (const auto n = Number(key); n && *n < lines) {
        if (current->numbered.size() <= *n) current->numbered.resize(*n + 1);
        if (current->numbered[*n].data()) continue;
        current->numbered[*n] = value;  // a view into the bytes, never null
        if (current->ordered) current->order.push_back({*n, {}});
      } else {
        std::string name = ini::LowerAscii(key);
        if (!current->named.try_emplace(name, value).second) continue;
        if (current->ordered) current->order.push_back({std::string::npos, std::move(name)});
      }
    }
  }

  // Null when the file has no such section.
  const Section* Find(std::string_view name) const {
    const auto s = sections_.find(ini::LowerAscii(name));
    return s == sections_.end() ? nullptr : &s->second;
  }
  static const std::vector<Key>& Keys(const Section* s) {
    static const std::vector<Key> none;
    return s ? s->order : none;
  }

  static std::optional<std::string_view> Value(const Section* s, const Key& key) {
    if (!s) return std::nullopt;
    if (key.Number != std::string::npos) {
      if (key.Number >= s->numbered.size() || !s->numbered[key.Number].data()) return std::nullopt;
      return s->numbered[key.Number];
    }
    const auto v = s->named.find(key.Name);
    return v == s->named.end() ? std::nullopt : std::optional(v->second);
  }
  static std::string Text(const Section* s, const Key& key) {
    const auto v = Value(s, key);
    return v ? Unescaped(*v) : std::string();
  }
  static int Int(const Section* s, const Key& key) {
    const auto v = Value(s, key);
    int out = -1;
    if (!v || v->empty()) return -1;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    return ec == std::errc() && end == v->data() + v->size() ? out : -1;
  }
  static bool Flag(const Section* s, const Key& key) {
    const auto v = Value(s, key);
    return v && *v == "1";
  }

 private:
  // "0" or a decimal without leading zeros, of at most nine digits.
  static std::optional<size_t> Number(std::string_view key) {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key.front() == '0')) return std::nullopt;
    size_t n = 0;
    for (char c : key) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<size_t>(c - '0');
    }
    return n;
  }
  std::unordered_map<std::string, Section> sections_;
};

// ---- Restoring: every stored node first at the root, then re-attached; the node list is made once all places
// are known ----

class Restored {
 public:
  explicit Restored(TTreeNodes nodes)
      : nodes_(std::move(nodes)), parent_(nodes_.size(), -1), children_(nodes_.size(), 0), seq_(nodes_.size()) {
    for (size_t i = 0; i < nodes_.size(); ++i) seq_[i] = i;
    next_ = nodes_.size();
  }
  const TTreeNodes& Nodes() const { return nodes_; }

  // Makes `node` the last child of `parent`, unless that would put it below itself. A node without children
  // cannot be above its new parent, so only a node that has some is looked for among the parent's ancestors.
  void Attach(int node, int parent) {
    if (node == parent) return;
    if (children_[static_cast<size_t>(node)] > 0)
      for (int up = parent; up != -1; up = parent_[static_cast<size_t>(up)])
        if (up == node) return;
    if (const int old = parent_[static_cast<size_t>(node)]; old != -1) --children_[static_cast<size_t>(old)];
    parent_[static_cast<size_t>(node)] = parent;
    ++children_[static_cast<size_t>(parent)];
    seq_[static_cast<size_t>(node)] = next_++;
  }

  // The node list, each parent before its children and siblings in the order they were attached (the later, the
  // later shown); `placeOf` receives each stored node's position in it. The nodes in the order of their
  // attachment already have their parents first unless a node was attached before its parent was (a file
  // whose entries came in another order): only then is the forest walked.
  TTreeNodes Take(std::vector<int>& placeOf) && {
    const size_t n = nodes_.size();
    std::vector<int> bySeq(next_, -1);
    for (size_t i = 0; i < n; ++i) bySeq[seq_[i]] = static_cast<int>(i);
    std::vector<int> rows;  // stored nodes in sibling order
    rows.reserve(n);
    placeOf.assign(n, -1);
    for (int i : bySeq)
      if (i != -1) {
        placeOf[static_cast<size_t>(i)] = static_cast<int>(rows.size());
        rows.push_back(i);
      }
    std::vector<int> parentOf(n);
    bool parentsFirst = true;
    for (size_t r = 0; r < n; ++r) {
      const int p = parent_[static_cast<size_t>(rows[r])];
      parentOf[r] = p == -1 ? -1 : placeOf[static_cast<size_t>(p)];
      parentsFirst = parentsFirst && parentOf[r] < static_cast<int>(r);
    }
    TTreeNodes out;
    out.reserve(n);
    auto put = [&](int row, int parent) {
      const size_t i = static_cast<size_t>(rows[static_cast<size_t>(row)]);
      placeOf[i] = static_cast<int>(out.size());
      out.push_back(std::move(nodes_[i]));
      out.back().Parent = parent;
    };
    if (parentsFirst) {
      for (size_t r = 0; r < n; ++r) put(static_cast<int>(r), parentOf[r]);
    } else {
      for (const TForestPlace& place : ForestOrder(parentOf)) put(place.Row, place.Parent);
    }
    return out;
  }

 private:
  TTreeNodes nodes_;
  std::vector<int> parent_, children_;
  std::vector<size_t> seq_;  // the place among the siblings
  size_t next_ = 0;
};

// The earliest stored node with a given key (image and selected index, or the selected index alone).
class FirstNode {
 public:
  explicit FirstNode(size_t expected) { first_.reserve(expected); }
  void Add(long long key, int node) { first_.try_emplace(key, node); }
  int Find(long long key) const {
    const auto it = first_.find(key);
    return it == first_.end() ? -1 : it->second;
  }
  static long long Of(int image, int selected) {
    return (static_cast<long long>(image) << 32) ^ static_cast<unsigned>(selected);
  }

 private:
  std::unordered_map<long long, int> first_;
};

int ParentIndex(const TTreeNodes& nodes, const TTreeNode& n) {
  return n.Parent >= 0 ? nodes[static_cast<size_t>(n.Parent)].SelectedIndex : -1;
}

}  // namespace

fs::path ViewCacheFile(const fs::path& StartPath, const std::string& Language, int UserId, TViewCacheKind kind) {
  return StartPath / "cache" / Language /
         (std::to_string(UserId) + (kind == TViewCacheKind::Functions ? "-functions.ini" : "-documents.ini"));
}

namespace {

void RemoveViewCache(const fs::path& file) {
  std::error_code ec;
  if (!fs::remove(file, ec) && ec && ec != std::errc::no_such_file_or_directory)
    throw ini::IniError("cannot delete " + file.string() + ": " + ec.message());
}

}  // namespace

void DeleteViewCache(const fs::path& file) {
  TViewCacheWriter::Instance().Cancel(file);
  RemoveViewCache(file);
}

std::string FunctionsCacheText(const TTreeNodes& nodes) {
  std::string out;
  out.reserve(TextBound(nodes, 5));
  auto all = [](const TTreeNode&) { return true; };
  auto number = [](int TTreeNode::*field) {
    return [field](std::string& o, const TTreeNode& n) { AppendInt(o, n.*field); };
  };
  AppendSection(out, "Text", nodes, all, [](std::string& o, const TTreeNode& n) { AppendQuoted(o, n.Text); });
  AppendSection(out, "Parent", nodes, all,
                [&](std::string& o, const TTreeNode& n) { AppendInt(o, ParentIndex(nodes, n)); });
  AppendSection(out, "ImageIndex", nodes, all, number(&TTreeNode::ImageIndex));
  AppendSection(out, "SelectedIndex", nodes, all, number(&TTreeNode::SelectedIndex));
  AppendSection(out, "Enabled", nodes, all, [](std::string& o, const TTreeNode& n) { o += n.Enabled ? '1' : '0'; });
  return out;
}

std::string DocumentsCacheText(const TTreeNodes& nodes) {
  std::string out;
  out.reserve(TextBound(nodes, 4));
  auto quoted = [](std::string& o, const TTreeNode& n) { AppendQuoted(o, n.Text); };
  auto parent = [&](std::string& o, const TTreeNode& n) { AppendInt(o, ParentIndex(nodes, n)); };
  auto selected = [](std::string& o, const TTreeNode& n) { AppendInt(o, n.SelectedIndex); };
  auto categories = [&] {
    auto takes = [](const TTreeNode& n) { return n.ImageIndex != Code(TReportObjectCode::Document); };
    AppendSection(out, "CategoryName", nodes, takes, quoted);
    AppendSection(out, "CategoryIndex", nodes, takes, selected);
    AppendSection(out, "CategoryImage", nodes, takes,
                  [](std::string& o, const TTreeNode& n) { AppendInt(o, n.ImageIndex); });
    AppendSection(out, "CategoryParent", nodes, takes, parent);
  };
  auto documents = [&] {
    auto takes = [](const TTreeNode& n) { return n.ImageIndex == Code(TReportObjectCode::Document); };
    AppendSection(out, "DocName", nodes, takes, quoted);
    AppendSection(out, "DocIndex", nodes, takes, selected);
    AppendSection(out, "DocCategory", nodes, takes, parent);
  };
  // The sections in the order their first entries come.
  if (!nodes.empty() && nodes.front().ImageIndex == Code(TReportObjectCode::Document)) {
    documents();
    categories();
  } else {
    categories();
    documents();
  }
  return out;
}

void WriteViewCache(const fs::path& file, const std::string& text) {
  TViewCacheWriter::Instance().Cancel(file);
  PutViewCache(file, text);
}

void PutViewCache(const fs::path& file, const std::string& text) {
  RemoveViewCache(file);
  if (text.empty()) return;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw ini::IniError("cannot write " + file.string() + ": " + ec.message());
  ini::ReplaceFileAtomically(file, text, 0666, ini::FileKind::ServerOwn);
}

std::optional<TTreeNodes> RestoreFunctionsCache(const fs::path& file) {
  TViewCacheWriter::Instance().Settle(file);
  const std::optional<std::string> bytes = ini::ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  const CacheIndex f(*bytes, {"text"});
  const auto *text = f.Find("Text"), *parentOf = f.Find("Parent"), *imageOf = f.Find("ImageIndex"),
             *selectedOf = f.Find("SelectedIndex"), *enabledOf = f.Find("Enabled");
  const std::vector<CacheIndex::Key>& keys = CacheIndex::Keys(text);
  TTreeNodes stored;
  stored.reserve(keys.size());
  for (const CacheIndex::Key& k : keys)
    stored.push_back({-1, CacheIndex::Text(text, k), CacheIndex::Int(imageOf, k), CacheIndex::Int(selectedOf, k),
                      CacheIndex::Flag(enabledOf, k)});
  FirstNode first(stored.size());
  for (size_t i = 0; i < stored.size(); ++i)
    first.Add(FirstNode::Of(stored[i].ImageIndex, stored[i].SelectedIndex), static_cast<int>(i));
  Restored forest(std::move(stored));

  // The entries by key number: image, parent and selected index.
  struct Entry {
    int image, parent, selected;
  };
  std::vector<Entry> byNumber;
  byNumber.reserve(keys.size());
  for (size_t n = 0; n < keys.size(); ++n) {
    const CacheIndex::Key k{n, {}};
    byNumber.push_back({CacheIndex::Int(imageOf, k), CacheIndex::Int(parentOf, k), CacheIndex::Int(selectedOf, k)});
  }
  // One pass per kind over the entries by key number; functions from the last key back.
  auto pass = [&](int image, int parentImage, bool backwards) {
    const size_t count = byNumber.size();
    for (size_t step = 0; step < count; ++step) {
      const Entry& e = byNumber[backwards ? count - 1 - step : step];
      if (e.image != image) continue;
      int parent = -1;
      if (e.parent != -1)
        parent = first.Find(FirstNode::Of(parentImage, e.parent));
      else if (image == Code(TReportObjectCode::Process))
        parent = first.Find(FirstNode::Of(Code(TReportObjectCode::NoCategoryImage), -1));
      const int node = first.Find(FirstNode::Of(image, e.selected));
      if (node != -1 && parent != -1) forest.Attach(node, parent);
    }
  };
  pass(Code(TReportObjectCode::CategoryFolderImage), Code(TReportObjectCode::CategoryFolderImage), false);
  pass(Code(TReportObjectCode::Process), Code(TReportObjectCode::CategoryFolderImage), false);
  pass(Code(TReportObjectCode::Function), Code(TReportObjectCode::Process), true);

  std::vector<int> placeOf;
  return std::move(forest).Take(placeOf);
}

std::optional<TTreeNodes> RestoreDocumentsCache(const fs::path& file) {
  TViewCacheWriter::Instance().Settle(file);
  const std::optional<std::string> bytes = ini::ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  const CacheIndex f(*bytes, {"categoryname", "docname"});
  const auto *name = f.Find("CategoryName"), *index = f.Find("CategoryIndex"), *image = f.Find("CategoryImage"),
             *parentOf = f.Find("CategoryParent"), *docName = f.Find("DocName"), *docIndex = f.Find("DocIndex"),
             *docCategory = f.Find("DocCategory");
  const std::vector<CacheIndex::Key>& keys = CacheIndex::Keys(name);
  TTreeNodes stored;
  stored.reserve(keys.size());
  for (const CacheIndex::Key& k : keys)
    stored.push_back({-1, CacheIndex::Text(name, k), CacheIndex::Int(image, k), CacheIndex::Int(index, k), true});
  // By selected index: any category node, and one that is not a document.
  FirstNode any(stored.size()), folder(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    any.Add(stored[i].SelectedIndex, static_cast<int>(i));
    if (stored[i].ImageIndex != Code(TReportObjectCode::Document))
      folder.Add(stored[i].SelectedIndex, static_cast<int>(i));
  }
  Restored forest(std::move(stored));
  for (size_t i = 0; i < keys.size(); ++i) {
    const int parentId = CacheIndex::Int(parentOf, keys[i]);
    if (parentId == -1) continue;
    const int node = any.Find(forest.Nodes()[i].SelectedIndex), parent = any.Find(parentId);
    if (node != -1 && parent != -1) forest.Attach(node, parent);
  }

  std::vector<int> placeOf;
  TTreeNodes nodes = std::move(forest).Take(placeOf);
  const std::vector<CacheIndex::Key>& documents = CacheIndex::Keys(docName);
  nodes.reserve(nodes.size() + documents.size());
  for (const CacheIndex::Key& k : documents) {
    const int parent = folder.Find(CacheIndex::Int(docCategory, k));
    nodes.push_back({parent == -1 ? -1 : placeOf[static_cast<size_t>(parent)], CacheIndex::Text(docName, k),
                     Code(TReportObjectCode::Document), CacheIndex::Int(docIndex, k), true});
  }
  return nodes;
}

std::string ViewCacheText(const TTreeNodes& nodes, TViewCacheKind kind) {
  return kind == TViewCacheKind::Functions ? FunctionsCacheText(nodes) : DocumentsCacheText(nodes);
}

std::optional<TTreeNodes> RestoreViewCache(const fs::path& file, TViewCacheKind kind) {
  return kind == TViewCacheKind::Functions ? RestoreFunctionsCache(file) : RestoreDocumentsCache(file);
}
