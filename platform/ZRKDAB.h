#pragma once
// ZRKDAB: the change journal between linked LVs of different projects, open
// for one LV while it prepares its save or its deletion. The framework keeps
// the entries; this stand-in counts how often a journal was opened, so that
// the host and tests see whether an LV touched it. The LV's lineage issue
// writes and reads the entries.

class ZRBO;

class ZRKDAB {
 public:
  explicit ZRKDAB(ZRBO* owner) : m_owner(owner) { ++OpenCount(); }
  ZRKDAB(const ZRKDAB&) = delete;
  ZRKDAB& operator=(const ZRKDAB&) = delete;
  ZRBO* GetOwner() const { return m_owner; }
  // Journals opened in this process.
  static int& OpenCount() {
    static int count = 0;
    return count;
  }

 private:
  ZRBO* m_owner;
};
