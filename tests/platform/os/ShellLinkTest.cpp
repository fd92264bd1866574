#include "platform/os/ShellLink.h"

#include "platform/os/OsError.h"
#include "tests/support/TempFolder.h"
#include "tests/support/SharedFixtures.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// "4C 00 ..." to bytes.
std::string Hex(std::string_view text) {
  std::string out;
  std::istringstream in{std::string(text)};
  for (std::string byte; in >> byte;) out.push_back(static_cast<char>(std::stoi(byte, nullptr, 16)));
  return out;
}
// ASCII text as UTF-16LE, without a terminator.
std::string Wide(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

std::string Fixture(const std::filesystem::path& folder, const std::string& name) { return (folder / name).string(); }

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kHeader =
    Hex("4C 00 00 00  01 14 02 00 00 00 00 00 C0 00 00 00 00 00 00 46") +
    Hex("92 00 00 00") +                      // HasLinkInfo | HasWorkingDir | IsUnicode
    Hex("00 00 00 00") + std::string(24, '\0') + Hex("00 00 00 00  00 00 00 00") +  // attributes, times, size, icon
    Hex("01 00 00 00  00 00  00 00  00 00 00 00  00 00 00 00");                     // SW_SHOWNORMAL, no hotkey

TEST(ShellLinkWriter, WritesTheGoldenBytesOfLocalAndNetworkLinks) {
  const std::string local =
      kHeader +
      // LinkInfo: size 0x62, header 0x24, VolumeIDAndLocalBasePath, VolumeID at 0x24, path at 0x35, no network
      // part, suffix at 0x43, Unicode path at 0x44 and suffix at 0x60.
      Hex("62 00 00 00  24 00 00 00  01 00 00 00  24 00 00 00  35 00 00 00  00 00 00 00  43 00 00 00 "
          "44 00 00 00  60 00 00 00") +
      Hex("11 00 00 00  03 00 00 00  00 00 00 00  10 00 00 00  00") +  // fixed drive, empty label
      "C:\\test\\a.txt" + std::string(1, '\0') + std::string(1, '\0') + Wide("C:\\test\\a.txt") +
      std::string(2, '\0') + std::string(2, '\0') +
      Hex("08 00") + Wide("C:\\test\\") +  // working directory
      Hex("00 00 00 00");
  const std::string network =
      kHeader +
      // LinkInfo: size 0x82, network part at 0x24, suffix at 0x64, Unicode suffix at 0x6E.
      Hex("82 00 00 00  24 00 00 00  02 00 00 00  00 00 00 00  00 00 00 00  24 00 00 00  64 00 00 00 "
          "00 00 00 00  6E 00 00 00") +
      // CommonNetworkRelativeLink: size 0x40, no flags, name at 0x1C, Unicode name at 0x28.
      Hex("40 00 00 00  00 00 00 00  1C 00 00 00  00 00 00 00  00 00 00 00  28 00 00 00  00 00 00 00") +
      "\\\\srv\\share" + std::string(1, '\0') + Wide("\\\\srv\\share") + std::string(2, '\0') +
      "dir\\f.doc" + std::string(1, '\0') + Wide("dir\\f.doc") + std::string(2, '\0') +
      Hex("10 00") + Wide("\\\\srv\\share\\dir\\") +
      Hex("00 00 00 00");

  EXPECT_EQ(os::BuildShellLink("C:\\test\\a.txt", "C:\\test\\"), local);
  EXPECT_EQ(os::BuildShellLink("\\\\srv\\share\\dir\\f.doc", "\\\\srv\\share\\dir\\"), network);

  TempFolder temp;
  os::WriteShellLink(temp.path() / "a.lnk", "C:\\test\\a.txt", "C:\\test\\");
  EXPECT_EQ(ReadBytes((temp.path() / "a.lnk").string()), local);
}

TEST(ShellLinkWriter, WrittenLinksReadBack) {
  const struct {
    std::string target, workingDir, arguments;
  } cases[] = {
      {"C:\\test\\a.txt", "C:\\test\\", ""},
      {"\\\\server\\share\\doc.xls", "\\\\server\\share\\", ""},
      {"\\\\server\\share", "\\\\server\\", ""},
      {"C:\\Документы\\План на 2024 год.xls", "C:\\Документы\\", ""},
      {"\\\\сервер\\общий\\отчёт❤.doc", "\\\\сервер\\общий\\", ""},
      {"docs/x.txt", "", ""},
      {"http:", "http:", ""},
      {"C:\\Windows\\System32\\cmd.exe", "C:\\", "/k \"\"x y\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto r = os::ParseShellLink(os::BuildShellLink(c.target, c.workingDir, c.arguments));
    EXPECT_EQ(r.TargetPath, c.target);
    EXPECT_EQ(r.WorkingDirectory, c.workingDir);
    EXPECT_EQ(r.Arguments, c.arguments);
    EXPECT_EQ(r.ShowCommand, 1);
  }
}

TEST(ShellLinkWriter, KeepsAnEightBitCopyInWindows1251) {
  // Readers without the Unicode fields see the Windows-1251 bytes, "?" for what the code page lacks.
  const std::string bytes = os::BuildShellLink("C:\\Дом❤", "");
  EXPECT_NE(bytes.find("C:\\\xC4\xEE\xEC?" + std::string(1, '\0')), std::string::npos);
}

TEST(ShellLinkWriter, RefusesTextsTheLinkCannotHold) {
  EXPECT_NO_THROW(os::BuildShellLink(std::string(260, 'a'), ""));
  EXPECT_THROW(os::BuildShellLink(std::string(261, 'a'), ""), os::OsError);
  EXPECT_THROW(os::BuildShellLink("C:\\a", std::string(300, 'b')), os::OsError);
  EXPECT_THROW(os::BuildShellLink(std::string("C:\\a\0b", 6), ""), os::OsError);
  TempFolder temp;
  EXPECT_THROW(os::WriteShellLink(temp.path() / "missing" / "a.lnk", "C:\\a", ""), os::OsError);
}

TEST(ShellLinkWriter, WorkingDirectoryIsTheFolderPartUpToTheLastBackslashOrColon) {
  const struct {
    const char* link;
    const char* folder;
  } cases[] = {
      {"C:\\d\\f.txt", "C:\\d\\"},
      {"\\\\server\\share\\doc.xls", "\\\\server\\share\\"},
      {"C:f.txt", "C:"},
      {"http:", "http:"},
      {"docs/x.txt", ""},
      {"a", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(os::LinkFolderPart(c.link), c.folder) << c.link;
}

TEST(ShellLinkReader, ReadsEveryWindowsMadeSample) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(lnk, "lnk");
  // The UNC form wins where a link holds both a local and a network path. The 8-bit copies are read as UTF-8
  // when valid, else as Windows-1251, so the French Windows XP link's cp1252 letters come out as their
  // Windows-1251 namesakes; its UTF-16 working directory is exact.
  const struct {
    const char* file;
    const char* target;
    const char* workingDir;
    const char* arguments;
  } cases[] = {
      {"mslnk_spec_example_local_file.lnk", "C:\\test\\a.txt", "C:\\test", ""},
      {"ez_local_directory_seven.lnk", "\\\\NETBOOK\\Users\\Administrator", "", ""},
      {"ez_remote_file_xp.lnk",
       "\\\\ALS-FICHIERS3\\QUALIT\u0419\\Archives\\M\u0439thodologie WAS\\Norme de d\u0439veloppement JAVA.doc",
       "\\\\als-fichiers3\\Qualité\\Archives\\Méthodologie WAS", ""},
      {"pylnk_net_folder1_file1.lnk", "\\\\192.168.138.2\\STORAGE\\Downloads\\folder1\\file1.txt",
       "\\\\192.168.138.2\\storage\\Downloads\\folder1", ""},
      {"pylnk_mounted_folder1_file1.lnk", "\\\\192.168.138.2\\storage\\Downloads\\folder1\\file1.txt",
       "Z:\\Downloads\\folder1", ""},
      {"ez_unicode_network_path.lnk", "\\\\\u0793\\C\\relay\\说明.txt", "\\\\\u0793\\c\\relay", ""},
      {"pylnk_local_emoji.lnk", "C:\\Users\\Public\\Downloads\\test❤️and🍰.txt", "C:\\Users\\Public\\Downloads", ""},
      {"pylnk_diacritic_symbols_utf8_acp.lnk", "D:\\ööö\\äöüàéèíïóòúü.txt", "D:\\ööö", ""},
      {"lnkparse3_cyrillic_cp1251.lnk",
       "\\\\DESKTOP-9AI08QD\\Users\\Дима\\Desktop\\PixelMod\\Mod for Pixelmon\\Error Fix.bat",
       "C:\\Users\\Дима\\Desktop\\PixelMod\\Mod for Pixelmon", ""},
      {"ez_win10_msbuild_cmd_args_workdir.lnk", "C:\\Windows\\System32\\cmd.exe",
       "C:\\Program Files (x86)\\Microsoft Visual Studio 14.0\\",
       "/k \"\"C:\\Program Files (x86)\\Microsoft Visual Studio 14.0\\Common7\\Tools\\VsMSBuildCmd.bat\"\""},
      {"ez_win10_hyperv_manager_env_only.lnk", "%windir%\\System32\\mmc.exe", "%ProgramFiles%\\Hyper-V\\",
       "\"%windir%\\System32\\virtmgmt.msc\""},
      {"ez_win10_network_idlist_only.lnk", "", "", ""},  // a shell folder: no path
      {"pylnk_desktop_empty_idlist.lnk", "C:\\Users\\heznik\\Desktop", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto r = os::ReadShellLink(Fixture(lnk, c.file));
    EXPECT_EQ(r.TargetPath, c.target);
    EXPECT_EQ(r.WorkingDirectory, c.workingDir);
    EXPECT_EQ(r.Arguments, c.arguments);
  }
}

TEST(ShellLinkReader, FallsBackToThePathOfTheIdList) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(lnk, "lnk");
  // The samples again, told to ignore their LinkInfo: the ID list alone spells the path (long names, Unicode
  // names, every extension-block version the samples hold), or nothing for shapes without a drive.
  const struct {
    const char* file;
    const char* target;
  } cases[] = {
      {"mslnk_spec_example_local_file.lnk", "C:\\test\\a.txt"},
      {"ez_local_directory_seven.lnk", "C:\\Users\\Administrator"},
      {"ez_win10_msbuild_cmd_args_workdir.lnk", "C:\\Windows\\System32\\cmd.exe"},  // ahead of "%comspec%"
      {"pylnk_diacritic_symbols_utf8_acp.lnk", "D:\\ööö\\äöüàéèíïóòúü.txt"},
      {"pylnk_local_emoji.lnk", "C:\\Users\\Public\\Downloads\\test❤️and🍰.txt"},
      {"pylnk_mounted_folder1_file1.lnk", "Z:\\Downloads\\folder1\\file1.txt"},
      {"lnkparse3_cyrillic_cp1251.lnk", ""},   // a known-folder item in place of the drive
      {"ez_remote_file_xp.lnk", ""},           // network places
      {"pylnk_desktop_empty_idlist.lnk", ""},  // no items
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string bytes = ReadBytes(Fixture(lnk, c.file));
    bytes[21] |= 0x01;  // ForceNoLinkInfo
    EXPECT_EQ(os::ParseShellLink(bytes).TargetPath, c.target);
  }
}

TEST(ShellLinkReader, FillsTheOtherFieldsOfTheRecord) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(lnk, "lnk");
  const auto msbuild = os::ReadShellLink(Fixture(lnk, "ez_win10_msbuild_cmd_args_workdir.lnk"));
  EXPECT_EQ(msbuild.Description, "Open Visual Studio 2015 MSBuild Command Prompt");
  EXPECT_EQ(msbuild.FindData.FileSize, 233984u);
  EXPECT_EQ(msbuild.FindData.FileName, "cmd.exe");
  EXPECT_EQ(msbuild.ShowCommand, 1);

  const auto cyrillic = os::ReadShellLink(Fixture(lnk, "lnkparse3_cyrillic_cp1251.lnk"));
  EXPECT_EQ(cyrillic.IconLocation, "%SystemRoot%\\System32\\SHELL32.dll");
  EXPECT_EQ(cyrillic.IconIndex, 29);
  EXPECT_EQ(cyrillic.FindData.FileSize, 135u);

  const auto sample = os::ReadShellLink(Fixture(lnk, "mslnk_spec_example_local_file.lnk"));
  EXPECT_EQ(sample.FindData.FileAttributes, 0x20u);  // ARCHIVE
  EXPECT_EQ(sample.FindData.CreationTime, sample.FindData.LastWriteTime);
  EXPECT_NE(sample.FindData.CreationTime, 0u);
}

TEST(ShellLinkReader, DamagedOrForeignFilesGiveAnEmptyRecord) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(lnk, "lnk");
  const std::string good = ReadBytes(Fixture(lnk, "mslnk_spec_example_local_file.lnk"));
  ASSERT_EQ(good.size(), 459u);
  std::string badClsid = good;
  badClsid[10] ^= 1;
  std::string badHeaderSize = good;
  badHeaderSize[0] = 0x4D;
  std::string hugeIdList = good;  // the ID list claims more bytes than the file has
  hugeIdList[76] = '\xFF';
  hugeIdList[77] = '\xFF';
  std::string hugeLinkInfo = good;
  const size_t info = 76 + 2 + (static_cast<unsigned char>(good[76]) | (static_cast<unsigned char>(good[77]) << 8));
  hugeLinkInfo[info + 3] = '\x7F';

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only, cut", good.substr(0, 75)},
      {"cut inside the ID list", good.substr(0, 100)},
      {"cut inside LinkInfo", good.substr(0, info + 20)},
      {"other header size", badHeaderSize},
      {"other class id", badClsid},
      {"ID list beyond the end", hugeIdList},
      {"LinkInfo beyond the end", hugeLinkInfo},
      {"text", "[InternetShortcut]\r\nURL=http://example.org\r\n"},
      {"zeros", std::string(4096, '\0')},
      {"0xFF", std::string(4096, '\xFF')},
  };
  for (const auto& c : cases) EXPECT_EQ(os::ParseShellLink(c.bytes), os::ShellLinkRecord{}) << c.what;

  // Every cut of every sample is read without a fault, and a cut inside the structures that hold the target
  // gives no target.
  const std::string msbuild = ReadBytes(Fixture(lnk, "ez_win10_msbuild_cmd_args_workdir.lnk"));
  for (size_t n = 0; n < msbuild.size(); ++n) {
    const auto r = os::ParseShellLink(std::string_view(msbuild).substr(0, n));
    EXPECT_TRUE(r.TargetPath.empty() || r.TargetPath == "C:\\Windows\\System32\\cmd.exe") << n;
  }
  EXPECT_EQ(os::ReadShellLink("/nonexistent/a.lnk"), os::ShellLinkRecord{});
  TempFolder temp;
  EXPECT_EQ(os::ReadShellLink(temp.path()), os::ShellLinkRecord{});  // a folder
  ASSERT_EQ(mkfifo((temp.path() / "fifo.lnk").c_str(), 0600), 0);
  EXPECT_EQ(os::ReadShellLink(temp.path() / "fifo.lnk"), os::ShellLinkRecord{});  // returns at once
}

