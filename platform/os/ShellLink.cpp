/*
 * Reads and writes Windows shell link files. Parse walks the binary layout in file order through
 * the bounds-checked Bytes reader: one running offset passes the fixed header, an optional target
 * ID list, an optional LinkInfo, the counted strings and the extra data blocks. It then takes the
 * target path from the network form, the local form, the ID list or the environment block, in that
 * order. BuildShellLink goes the other way with Writer, writing the header, a LinkInfo from
 * BuildLinkInfo, then the working folder and arguments. ParseShellLink and ReadShellLink catch
 * every exception and give a default-constructed record for a link they cannot read.
 */
#include "platform/os/ShellLink.h"

#include "platform/os/OsError.h"
#include "platform/os/Text8Bit.h"
#include "platform/os/WholeFile.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <system_error>

namespace os {
namespace {

// The header is 0x4C bytes and starts with its own size, which Parse checks together with the
// class identifier at offset 4.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// A real link is a few KiB; anything far larger is not one.
constexpr size_t kMaxLinkFileSize = 1 << 20;

enum LinkFlags : uint32_t {
  HasLinkTargetIDList = 0x1,
  HasLinkInfo = 0x2,
  HasName = 0x4,
  HasRelativePath = 0x8,
  HasWorkingDir = 0x10,
  HasArguments = 0x20,
  HasIconLocation = 0x40,
  IsUnicode = 0x80,
  ForceNoLinkInfo = 0x100,
  HasExpString = 0x200,
};

enum LinkInfoFlags : uint32_t {
  VolumeIDAndLocalBasePath = 0x1,
  CommonNetworkRelativeLinkAndPathSuffix = 0x2,
};

// 0x314 is the full size of both environment-style blocks: 8 bytes of size and signature, 260
// bytes of 8-bit text and 520 of UTF-16.
constexpr uint32_t kEnvironmentBlock = 0xA0000001;
constexpr uint32_t kIconEnvironmentBlock = 0xA0000007;
constexpr uint32_t kEnvironmentBlockSize = 0x314;

// Bounds-checked little-endian reads over one byte range; every failure is a nullopt.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  size_t size() const { return data_.size(); }

  // Little-endian: the loop starts at the highest byte, so each shift moves the earlier bytes up.
  // Example: bytes 4C 00 00 00 give 0x4C.
  std::optional<uint32_t> U32(size_t at) const {
    if (!Has(at, 4)) return std::nullopt;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | Byte(at + static_cast<size_t>(i));
    return v;
  }
  std::optional<uint16_t> U16(size_t at) const {
    if (!Has(at, 2)) return std::nullopt;
    return static_cast<uint16_t>(Byte(at) | (Byte(at + 1) << 8));
  }
  std::optional<uint64_t> U64(size_t at) const {
    auto lo = U32(at), hi = U32(at + 4);
    if (!lo || !hi) return std::nullopt;
    return (static_cast<uint64_t>(*hi) << 32) | *lo;
  }
  std::optional<std::string_view> Slice(size_t at, size_t length) const {
    if (!Has(at, length)) return std::nullopt;
    return data_.substr(at, length);
  }
  // An 8-bit NUL-terminated string starting at `at`, the NUL within the range.
  std::optional<std::string_view> CString(size_t at) const {
    if (at >= data_.size()) return std::nullopt;
    const size_t end = data_.find('\0', at);
    if (end == std::string_view::npos) return std::nullopt;
    return data_.substr(at, end - at);
  }
  // UTF-16LE code units up to a zero unit, the zero within the range; returns the raw bytes.
  std::optional<std::string_view> WString(size_t at) const {
    // The zero unit is looked for only at even distances from at, so a zero byte inside a
    // character does not end the text.
    for (size_t i = at; Has(i, 2); i += 2)
      if (Byte(i) == 0 && Byte(i + 1) == 0) return data_.substr(at, i - at);
    return std::nullopt;
  }

