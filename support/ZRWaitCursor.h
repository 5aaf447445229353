#pragma once
// Shows the host's wait cursor for the lifetime of the object; nested wait
// cursors restore in reverse order (the host counts them).

class ZRWaitCursor {
 public:
  // window: the window that would capture the mouse; the host stand-in has
  // no mouse capture, so it is only remembered.
  explicit ZRWaitCursor(void* window = nullptr);
  ~ZRWaitCursor();
  ZRWaitCursor(const ZRWaitCursor&) = delete;
  ZRWaitCursor& operator=(const ZRWaitCursor&) = delete;

  void* GetWindow() const { return m_window; }

 private:
  void* m_window = nullptr;
};
