// The progress line of the console host on stderr: one redrawn bar with the
// current text on a terminal, else one line per text.
#pragma once

#include <string>

namespace pakcli {

class ProgressLine {
 public:
  explicit ProgressLine(bool quiet);

  // A progress display opens and closes; only an open one draws.
  void Begin();
  void End();
  void SetTotal(double total);
  // Shows `text` (ANSI code page): on a terminal in the bar, else as a line.
  void Show(const std::string& text);
  // Counts `amount` more done; Draw shows it.
  void Advance(double amount) { done_ += amount; }
  void Draw();
  // Clears a bar that is shown, so that a message can take the line.
  void Clear();

 private:
  bool quiet_;
  bool barMode_;  // stderr is a terminal: one redrawn line
  bool open_ = false;
  bool shown_ = false;
  double total_ = 0;
  double done_ = 0;
  std::string text_;
};

}  // namespace pakcli