// A link as an older Windows writes it: no Unicode fields, the local path in the 8-bit code page.
std::string LocalLink8Bit(const std::string& path) {
  auto u32 = [](uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  std::string header = kHeader;
  header[20] = 0x02;  // HasLinkInfo only
  const uint32_t pathOffset = 0x1C + 0x11, suffixOffset = pathOffset + static_cast<uint32_t>(path.size()) + 1;
  std::string info = u32(0x1C) + u32(1) + u32(0x1C) + u32(pathOffset) + u32(0) + u32(suffixOffset) +
                     u32(0x11) + u32(3) + u32(0) + u32(0x10) + std::string(1, '\0') + path + std::string(2, '\0');
  return header + u32(static_cast<uint32_t>(info.size() + 4)) + info + u32(0);
}

TEST(ShellLinkReader, ReadsEightBitPathsAndHoldsTheBufferLimit) {
  EXPECT_EQ(os::ParseShellLink(LocalLink8Bit("C:\\\xC4\xEE\xEC\\a.txt")).TargetPath, "C:\\Дом\\a.txt");
  EXPECT_EQ(os::ParseShellLink(LocalLink8Bit("C:\\Дом\\a.txt")).TargetPath, "C:\\Дом\\a.txt");  // UTF-8 code page
  const std::string longest = "C:\\" + std::string(257, 'x');
  EXPECT_EQ(os::ParseShellLink(LocalLink8Bit(longest)).TargetPath, longest);
  // One more unit and the path no longer fits: a cut path would name another file.
  EXPECT_EQ(os::ParseShellLink(LocalLink8Bit(longest + "y")).TargetPath, "");
}

}  // namespace