 private:
  // The subtraction comes after at <= size, so at + length cannot overflow for large offsets read
  // from the file.
  bool Has(size_t at, size_t length) const { return at <= data_.size() && length <= data_.size() - at; }
  uint32_t Byte(size_t at) const { return static_cast<unsigned char>(data_[at]); }
  std::string_view data_;
};

// Cuts UTF-8 text to at most `limit` UTF-16 units, never inside a character.
std::string CutToUnits(std::string text, size_t limit) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the character's length; only four-byte characters take two UTF-16 units.
    // Example: with limit 3, "ab" plus one emoji counts 1, 2, then 4 > 3, so the text is cut to
    // "ab".
    const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const size_t width = bytes == 4 ? 2 : 1;
    if (units + width > limit) {
      text.resize(i);
      break;
    }
    units += width;
    i += bytes;
  }
  return text;
}

struct LinkInfoPaths {
  std::string NetName;
  std::string LocalBasePath;
  std::string CommonPathSuffix;
  bool Network = false;
  bool Local = false;
};

// A string given at two offsets: UTF-16 at `unicodeAt` when that is set and not 0, else 8-bit at `ansiAt`;
// nullopt when it runs past the data.
std::optional<std::string> LinkText(const Bytes& b, std::optional<uint32_t> unicodeAt, uint32_t ansiAt) {
  // A Unicode offset of 0 means there is no Unicode copy, so the 8-bit one is read.
  if (unicodeAt && *unicodeAt != 0) {
    const auto s = b.WString(*unicodeAt);
    return s ? std::optional<std::string>(Utf16LeToUtf8(*s)) : std::nullopt;
  }
  const auto s = b.CString(ansiAt);
  return s ? std::optional<std::string>(DecodeUtf8OrCp1251(*s)) : std::nullopt;
}

// The LinkInfo structure at the start of `info` (exactly LinkInfoSize bytes). Unicode copies win over 8-bit ones.
std::optional<LinkInfoPaths> ParseLinkInfo(std::string_view info) {
  const Bytes b(info);
  // Offsets 4 to 24 hold the header size, the flags and the offsets of the local base path, the
  // network part and the common suffix, all counted from the start of LinkInfo.
  const auto headerSize = b.U32(4), flags = b.U32(8), localOffset = b.U32(16), networkOffset = b.U32(20),
             suffixOffset = b.U32(24);
  if (!headerSize || !flags || !localOffset || !networkOffset || !suffixOffset) return std::nullopt;
  if (*headerSize < 0x1C || *headerSize > info.size()) return std::nullopt;
  std::optional<uint32_t> localOffsetUnicode, suffixOffsetUnicode;
  // A header of at least 0x24 bytes adds the Unicode offsets of the local path and the suffix at
  // 28 and 32; a shorter header has none, and only 8-bit strings are read.
  if (*headerSize >= 0x24) {
    localOffsetUnicode = b.U32(28);
    suffixOffsetUnicode = b.U32(32);
    if (!localOffsetUnicode || !suffixOffsetUnicode) return std::nullopt;
  }

  LinkInfoPaths paths;
  // The suffix belongs to either form; it is read when either is present.
  if (*flags & (VolumeIDAndLocalBasePath | CommonNetworkRelativeLinkAndPathSuffix)) {
    if ((suffixOffsetUnicode && *suffixOffsetUnicode != 0) || *suffixOffset != 0) {
      auto s = LinkText(b, suffixOffsetUnicode, *suffixOffset);
      if (!s) return std::nullopt;
      paths.CommonPathSuffix = std::move(*s);
    }
  }

  if (*flags & VolumeIDAndLocalBasePath) {
    paths.Local = true;
    auto s = LinkText(b, localOffsetUnicode, *localOffset);
    if (!s) return std::nullopt;
    paths.LocalBasePath = std::move(*s);
  }

  if (*flags & CommonNetworkRelativeLinkAndPathSuffix) {
    paths.Network = true;
    // The network part starts with its own size, at least 0x14, and its inner offsets count from
    // its own start, hence the separate Bytes over its slice.
    const auto cnrlSize = b.U32(*networkOffset);
    if (!cnrlSize || *cnrlSize < 0x14) return std::nullopt;
    const auto cnrlBytes = b.Slice(*networkOffset, *cnrlSize);
    if (!cnrlBytes) return std::nullopt;
    const Bytes cnrl(*cnrlBytes);
    const auto netNameOffset = cnrl.U32(8);
    if (!netNameOffset) return std::nullopt;
    // A NetNameOffset above 0x14 means the header is long enough to hold the Unicode NetName
    // offset at 20; BuildLinkInfo writes 0x1C, so its links take this branch.
    if (*netNameOffset > 0x14) {
      const auto netNameOffsetUnicode = cnrl.U32(20);
      if (!netNameOffsetUnicode) return std::nullopt;
      auto s = cnrl.WString(*netNameOffsetUnicode);
      if (!s) return std::nullopt;
      paths.NetName = Utf16LeToUtf8(*s);
    } else {
      auto s = cnrl.CString(*netNameOffset);
      if (!s) return std::nullopt;
      paths.NetName = DecodeUtf8OrCp1251(*s);
    }
  }
  return paths;
}

