// ProgressLine: the bar, its percentage and text, cut to the terminal's width.
#include "tools/host/progress_line.h"

#include <cstdio>

#include "tools/system/system.h"

namespace pakcli {

namespace {

constexpr int BarCells = 20;

}  // namespace

ProgressLine::ProgressLine(bool quiet) : quiet_(quiet), barMode_(StderrIsTerminal()) {}

void ProgressLine::Begin() {
  open_ = true;
  total_ = 0;
  done_ = 0;
  text_.clear();
}

void ProgressLine::End() {
  Clear();
  open_ = false;
}

void ProgressLine::SetTotal(double total) {
  total_ = total;
  Draw();
}

void ProgressLine::Show(const std::string& text) {
  text_ = text;
  if (barMode_) {
    Draw();
  } else {
    PrintErr("%s\n", TerminalText(text_).c_str());
  }
}

void ProgressLine::Draw() {
  if (!barMode_ || quiet_ || !open_) return;
  double fraction = total_ > 0 ? done_ / total_ : 0;
  if (fraction > 1) fraction = 1;
  const int cells = static_cast<int>(fraction * BarCells);
  std::string line = "[" + std::string(cells, '#') + std::string(BarCells - cells, '.') + "] ";
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%% ", static_cast<int>(fraction * 100));
  line += percent;
  line += text_;
  // One column stays free so that the cursor never wraps to the next line.
  const std::size_t width = static_cast<std::size_t>(StderrColumns() - 1);
  if (line.size() > width) line.resize(width);
  line.resize(width, ' ');
  // Cut in ANSI characters, one byte each, before it takes the terminal's form.
  PrintErr("\r%s\r", TerminalText(line).c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  const std::size_t width = static_cast<std::size_t>(StderrColumns() - 1);
  PrintErr("\r%s\r", std::string(width, ' ').c_str());
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace pakcli
