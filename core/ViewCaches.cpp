/*
 * Saves two tree views, a function tree and a document tree, to INI-style cache files per language
 * and user, and restores them. Writing walks the nodes in order and puts one entry per node, keyed
 * by its position, into several sections. The file is replaced atomically, or only deleted when
 * there is nothing to write. Restoring parses the file once into CacheIndex and builds StoredNode
 * records. It rebuilds the parent links in a Forest by matching the stored image and selected
 * indices, then adds the nodes to the tree with each parent before its children. A restore returns
 * false only when the file cannot be read.
 */
#include "core/ViewCaches.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniText.h"

namespace fs = std::filesystem;

namespace {

// Nodes are matched by these image indices. A process stored without a parent goes under the node
// with NoCategoryImage and selected index -1.
constexpr int NoCategoryImage = 42, FolderImage = 43, ProcessImage = 10, FunctionImage = 20, DocumentImage = 5;

// ---- Values ----

std::string Quoted(std::string_view text) {
  // Escapes backslash, CR and LF so each value stays on one line, and adds the outer quotes; for
  // example a, newline, b is written as "a\nb".
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Reverses only the three escapes made by Quoted; a backslash before any other character, or at
// the very end, is kept as it is.
std::string Unescaped(std::string_view v) {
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

// ---- Composing: sections in the order first written, entries in the order written ----

class Composer {
 public:
  // index_ maps a section name to its place in sections_, so later Adds to the same name append to
  // that section's body.
  void Add(std::string_view section, int key, std::string_view value) {
    auto [it, fresh] = index_.try_emplace(std::string(section), sections_.size());
    if (fresh) sections_.push_back({std::string(section), {}});
    std::string& body = sections_[it->second].body;
    body += std::to_string(key);
    body += '=';
    body += value;
    body += '\n';
  }
  void Add(std::string_view section, int key, int value) { Add(section, key, std::to_string(value)); }
  // Sections are separated by one blank line; an empty Composer yields an empty string.
  std::string Text() const {
    std::string out;
    for (const auto& s : sections_) {
      if (!out.empty()) out += '\n';
      out += "[" + s.name + "]\n" + s.body;
    }
    return out;
  }
  bool Empty() const { return sections_.empty(); }

 private:
  struct Section {
    std::string name, body;
  };
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> index_;
};

// The old file is deleted first, so an empty tree leaves no cache file behind. DeleteViewCache
// throws on any failure other than a missing file.
void PutInPlace(const fs::path& file, const Composer& c) {
  DeleteViewCache(file);
  if (c.Empty()) return;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw ini::IniError("cannot write " + file.string() + ": " + ec.message());
  ini::ReplaceFileAtomically(file, c.Text());
}

// A parent is stored by its SelectedIndex, not by its position, and -1 marks a root; restoring
// finds the parent again by that index.
int ParentIndex(const web::TUniTreeNode& n) { return n.Parent() ? n.Parent()->SelectedIndex() : -1; }

// ---- Reading: the file parsed once; section and key names ignore ASCII case, the first entry of a key wins.
// Keys that are node positions (canonical decimals below the number of lines) are found by number, so a
// restore costs no lookup by text ----

class CacheIndex {
 public:
  struct Section {
    std::vector<std::optional<std::string_view>> numbered;
    std::unordered_map<std::string, std::string_view> named;
    std::vector<std::string> order;  // the keys in file order
  };

  // lines bounds the keys kept by number: key n goes into numbered only when n < lines, so a huge
  // number in a small file cannot make the vector huge. Such a key goes into named instead.
  explicit CacheIndex(const std::string& bytes) {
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
        // The section name is the text between '[' and the first ']', or to the end of the line
        // when there is no ']'. A repeated header reopens the same Section.
        current = &sections_[ini::LowerAscii(ini::Trim(line.substr(1, close == std::string_view::npos ? close : close - 1)))];
        continue;
      }
      const size_t eq = line.find('=');
      // Lines without '=' and entries before any section header are skipped.
      if (eq == std::string_view::npos || !current) continue;
      std::string key = ini::LowerAscii(ini::Trim(line.substr(0, eq)));
      const std::string_view value = ini::DropQuotes(ini::Trim(line.substr(eq + 1)));
      bool fresh;
      if (const auto n = Number(key); n && *n < lines) {
        if (current->numbered.size() <= *n) current->numbered.resize(*n + 1);
        // A later duplicate of a key is dropped, and it does not enter order either.
        fresh = !current->numbered[*n];
        if (fresh) current->numbered[*n] = value;
      } else {
        fresh = current->named.try_emplace(key, value).second;
      }
      if (fresh) current->order.push_back(std::move(key));
    }
  }

  // Null when the file has no such section.
  const Section* Find(std::string_view name) const {
    const auto s = sections_.find(ini::LowerAscii(name));
    return s == sections_.end() ? nullptr : &s->second;
  }

  static std::optional<std::string_view> Value(const Section* s, std::string_view key) {
    if (!s) return std::nullopt;
    if (const auto n = Number(key)) return *n < s->numbered.size() ? s->numbered[*n] : std::nullopt;
    const auto v = s->named.find(ini::LowerAscii(key));
    return v == s->named.end() ? std::nullopt : std::optional(v->second);
  }
  static std::string Text(const Section* s, std::string_view key) {
    const auto v = Value(s, key);
    return v ? Unescaped(*v) : std::string();
  }
  static int Int(const Section* s, std::string_view key) {
    const auto v = Value(s, key);
    int out = -1;
    // A missing, empty or not fully numeric value reads as -1, the same value that is written for
    // a root's parent.
    if (!v || v->empty()) return -1;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    return ec == std::errc() && end == v->data() + v->size() ? out : -1;
  }
  static bool Flag(const Section* s, std::string_view key) {
    const auto v = Value(s, key);
    // Only the exact value 1 counts as true.
    return v && *v == "1";
  }

 private:
  // "0" or a decimal without leading zeros, of at most nine digits.
  static std::optional<size_t> Number(std::string_view key) {
    // For example "07" and "1234567890" are not numbers here; with nine digits at most, n stays
    // below 10^9 and cannot overflow.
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

// ---- Restoring: every stored node first at the root, then re-attached; the tree is added once all places are
// known, parents before children ----

struct StoredNode {
  std::string Text;
  int Image = -1, Selected = -1;
  bool Enabled = false;
};

class Forest {
 public:
  // Every node starts as a root with seq_ equal to its index, so unattached nodes keep file order.
  // next_ starts past all of them, so any attached node sorts after the original positions.
  explicit Forest(std::vector<StoredNode> nodes) : nodes_(std::move(nodes)), parent_(nodes_.size(), -1) {
    for (size_t i = 0; i < nodes_.size(); ++i) seq_.push_back(i);
    next_ = nodes_.size();
  }
  const std::vector<StoredNode>& Nodes() const { return nodes_; }

  // Makes `node` the last child of `parent`, unless that would put it below itself.
  void Attach(int node, int parent) {
    // Walks up from the parent; reaching node would make a cycle, and then the call changes
    // nothing. A node that is already attached is moved, and its children go with it.
    for (int up = parent; up != -1; up = parent_[static_cast<size_t>(up)])
      if (up == node) return;
    parent_[static_cast<size_t>(node)] = parent;
    seq_[static_cast<size_t>(node)] = next_++;
  }

  // Adds the nodes to `items`, each parent before its children; returns the node made for each stored one.
  std::vector<web::TUniTreeNode*> AddTo(web::TUniTreeNodes& items) const {
    // Nodes are sorted by seq_ and then grouped under their parents, so each sibling list is in
    // seq_ order.
    std::vector<int> bySeq(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) bySeq[i] = static_cast<int>(i);
    std::sort(bySeq.begin(), bySeq.end(), [&](int a, int b) { return seq_[static_cast<size_t>(a)] < seq_[static_cast<size_t>(b)]; });
    std::vector<std::vector<int>> children(nodes_.size());
    std::vector<int> roots;
    for (int i : bySeq) (parent_[static_cast<size_t>(i)] == -1 ? roots : children[static_cast<size_t>(parent_[static_cast<size_t>(i)])]).push_back(i);
    std::vector<web::TUniTreeNode*> made(nodes_.size(), nullptr);
    // Depth-first with an explicit stack. Roots and children are pushed in reverse so the first
    // one pops first, and made[p] is always set before a child of p needs it.
    std::vector<int> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
      const int i = pending.back();
      pending.pop_back();
      const StoredNode& s = nodes_[static_cast<size_t>(i)];
      const int p = parent_[static_cast<size_t>(i)];
      web::TUniTreeNode* n = items.AddChild(p == -1 ? nullptr : made[static_cast<size_t>(p)], s.Text);
      n->SetImageIndex(s.Image);
      n->SetSelectedIndex(s.Selected);
      n->SetEnabled(s.Enabled);
      made[static_cast<size_t>(i)] = n;
      const auto& c = children[static_cast<size_t>(i)];
      pending.insert(pending.end(), c.rbegin(), c.rend());
    }
    return made;
  }

 private:
  std::vector<StoredNode> nodes_;
  std::vector<int> parent_;
  std::vector<size_t> seq_;  // the place among the siblings: the later attached, the later shown
  size_t next_ = 0;
};

// The earliest stored node with a given key (image and selected index, or the selected index alone).
class FirstNode {
 public:
  // try_emplace keeps the earliest node for a key; later nodes with the same key are never
  // returned.
  void Add(long long key, int node) { first_.try_emplace(key, node); }
  int Find(long long key) const {
    const auto it = first_.find(key);
    return it == first_.end() ? -1 : it->second;
  }
  static long long Of(int image, int selected) {
    // The image goes in the high 32 bits and the selected index in the low 32 as unsigned, so -1
    // does not touch the image bits: Of(10, -1) is 10<<32 with the low 32 bits all set.
    return (static_cast<long long>(image) << 32) ^ static_cast<unsigned>(selected);
  }

 private:
  std::unordered_map<long long, int> first_;
};

}  // namespace

fs::path ViewCacheFile(const fs::path& StartPath, const std::string& Language, int UserId, TViewCacheKind kind) {
  return StartPath / "cache" / Language /
         (std::to_string(UserId) + (kind == TViewCacheKind::Functions ? "-functions.ini" : "-documents.ini"));
}

// A missing file is not an error; any other failure to remove throws IniError.
void DeleteViewCache(const fs::path& file) {
  std::error_code ec;
  if (!fs::remove(file, ec) && ec && ec != std::errc::no_such_file_or_directory)
    throw ini::IniError("cannot delete " + file.string() + ": " + ec.message());
}

void WriteFunctionsCache(const fs::path& file, const web::TUniTreeNodes& items) {
  Composer c;
  for (int k = 0; k < items.Count(); ++k) {
    const web::TUniTreeNode& n = *items[k];
    c.Add("Text", k, Quoted(n.Text()));
    c.Add("Parent", k, ParentIndex(n));
    c.Add("ImageIndex", k, n.ImageIndex());
    c.Add("SelectedIndex", k, n.SelectedIndex());
    c.Add("Enabled", k, n.Enabled() ? "1" : "0");
  }
  PutInPlace(file, c);
}

void WriteDocumentsCache(const fs::path& file, const web::TUniTreeNodes& items) {
  Composer c;
  for (int k = 0; k < items.Count(); ++k) {
    const web::TUniTreeNode& n = *items[k];
    // Nodes with the document image go to the Doc sections and every other node to the Category
    // sections. Both share the position k, so each set's keys may have gaps.
    if (n.ImageIndex() != DocumentImage) {
      c.Add("CategoryName", k, Quoted(n.Text()));
      c.Add("CategoryIndex", k, n.SelectedIndex());
      c.Add("CategoryImage", k, n.ImageIndex());
      c.Add("CategoryParent", k, ParentIndex(n));
    } else {
      c.Add("DocName", k, Quoted(n.Text()));
      c.Add("DocIndex", k, n.SelectedIndex());
      c.Add("DocCategory", k, ParentIndex(n));
    }
  }
  PutInPlace(file, c);
}

bool RestoreFunctionsCache(const fs::path& file, web::TUniTreeNodes& items) {
  const std::optional<std::string> bytes = ini::ReadWholeFile(file);
  if (!bytes) return false;
  const CacheIndex f(*bytes);
  const auto *text = f.Find("Text"), *parentOf = f.Find("Parent"), *imageOf = f.Find("ImageIndex"),
             *selectedOf = f.Find("SelectedIndex"), *enabledOf = f.Find("Enabled");
  // The stored nodes are the keys of the Text section in file order, and the other sections are
  // read by the same key. A missing entry gives an empty text, -1 or false.
  const std::vector<std::string> keys = text ? text->order : std::vector<std::string>{};
  std::vector<StoredNode> stored;
  stored.reserve(keys.size());
  for (const std::string& k : keys)
    stored.push_back({CacheIndex::Text(text, k), CacheIndex::Int(imageOf, k), CacheIndex::Int(selectedOf, k),
                      CacheIndex::Flag(enabledOf, k)});
  FirstNode first;
  // Each (image, selected) pair names its first stored node, so nodes that share both values all
  // resolve to the earliest one.
  for (size_t i = 0; i < stored.size(); ++i) first.Add(FirstNode::Of(stored[i].Image, stored[i].Selected), static_cast<int>(i));
  Forest forest(std::move(stored));

  // The entries by key number: image, parent and selected index.
  struct Entry {
    int image, parent, selected;
  };
  std::vector<Entry> byNumber;
  byNumber.reserve(keys.size());
  for (size_t n = 0; n < keys.size(); ++n) {
    const std::string k = std::to_string(n);
    byNumber.push_back({CacheIndex::Int(imageOf, k), CacheIndex::Int(parentOf, k), CacheIndex::Int(selectedOf, k)});
  }
  // One pass per kind over the entries by key number; functions from the last key back.
  auto pass = [&](int image, int parentImage, bool backwards) {
    // Each Attach appends to its parent's children, so the order of passes and of steps fixes
    // sibling order. Walking functions backwards attaches the last key's function first, so it is
    // shown first.
    const size_t count = byNumber.size();
    for (size_t step = 0; step < count; ++step) {
      const Entry& e = byNumber[backwards ? count - 1 - step : step];
      if (e.image != image) continue;
      int parent = -1;
      // A folder's or process's parent must have the folder image and a function's the process
      // image, both matched by the stored selected index. A function or folder stored with parent
      // -1 stays at the root.
      if (e.parent != -1)
        parent = first.Find(FirstNode::Of(parentImage, e.parent));
      else if (image == ProcessImage)
        parent = first.Find(FirstNode::Of(NoCategoryImage, -1));
      const int node = first.Find(FirstNode::Of(image, e.selected));
      // An entry whose node or parent is not found leaves that node where it is.
      if (node != -1 && parent != -1) forest.Attach(node, parent);
    }
  };
  pass(FolderImage, FolderImage, false);
  pass(ProcessImage, FolderImage, false);
  pass(FunctionImage, ProcessImage, true);

  // items is cleared only after the file was read and parsed, so an unreadable file leaves the
  // tree as it was.
  items.Clear();
  forest.AddTo(items);
  return true;
}

bool RestoreDocumentsCache(const fs::path& file, web::TUniTreeNodes& items) {
  const std::optional<std::string> bytes = ini::ReadWholeFile(file);
  if (!bytes) return false;
  const CacheIndex f(*bytes);
  const auto *name = f.Find("CategoryName"), *index = f.Find("CategoryIndex"), *image = f.Find("CategoryImage"),
             *parentOf = f.Find("CategoryParent"), *docName = f.Find("DocName"), *docIndex = f.Find("DocIndex"),
             *docCategory = f.Find("DocCategory");
  // Only the category nodes go through the Forest, all of them enabled; the documents are added
  // after them, straight under their category.
  const std::vector<std::string> keys = name ? name->order : std::vector<std::string>{};
  std::vector<StoredNode> stored;
  stored.reserve(keys.size());
  for (const std::string& k : keys)
    stored.push_back({CacheIndex::Text(name, k), CacheIndex::Int(image, k), CacheIndex::Int(index, k), true});
  FirstNode any, folder;  // by selected index: any category node; one that is not a document
  for (size_t i = 0; i < stored.size(); ++i) {
    any.Add(stored[i].Selected, static_cast<int>(i));
    if (stored[i].Image != DocumentImage) folder.Add(stored[i].Selected, static_cast<int>(i));
  }
  Forest forest(std::move(stored));
  // A category's parent is found by selected index among all category nodes, whatever their image.
  // The node itself is also found by its selected index, so with duplicates the earliest one is
  // moved.
  for (size_t i = 0; i < keys.size(); ++i) {
    const int parentId = CacheIndex::Int(parentOf, keys[i]);
    if (parentId == -1) continue;
    const int node = any.Find(forest.Nodes()[i].Selected), parent = any.Find(parentId);
    if (node != -1 && parent != -1) forest.Attach(node, parent);
  }

  items.Clear();
  const std::vector<web::TUniTreeNode*> made = forest.AddTo(items);
  // Documents are appended in DocName file order, under the first non-document node with the
  // stored category index, or at the root when none matches.
  if (docName)
    for (const std::string& k : docName->order) {
      const int parent = folder.Find(CacheIndex::Int(docCategory, k));
      web::TUniTreeNode* n =
          items.AddChild(parent == -1 ? nullptr : made[static_cast<size_t>(parent)], CacheIndex::Text(docName, k));
      n->SetImageIndex(DocumentImage);
      n->SetSelectedIndex(CacheIndex::Int(docIndex, k));
    }
  return true;
}