// One StringData entry: a count of characters, then 2-byte (Unicode) or 1-byte characters.
std::optional<std::string> ReadCountedString(const Bytes& b, size_t& at, bool unicode) {
  const auto count = b.U16(at);
  if (!count) return std::nullopt;
  // The count is in characters, so a Unicode string of 5 takes 10 bytes and moves at by 12; no
  // terminator follows.
  const size_t length = static_cast<size_t>(*count) * (unicode ? 2 : 1);
  const auto text = b.Slice(at + 2, length);
  if (!text) return std::nullopt;
  at += 2 + length;
  return unicode ? Utf16LeToUtf8(*text) : DecodeUtf8OrCp1251(*text);
}

// The Unicode copy (at +268, 520 bytes) of an environment-style block, else its 8-bit copy (at +8, 260 bytes).
std::string EnvironmentBlockText(std::string_view block) {
  const Bytes b(block);
  // The Unicode copy wins only when it is not empty; otherwise the 8-bit text is used.
  if (auto wide = b.Slice(268, 520)) {
    const Bytes w(*wide);
    if (auto s = w.WString(0); s && !s->empty()) return Utf16LeToUtf8(*s);
  }
  if (auto narrow = b.Slice(8, 260)) {
    const Bytes n(*narrow);
    if (auto s = n.CString(0)) return DecodeUtf8OrCp1251(*s);
  }
  return {};
}

