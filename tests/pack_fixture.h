// What the packing tests share: an archive and a source directory in one
// TempDir, files made for a selection, and the archive read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/host/test_host.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/message_texts.h"
#include "tests/support/plugin_api.h"
#include "tests/support/sample_archives.h"

namespace packing {

// The shape of an archive on one line: header, file size, and every record
// as name@offset+size in directory order.
inline std::string Shape(const std::string& bytes) {
  const ParsedArchive parsed = ParseArchive(bytes);
  if (!parsed.valid) return "not an archive (" + std::to_string(bytes.size()) + " bytes)";
  std::string out = "dir " + std::to_string(parsed.dirOffset) + "+" +
                    std::to_string(parsed.dirLength) + ", file " +
                    std::to_string(parsed.fileSize) + ":";
  for (const ParsedEntry& e : parsed.entries)
    out += " " + e.name + "@" + std::to_string(e.offset) + "+" + std::to_string(e.size);
  return out;
}

// The records as name -> data, in directory order.
using Contents = std::vector<std::pair<std::string, std::string>>;
inline Contents EntriesOf(const std::string& bytes) {
  Contents out;
  for (const ParsedEntry& e : ParseArchive(bytes).entries)
    out.emplace_back(e.name, e.dataInside ? e.data : "<outside the file>");
  return out;
}

struct SourceFile {
  std::string name;  // relative to the source directory, host form
  std::string data;
};

// An archive file a.pak and a source directory src in a fresh directory,
// added to through the entry point.
class PackTest : public testing::Test {
 protected:
  PackTest() { std::filesystem::create_directories(LocalPath(source)); }

  void WriteArchive(const std::string& bytes) { WriteFileBytes(archive, bytes); }
  std::string Now() const { return ReadFileBytes(archive); }

  // Writes the files below the source directory and selects them with their
  // true sizes.
  SourceSelection Files(const std::vector<SourceFile>& files) {
    SourceSelection selection;
    for (const SourceFile& f : files) {
      WriteSource(f.name, f.data);
      selection.items.push_back(SelectedItem{f.name, false, static_cast<double>(f.data.size())});
    }
    return selection;
  }
  // Through the ANSI calls the plug-in uses, so that names with Windows-1252
  // characters reach the disk as the plug-in will look for them.
  void WriteSource(const std::string& name, const std::string& data) {
    for (std::size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1))
      CreateDirectoryA((source + "\\" + name.substr(0, at)).c_str(), nullptr);
    const std::string path = source + "\\" + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
    CloseHandle(h);
  }

  BOOL Pack(SourceSelection& selection, const char* currentPath = "", int moveFlag = 0) {
    return Plugin().PackToArchive(&host, archive.c_str(), currentPath, moveFlag, source.c_str(),
                                  &SourceSelection::Next, selection.Context());
  }

  // The messages shown, as "caption|style|text".
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const ShownMessage& m : host.messages)
      out.push_back(m.caption + "|" + std::to_string(m.style) + "|" + m.text);
    return out;
  }

  TempDir dir;
  std::string archive = HostPath(dir.Path("a.pak"));
  std::string source = HostPath(dir.Path("src"));
  TestHost host;
};

inline std::string Message(const char* text, int style = StyleError) {
  return std::string(texts::AddingCaption) + "|" + std::to_string(style) + "|" + text;
}

}  // namespace packing
