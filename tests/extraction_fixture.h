// What the extraction tests share: an archive and a target directory inside
// one TempDir, and what a run leaves on disk and shows the user.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/host/test_host.h"
#include "tests/support/fault.h"
#include "tests/support/files.h"
#include "tests/support/message_texts.h"

namespace extraction {

using Tree = std::vector<std::pair<std::string, std::string>>;  // relative path, contents

// test.pak and the empty target directory out/ in a TempDir of their own.
struct Scene {
  TempDir dir;
  std::string archive = dir.Path("test.pak");
  std::string target = dir.Path("out");

  explicit Scene(const std::string& bytes) {
    WriteFileBytes(archive, bytes);
    std::filesystem::create_directory(LocalPath(target));
  }

  Tree Target() const { return TreeContents(target); }

  // Every item below `root` (directories end in '/'), sorted.
  static std::vector<std::string> Items(const std::string& root) {
    std::vector<std::string> items;
    std::error_code ec;
    const std::filesystem::path base = LocalPath(root);
    for (const auto& item : std::filesystem::recursive_directory_iterator(base, ec)) {
      std::string name = std::filesystem::relative(item.path(), base).generic_string();
      if (item.is_directory()) name += '/';
      items.push_back(name);
    }
    std::sort(items.begin(), items.end());
    return items;
  }

  // Nothing was made beside the archive and the target directory.
  bool NothingOutsideTarget() const {
    const std::vector<std::string> top = Items(dir.Path());
    for (const std::string& item : top)
      if (item != "test.pak" && item != "out/" && item.rfind("out/", 0) != 0) return false;
    return true;
  }

  // The items in the target directory named like a temporary directory or file.
  std::vector<std::string> TempLeftovers() const {
    std::vector<std::string> left;
    for (const std::string& item : Items(target)) {
      const std::size_t slash = item.find('/');
      if (slash != std::string::npos && slash + 1 != item.size()) continue;  // the top level only
      if (item.size() >= 3 && (item.compare(0, 3, "Wox") == 0 || item.compare(0, 3, "WOX") == 0))
        left.push_back(item);
    }
    return left;
  }
};

// The temporary directory as the host was given it (with its trailing '\'),
// or "" when the run did not get that far.
inline std::string TempDirectoryOf(const TestHost& host) {
  return host.freeSpaceQuestions.empty() ? std::string() : host.freeSpaceQuestions[0].directory;
}

// The MakeDirectory requests, relative to the temporary directory.
inline std::vector<std::string> MadeBelowTemp(const TestHost& host) {
  const std::string temp = TempDirectoryOf(host);
  std::vector<std::string> made;
  for (const std::string& path : host.madeDirectories)
    made.push_back(path.rfind(temp, 0) == 0 ? path.substr(temp.size()) : "outside: " + path);
  return made;
}

inline unsigned UpdirWarnings(const TestHost& host) {
  return static_cast<unsigned>(std::count(host.progressTexts.begin(), host.progressTexts.end(),
                                          "warning: replacing directory name .. by __$UPDIR"));
}

// Resets the fault switch before and after a test that arms it.
struct FaultScope {
  FaultScope() { FaultReset(); }
  ~FaultScope() { FaultReset(); }
};

// A message as the tests compare it: caption, text and style in one line.
inline std::string Message(const std::string& text, int style = 1,
                           const std::string& caption = texts::ExtractingCaption) {
  return "[" + caption + "] " + text + " (style " + std::to_string(style) + ")";
}

inline std::vector<std::string> Messages(const TestHost& host) {
  std::vector<std::string> shown;
  for (const ShownMessage& m : host.messages) shown.push_back(Message(m.text, m.style, m.caption));
  return shown;
}

}  // namespace extraction