// The file-system path of a LinkTargetIDList of the common shape: the My Computer folder, a drive ("C:\"), then
// folder and file entries, each named by the long name of its extension block (else its short name). Any other
// shape (network places, known folders, shell namespaces) has no path here: "".
std::string IdListPath(std::string_view list) {
  constexpr unsigned char kMyComputer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                             0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
  constexpr uint32_t kFileEntryExtension = 0xBEEF0004;
  const Bytes b(list);
  std::string path;
  size_t index = 0;
  for (size_t at = 0;; ++index) {
    // Each item begins with its size in bytes, the size field included; a size of 0 is the
    // terminal item, and a list that ends before it gives "".
    const auto size = b.U16(at);
    if (!size) return {};
    if (*size == 0) break;  // the terminal item
    const auto item = b.Slice(at, *size);
    if (!item || *size < 3) return {};
    at += *size;
    const Bytes it(*item);
    const auto type = static_cast<unsigned char>((*item)[2]);
    // The first item must have type 0x1F and hold kMyComputer in the 16 bytes at offset 4.
    if (index == 0) {
      const auto guid = it.Slice(4, 16);
      if (type != 0x1F || !guid || guid->compare(std::string_view(reinterpret_cast<const char*>(kMyComputer), 16)))
        return {};
      continue;
    }
    if (index == 1) {
      const auto drive = it.Slice(3, 3);
      // The second item must hold a letter, ":" and "\" at offset 3; that text starts the path.
      if ((type & 0x70) != 0x20 || !drive || !std::isalpha(static_cast<unsigned char>((*drive)[0])) ||
          drive->substr(1) != ":\\")
        return {};
      path.assign(*drive);
      continue;
    }
    if ((type & 0x70) != 0x30) return {};
    // The short name at 14: UTF-16 when the type says so, else 8-bit; then, at the next even offset, the extension
    // block with the long name.
    const bool unicodeName = type & 0x04;
    const auto shortRaw = unicodeName ? it.WString(14) : it.CString(14);
    if (!shortRaw) return {};
    std::string name = unicodeName ? Utf16LeToUtf8(*shortRaw) : DecodeUtf8OrCp1251(*shortRaw);
    size_t ext = 14 + shortRaw->size() + (unicodeName ? 2 : 1);
    // The extension block starts at an even offset. Example: the 8-bit short name "PROGRA~1" has
    // its NUL at 22, so ext is 23, rounded up to 24.
    ext += ext % 2;
    const auto extSize = it.U16(ext), version = it.U16(ext + 2);
    const auto signature = it.U32(ext + 4);
    if (extSize && version && signature == kFileEntryExtension && *version >= 3) {
      if (const auto extension = it.Slice(ext, *extSize)) {
        // The long name's place inside the extension depends on its version: 46 from version 9, 42
        // at 8, 38 at 7, else 20.
        const size_t nameAt = *version >= 9 ? 46 : *version >= 8 ? 42 : *version >= 7 ? 38 : 20;
        if (const auto longRaw = Bytes(*extension).WString(nameAt); longRaw && !longRaw->empty())
          name = Utf16LeToUtf8(*longRaw);
      }
    }
    if (name.empty() || name.find_first_of("\\/") != std::string::npos) return {};
    // The drive text already ends with "\", so the first name is joined without a second one.
    if (path.back() != '\\') path += '\\';
    path += name;
  }
  // index reaches 2 only after both the first and the drive items, so a list holding only the
  // first item gives "".
  return index >= 2 ? path : std::string{};
}

