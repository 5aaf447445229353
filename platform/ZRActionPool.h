#pragma once
// The action pool: change notifications between model objects and the host.
//
// An observer registers a ZRAction (its target, up to four handlers and a
// default data pointer) under a numeric id, for one source object or for any.
// ExecuteActionsFor(source, id, parameter, data) calls the matching actions
// before it returns. Of the four handler slots only the first one set runs, in
// the order (source, id, data), (), (view source, id, 0), (source, id,
// parameter, data); the (source, id, data) handler receives the parameter in
// place of the id when the parameter is non-zero, and the default data when
// data is null. Handlers may fire further actions and add or remove actions:
// delivery walks a snapshot and skips entries removed meanwhile.

#include <cstdint>
#include <memory>
#include <vector>

class ZRActionBase {
 public:
  virtual ~ZRActionBase() = default;
  // The observer; RemoveAllActionsOf(object) removes by it.
  virtual const void* GetTarget() const = 0;
  virtual void Invoke(void* source, unsigned id, long parameter, void* data) = 0;
};

template <class T>
class ZRAction : public ZRActionBase {
 public:
  using HandlerSourceIdData = void (T::*)(void* source, unsigned id, void* data);
  using HandlerNoArgs = void (T::*)();
  using HandlerView = void (T::*)(void* viewSource, unsigned id, void* zero);
  using HandlerFull = void (T::*)(void* source, unsigned id, long parameter, void* data);

  ZRAction(T* target, HandlerSourceIdData h1, HandlerNoArgs h2 = nullptr, HandlerView h3 = nullptr,
           HandlerFull h4 = nullptr, void* defaultData = nullptr)
      : m_target(target), m_h1(h1), m_h2(h2), m_h3(h3), m_h4(h4), m_defaultData(defaultData) {}
  // Short forms for one handler.
  ZRAction(T* target, HandlerNoArgs h2) : ZRAction(target, nullptr, h2) {}
  ZRAction(T* target, HandlerFull h4, void* defaultData = nullptr)
      : ZRAction(target, nullptr, nullptr, nullptr, h4, defaultData) {}

  const void* GetTarget() const override { return m_target; }
  void* GetDefaultData() const { return m_defaultData; }

  void Invoke(void* source, unsigned id, long parameter, void* data) override {
    if (!m_target) return;
    if (m_h1) {
      (m_target->*m_h1)(source, parameter != 0 ? static_cast<unsigned>(parameter) : id,
                        data ? data : m_defaultData);
    } else if (m_h2) {
      (m_target->*m_h2)();
    } else if (m_h3) {
      (m_target->*m_h3)(source, id, nullptr);
    } else if (m_h4) {
      (m_target->*m_h4)(source, id, parameter, data);
    }
  }

 private:
  T* m_target;
  HandlerSourceIdData m_h1;
  HandlerNoArgs m_h2;
  HandlerView m_h3;
  HandlerFull m_h4;
  void* m_defaultData;
};

class ZRActionPool {
 public:
  constexpr ZRActionPool() = default;

  // Keeps the action until it is removed; the pool owns it from now on.
  // source null: the action answers every source. The same action object
  // may be registered under several ids.
  void AddAction(ZRActionBase* action, const void* source, unsigned id);
  // Removes (and deletes) every action of the target, or those under one id.
  void RemoveAllActionsOf(const void* target);
  void RemoveAllActionsOf(const void* target, unsigned id);
  // Removes one action from every id it was registered under.
  void RemoveAction(ZRActionBase* action);
  // Runs the actions registered for (source or any, id), in registration order.
  void ExecuteActionsFor(const void* source, unsigned id, long parameter = 0, void* data = nullptr);
  int GetNumActions() const;
  int GetNumActions(const void* target) const;
};

extern ZRActionPool theActionPool;
