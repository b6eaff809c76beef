// The timer: its handler runs from the event loop, on a GLib timeout.
#include <gtk/gtk.h>

#include "platform/controls.h"

namespace platform {

TTimer::~TTimer() {
  if (source_) g_source_remove(source_);
}

void TTimer::SetInterval(int ms) {
  interval_ = ms;
  Restart();
}

void TTimer::SetEnabled(bool e) {
  enabled_ = e;
  Restart();
}

void TTimer::SetOnTimer(std::function<void()> h) {
  onTimer_ = std::move(h);
  Restart();
}

int TTimer::Elapsed(void* self) {
  // The handler may switch this timer off, or on again, or destroy it: once
  // it has run, `self` is not touched, and a source already removed is not
  // kept alive by the result.
  const std::function<void()> fn = static_cast<TTimer*>(self)->onTimer_;
  if (fn) Dispatch(fn);
  return TRUE;
}

void TTimer::Restart() {
  if (source_) g_source_remove(source_);
  source_ = 0;
  if (enabled_ && interval_ > 0 && onTimer_) source_ = g_timeout_add(guint(interval_), &TTimer::Elapsed, this);
}

}  // namespace platform
