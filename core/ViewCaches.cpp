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

constexpr int NoCategoryImage = 42, FolderImage = 43, ProcessImage = 10, FunctionImage = 20, DocumentImage = 5;

// ---- Values ----

std::string Quoted(std::string_view text) {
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

void PutInPlace(const fs::path& file, const Composer& c) {
  DeleteViewCache(file);
  if (c.Empty()) return;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw ini::IniError("cannot write " + file.string() + ": " + ec.message());
  ini::ReplaceFileAtomically(file, c.Text());
}

int ParentIndex(const web::TUniTreeNode& n) { return n.Parent() ? n.Parent()->SelectedIndex() : -1; }

// ---- Reading: the file parsed once; section and key names ignore ASCII case, the first entry of a key wins ----

class CacheIndex {
 public:
  explicit CacheIndex(const std::string& bytes) {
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
        current = &sections_[ini::LowerAscii(ini::Trim(line.substr(1, close == std::string_view::npos ? close : close - 1)))];
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos || !current) continue;
      const std::string key = ini::LowerAscii(ini::Trim(line.substr(0, eq)));
      if (current->values.try_emplace(key, ini::DropQuotes(ini::Trim(line.substr(eq + 1)))).second)
        current->order.push_back(key);
    }
  }

  // The section's keys in file order.
  std::vector<std::string> Keys(std::string_view section) const {
    const auto s = sections_.find(ini::LowerAscii(section));
    return s == sections_.end() ? std::vector<std::string>{} : s->second.order;
  }
  std::string Text(std::string_view section, const std::string& key) const {
    const std::string_view* v = Find(section, key);
    return v ? Unescaped(*v) : std::string();
  }
  int Int(std::string_view section, const std::string& key) const {
    const std::string_view* v = Find(section, key);
    int out = -1;
    if (!v || v->empty()) return -1;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    return ec == std::errc() && end == v->data() + v->size() ? out : -1;
  }
  bool Flag(std::string_view section, const std::string& key) const {
    const std::string_view* v = Find(section, key);
    return v && *v == "1";
  }

 private:
  struct Section {
    std::unordered_map<std::string, std::string_view> values;
    std::vector<std::string> order;
  };
  const std::string_view* Find(std::string_view section, const std::string& key) const {
    const auto s = sections_.find(ini::LowerAscii(section));
    if (s == sections_.end()) return nullptr;
    const auto v = s->second.values.find(ini::LowerAscii(key));
    return v == s->second.values.end() ? nullptr : &v->second;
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
  explicit Forest(std::vector<StoredNode> nodes) : nodes_(std::move(nodes)), parent_(nodes_.size(), -1) {
    for (size_t i = 0; i < nodes_.size(); ++i) seq_.push_back(i);
    next_ = nodes_.size();
  }
  const std::vector<StoredNode>& Nodes() const { return nodes_; }

  // Makes `node` the last child of `parent`, unless that would put it below itself.
  void Attach(int node, int parent) {
    for (int up = parent; up != -1; up = parent_[static_cast<size_t>(up)])
      if (up == node) return;
    parent_[static_cast<size_t>(node)] = parent;
    seq_[static_cast<size_t>(node)] = next_++;
  }

  // Adds the nodes to `items`, each parent before its children; returns the node made for each stored one.
  std::vector<web::TUniTreeNode*> AddTo(web::TUniTreeNodes& items) const {
    std::vector<int> bySeq(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) bySeq[i] = static_cast<int>(i);
    std::sort(bySeq.begin(), bySeq.end(), [&](int a, int b) { return seq_[static_cast<size_t>(a)] < seq_[static_cast<size_t>(b)]; });
    std::vector<std::vector<int>> children(nodes_.size());
    std::vector<int> roots;
    for (int i : bySeq) (parent_[static_cast<size_t>(i)] == -1 ? roots : children[static_cast<size_t>(parent_[static_cast<size_t>(i)])]).push_back(i);
    std::vector<web::TUniTreeNode*> made(nodes_.size(), nullptr);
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

}  // namespace

fs::path ViewCacheFile(const fs::path& StartPath, const std::string& Language, int UserId, TViewCacheKind kind) {
  return StartPath / "cache" / Language /
         (std::to_string(UserId) + (kind == TViewCacheKind::Functions ? "-functions.ini" : "-documents.ini"));
}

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
  const std::vector<std::string> keys = f.Keys("Text");
  std::vector<StoredNode> stored;
  for (const std::string& k : keys)
    stored.push_back({f.Text("Text", k), f.Int("ImageIndex", k), f.Int("SelectedIndex", k), f.Flag("Enabled", k)});
  FirstNode first;
  for (size_t i = 0; i < stored.size(); ++i) first.Add(FirstNode::Of(stored[i].Image, stored[i].Selected), static_cast<int>(i));
  Forest forest(std::move(stored));

  // One pass per kind over the entries by key number; functions from the last key back.
  auto pass = [&](int image, int parentImage, bool backwards) {
    const int count = static_cast<int>(keys.size());
    for (int step = 0; step < count; ++step) {
      const std::string k = std::to_string(backwards ? count - 1 - step : step);
      if (f.Int("ImageIndex", k) != image) continue;
      const int parentId = f.Int("Parent", k);
      int parent = -1;
      if (parentId != -1)
        parent = first.Find(FirstNode::Of(parentImage, parentId));
      else if (image == ProcessImage)
        parent = first.Find(FirstNode::Of(NoCategoryImage, -1));
      const int node = first.Find(FirstNode::Of(image, f.Int("SelectedIndex", k)));
      if (node != -1 && parent != -1) forest.Attach(node, parent);
    }
  };
  pass(FolderImage, FolderImage, false);
  pass(ProcessImage, FolderImage, false);
  pass(FunctionImage, ProcessImage, true);

  items.Clear();
  forest.AddTo(items);
  return true;
}

bool RestoreDocumentsCache(const fs::path& file, web::TUniTreeNodes& items) {
  const std::optional<std::string> bytes = ini::ReadWholeFile(file);
  if (!bytes) return false;
  const CacheIndex f(*bytes);
  const std::vector<std::string> keys = f.Keys("CategoryName");
  std::vector<StoredNode> stored;
  for (const std::string& k : keys)
    stored.push_back({f.Text("CategoryName", k), f.Int("CategoryImage", k), f.Int("CategoryIndex", k), true});
  FirstNode any, folder;  // by selected index: any category node; one that is not a document
  for (size_t i = 0; i < stored.size(); ++i) {
    any.Add(stored[i].Selected, static_cast<int>(i));
    if (stored[i].Image != DocumentImage) folder.Add(stored[i].Selected, static_cast<int>(i));
  }
  Forest forest(std::move(stored));
  for (size_t i = 0; i < keys.size(); ++i) {
    const int parentId = f.Int("CategoryParent", keys[i]);
    if (parentId == -1) continue;
    const int node = any.Find(forest.Nodes()[i].Selected), parent = any.Find(parentId);
    if (node != -1 && parent != -1) forest.Attach(node, parent);
  }

  items.Clear();
  const std::vector<web::TUniTreeNode*> made = forest.AddTo(items);
  for (const std::string& k : f.Keys("DocName")) {
    const int parent = folder.Find(f.Int("DocCategory", k));
    web::TUniTreeNode* n = items.AddChild(parent == -1 ? nullptr : made[static_cast<size_t>(parent)], f.Text("DocName", k));
    n->SetImageIndex(DocumentImage);
    n->SetSelectedIndex(f.Int("DocIndex", k));
  }
  return true;
}