std::string FileNamePart(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// A damaged header, ID list, LinkInfo or string gives nullopt; damaged extra blocks only end the
// walk early.
std::optional<ShellLinkRecord> Parse(std::string_view data) {
  const Bytes b(data);
  if (data.size() < kHeaderSize || b.U32(0) != kHeaderSize) return std::nullopt;
  if (data.compare(4, 16, std::string_view(reinterpret_cast<const char*>(kLinkClsid), 16)) != 0) return std::nullopt;

  ShellLinkRecord r;
  // These reads cannot fail: the size check above guarantees all 0x4C bytes, and the last field
  // read ends at 66.
  const uint32_t flags = *b.U32(20);
  r.FindData.FileAttributes = *b.U32(24);
  r.FindData.CreationTime = *b.U64(28);
  r.FindData.LastAccessTime = *b.U64(36);
  r.FindData.LastWriteTime = *b.U64(44);
  r.FindData.FileSize = *b.U32(52);
  r.IconIndex = static_cast<int32_t>(*b.U32(56));
  r.ShowCommand = static_cast<int32_t>(*b.U32(60));
  r.HotKey = *b.U16(64);

  size_t at = kHeaderSize;
  std::string idListPath;
  if (flags & HasLinkTargetIDList) {
    const auto idListSize = b.U16(at);
    const auto idList = idListSize ? b.Slice(at + 2, *idListSize) : std::nullopt;
    if (!idList) return std::nullopt;
    idListPath = IdListPath(*idList);
    at += 2 + *idListSize;
  }

  std::optional<LinkInfoPaths> info;
  if (flags & HasLinkInfo) {
    const auto infoSize = b.U32(at);
    if (!infoSize || *infoSize < 0x1C) return std::nullopt;
    const auto infoBytes = b.Slice(at, *infoSize);
    if (!infoBytes) return std::nullopt;
    // With ForceNoLinkInfo the block is skipped unread, and the target comes from the ID list or
    // the environment block.
    if (!(flags & ForceNoLinkInfo)) {
      info = ParseLinkInfo(*infoBytes);
      if (!info) return std::nullopt;
    }
    at += *infoSize;
  }

  const bool unicode = flags & IsUnicode;
  // The strings follow in this fixed order, each one only when its flag is set; the relative path
  // is read just to move past it.
  const struct {
    uint32_t flag;
    std::string* field;
  } strings[] = {{HasName, &r.Description}, {HasRelativePath, nullptr}, {HasWorkingDir, &r.WorkingDirectory},
                 {HasArguments, &r.Arguments}, {HasIconLocation, &r.IconLocation}};
  for (const auto& s : strings) {
    if (!(flags & s.flag)) continue;
    auto text = ReadCountedString(b, at, unicode);
    if (!text) return std::nullopt;
    if (s.field) *s.field = std::move(*text);
  }

  std::string environmentTarget;
  // Extra data blocks: a damaged one ends the walk but keeps what came before it.
  while (true) {
    const auto blockSize = b.U32(at);
    // A block size under 8, such as the zero terminal block, ends the walk.
    if (!blockSize || *blockSize < 8) break;
    const auto block = b.Slice(at, *blockSize);
    if (!block) break;
    const uint32_t signature = *Bytes(*block).U32(4);
    // The environment target counts only with HasExpString set; the icon block fills IconLocation
    // only when the icon string left it empty.
    if (signature == kEnvironmentBlock && *blockSize >= kEnvironmentBlockSize && (flags & HasExpString))
      environmentTarget = EnvironmentBlockText(*block);
    else if (signature == kIconEnvironmentBlock && *blockSize >= kEnvironmentBlockSize && r.IconLocation.empty())
      r.IconLocation = EnvironmentBlockText(*block);
    at += *blockSize;
  }

  // Example: NetName "\\srv\share" and suffix "dir\a.txt" give "\\srv\share\dir\a.txt".
  if (info && info->Network && !info->NetName.empty()) {
    r.TargetPath = info->NetName;
    if (!info->CommonPathSuffix.empty() && r.TargetPath.back() != '\\') r.TargetPath += '\\';
    r.TargetPath += info->CommonPathSuffix;
  } else if (info && info->Local && !info->LocalBasePath.empty()) {
    r.TargetPath = info->LocalBasePath + info->CommonPathSuffix;
  } else if (!idListPath.empty()) {
    r.TargetPath = std::move(idListPath);
  } else {
    r.TargetPath = environmentTarget;
  }

  // A target over the limit is dropped whole rather than cut; the other texts are only cut.
  if (Utf16Length(r.TargetPath) > kShellLinkTextLimit) r.TargetPath.clear();
  for (std::string* text : {&r.Arguments, &r.WorkingDirectory, &r.Description, &r.IconLocation})
    *text = CutToUnits(std::move(*text), kShellLinkTextLimit);
  r.FindData.FileName = FileNamePart(r.TargetPath);
  return r;
}

// Little-endian writer for the link builder.
class Writer {
 public:
  void U16(uint32_t v) {
    out_.push_back(static_cast<char>(v & 0xFF));
    out_.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void Raw(std::string_view bytes) { out_.append(bytes); }
  void CString(std::string_view bytes) {
    out_.append(bytes);
    out_.push_back('\0');
  }
  void WString(std::string_view utf8) {
    out_.append(Utf8ToUtf16Le(utf8));
    U16(0);
  }
  size_t size() const { return out_.size(); }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// "\\server\share[\rest]": the share part and the rest; nullopt for any other path.
std::optional<std::pair<std::string_view, std::string_view>> SplitUnc(std::string_view path) {
  // Needs at least five characters, as in "\\a\b", and a non-empty server and share. Example:
  // "\\srv\share\dir" gives share "\\srv\share" and rest "dir"; "\\srv\" gives nullopt.
  if (path.size() < 5 || path.substr(0, 2) != "\\\\") return std::nullopt;
  const size_t serverEnd = path.find('\\', 2);
  if (serverEnd == std::string_view::npos || serverEnd == 2) return std::nullopt;
  const size_t shareEnd = path.find('\\', serverEnd + 1);
  const std::string_view share = path.substr(0, shareEnd);
  if (share.size() == serverEnd + 1) return std::nullopt;
  const std::string_view rest = shareEnd == std::string_view::npos ? std::string_view{} : path.substr(shareEnd + 1);
  return std::pair{share, rest};
}

// The header is nine 32-bit fields, 0x24 bytes: size, header size, flags, then six offsets counted
// from LinkInfo's start; a UNC target gets the network form, any other the local form.
std::string BuildLinkInfo(std::string_view target) {
  constexpr uint32_t kInfoHeaderSize = 0x24;
  Writer w;
  const auto unc = SplitUnc(target);
  w.U32(0);  // LinkInfoSize, patched below
  w.U32(kInfoHeaderSize);
  if (unc) {
    const auto [netName, suffix] = *unc;
    // Header, then CommonNetworkRelativeLink, then the suffix in both forms.
    Writer cnrl;
    constexpr uint32_t kCnrlHeaderSize = 0x1C;
    const std::string netNameAnsi = EncodeCp1251(netName);
    cnrl.U32(0);  // size, patched below
    cnrl.U32(0);  // no ValidDevice, no ValidNetType
    cnrl.U32(kCnrlHeaderSize);
    cnrl.U32(0);  // DeviceNameOffset
    cnrl.U32(0);  // NetworkProviderType
    // The NetNameOffset is 0x1C, right after the seven-field header, and the Unicode NetName
    // follows the 8-bit one and its NUL.
    cnrl.U32(kCnrlHeaderSize + static_cast<uint32_t>(netNameAnsi.size()) + 1);
    cnrl.U32(0);  // DeviceNameOffsetUnicode
    cnrl.CString(netNameAnsi);
    cnrl.WString(netName);
    cnrl.PatchU32(0, static_cast<uint32_t>(cnrl.size()));
    const std::string cnrlBytes = cnrl.Take();
    const std::string suffixAnsi = EncodeCp1251(suffix);
    // The suffix follows the network part, 8-bit first, then its Unicode copy after the NUL.
    const uint32_t suffixOffset = kInfoHeaderSize + static_cast<uint32_t>(cnrlBytes.size());
    w.U32(CommonNetworkRelativeLinkAndPathSuffix);
    w.U32(0);  // VolumeIDOffset
    w.U32(0);  // LocalBasePathOffset
    w.U32(kInfoHeaderSize);
    w.U32(suffixOffset);
    w.U32(0);  // LocalBasePathOffsetUnicode
    w.U32(suffixOffset + static_cast<uint32_t>(suffixAnsi.size()) + 1);
    w.Raw(cnrlBytes);
    w.CString(suffixAnsi);
    w.WString(suffix);
  } else {
    const bool drive = target.size() >= 3 && ((target[0] >= 'A' && target[0] <= 'Z') ||
                                              (target[0] >= 'a' && target[0] <= 'z')) &&
                       target[1] == ':' && target[2] == '\\';
    constexpr uint32_t kVolumeIdSize = 0x11;
    const std::string localAnsi = EncodeCp1251(target);
    // Example: "C:\a" puts the local path at 53 after the 17-byte VolumeID, the empty suffix at
    // 58, the Unicode path at 59 and the empty Unicode suffix at 69, 71 bytes in all.
    const uint32_t localOffset = kInfoHeaderSize + kVolumeIdSize;
    const uint32_t suffixOffset = localOffset + static_cast<uint32_t>(localAnsi.size()) + 1;
    const uint32_t localOffsetUnicode = suffixOffset + 1;
    const uint32_t suffixOffsetUnicode = localOffsetUnicode + static_cast<uint32_t>(Utf8ToUtf16Le(target).size()) + 2;
    w.U32(VolumeIDAndLocalBasePath);
    w.U32(kInfoHeaderSize);
    w.U32(localOffset);
    w.U32(0);  // CommonNetworkRelativeLinkOffset
    w.U32(suffixOffset);
    w.U32(localOffsetUnicode);
    w.U32(suffixOffsetUnicode);
    // VolumeID: fixed drive for "X:\...", unknown otherwise; no serial number, empty label.
    w.U32(kVolumeIdSize);
    w.U32(drive ? 3 : 0);
    w.U32(0);
    w.U32(0x10);
    w.CString({});
    w.CString(localAnsi);
    w.CString({});  // CommonPathSuffix
    w.WString(target);
    w.WString({});
  }
  w.PatchU32(0, static_cast<uint32_t>(w.size()));
  return w.Take();
}

void CheckText(std::string_view text, std::string_view what) {
  if (text.find('\0') != std::string_view::npos)
    throw OsError("cannot make a shell link: the " + std::string(what) + " holds a NUL character");
  if (Utf16Length(text) > kShellLinkTextLimit)
    throw OsError("cannot make a shell link: the " + std::string(what) + " is longer than " +
                  std::to_string(kShellLinkTextLimit) + " characters");
}

}  // namespace

ShellLinkRecord ParseShellLink(std::string_view bytes) noexcept {
  try {
    if (auto r = Parse(bytes)) return std::move(*r);
  } catch (...) {
    // Only allocation or code-page failures get here; the caller sees a link that could not be read.
  }
  return {};
}

ShellLinkRecord ReadShellLink(const std::filesystem::path& linkFile) noexcept {
  try {
    // Only a regular file: a FIFO or a device would block or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(linkFile, ec)) return {};
    std::ifstream in(linkFile, std::ios::binary);
    if (!in) return {};
    // One byte more than the limit is read, so a file over it is told apart from one exactly at it
    // and refused.
    std::string data(kMaxLinkFileSize + 1, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got > kMaxLinkFileSize) return {};
    data.resize(got);
    return ParseShellLink(data);
  } catch (...) {
    return {};
  }
}

std::string BuildShellLink(std::string_view targetPath, std::string_view workingDirectory,
                           std::string_view arguments) {
  CheckText(targetPath, "target path");
  CheckText(workingDirectory, "working directory");
  CheckText(arguments, "arguments");
  // Built links have no ID list, name or icon; the target is held only in LinkInfo, which Parse
  // prefers anyway.
  uint32_t flags = HasLinkInfo | IsUnicode;
  if (!workingDirectory.empty()) flags |= HasWorkingDir;
  if (!arguments.empty()) flags |= HasArguments;

  Writer w;
  w.U32(kHeaderSize);
  w.Raw(std::string_view(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid));
  w.U32(flags);
  w.U32(0);  // FileAttributes
  w.U64(0);  // CreationTime
  w.U64(0);  // AccessTime
  w.U64(0);  // WriteTime
  w.U32(0);  // FileSize
  w.U32(0);  // IconIndex
  w.U32(1);  // ShowCommand: SW_SHOWNORMAL
  w.U16(0);  // HotKey
  // The three reserved fields of 2, 4 and 4 bytes fill the header to 0x4C.
  w.U16(0);
  w.U32(0);
  w.U32(0);
  w.Raw(BuildLinkInfo(targetPath));
  // The working folder comes before the arguments, the order Parse reads them in; the count is in
  // UTF-16 units, and no terminator follows.
  for (std::string_view text : {workingDirectory, arguments}) {
    if (text.empty()) continue;
    const std::string units = Utf8ToUtf16Le(text);
    w.U16(static_cast<uint32_t>(units.size() / 2));
    w.Raw(units);
  }
  w.U32(0);  // TerminalBlock
  return w.Take();
}

void WriteShellLink(const std::filesystem::path& linkFile, std::string_view targetPath,
                    std::string_view workingDirectory, std::string_view arguments) {
  const std::string bytes = BuildShellLink(targetPath, workingDirectory, arguments);
  WriteWholeFile(linkFile, bytes, "shell link");
}

std::string LinkFolderPart(std::string_view path) {
  // Unlike FileNamePart, "/" is no separator here. Example: "C:\a\b.exe" gives "C:\a\", "C:x"
  // gives "C:", and a path with neither gives "".
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string{} : std::string(path.substr(0, cut + 1));
}

}  // namespace os
