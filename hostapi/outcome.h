// How a step of an operation ends: go on, or stop with the export's result
// and at most one message for the host; and the one way out of an export.
#pragma once

#include "hostapi/host_interface.h"
#include "hostapi/message_ids.h"

namespace pak {

class ProgressDisplay;

// Where a stop's message stands against the end of the progress display.
enum class MessageTiming {
  AfterDisplayEnds,   // the display ends, then the message is shown
  BeforeDisplayEnds,  // the message is shown while the display is still open
};

class [[nodiscard]] Outcome {
 public:
  // Nothing stops the operation; a run that ends so returns TRUE.
  static Outcome GoOn() { return Outcome(true, TRUE, MsgNone, MsgNone, StyleNotice); }
  // Stops with `result` and no message of the operation's own.
  static Outcome Stop(BOOL result) { return Outcome(false, result, MsgNone, MsgNone, StyleNotice); }
  // Stops with `result` and the message `text` under `caption`.
  static Outcome Stop(BOOL result, MessageId caption, MessageId text, MessageStyle style) {
    return Outcome(false, result, caption, text, style);
  }
  // Stops with FALSE and the error `text` under `caption`.
  static Outcome Failure(MessageId caption, MessageId text) {
    return Stop(FALSE, caption, text, StyleError);
  }

  // The same stop with its message shown before the display ends.
  Outcome BeforeDisplayEnds() const {
    Outcome shown = *this;
    shown.timing_ = MessageTiming::BeforeDisplayEnds;
    return shown;
  }
  // The same ending with another result for the export.
  Outcome WithResult(BOOL result) const {
    Outcome changed = *this;
    changed.result_ = result;
    return changed;
  }

  bool GoesOn() const { return goesOn_; }
  BOOL Result() const { return result_; }
  bool HasMessage() const { return text_ != MsgNone; }
  MessageId Caption() const { return caption_; }
  MessageId Text() const { return text_; }
  MessageStyle Style() const { return style_; }
  MessageTiming Timing() const { return timing_; }

 private:
  Outcome(bool goesOn, BOOL result, MessageId caption, MessageId text, MessageStyle style)
      : goesOn_(goesOn), result_(result), caption_(caption), text_(text), style_(style) {}

  bool goesOn_;
  BOOL result_;
  MessageId caption_;
  MessageId text_;
  MessageStyle style_;
  MessageTiming timing_ = MessageTiming::AfterDisplayEnds;
};

// The one way out of an export: ends the progress display when it is open
// and shows the outcome's message, in the order the outcome asks for.
// Returns the export's result.
BOOL Conclude(HostServices* host, const Outcome& outcome, ProgressDisplay* progress = nullptr);

}  // namespace pak
