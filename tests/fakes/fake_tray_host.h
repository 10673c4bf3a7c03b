/*
 * Stands in for the surroundings of a tray control, so a test can script time and input and then
 * read back what happened. Each pump pass counts itself, may advance a clock and may run an action
 * chosen by its number. Events the control raises become text in a list and then reach an optional
 * callback. The property bag keeps written values by name and hands them back by type, so a design
 * can be saved and loaded again.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "desktop/tray_host.h"
#include "fakes/fixed_clock.h"
#include "platform/event_pump.h"

namespace dw::fakes {

// A pump that runs a scripted action on each call (by call number, from 1) and can move a
// clock on by a step each time.
class ScriptedPump : public platform::EventPump {
 public:
  int calls = 0;
  std::map<int, std::function<void()>> actions;
  // Not owned, so the clock must outlive its use here. While null, passes leave time alone; a
  // host's own pump moves the host's clock only once a test points this at it.
  FixedClock* clock = nullptr;
  double secondsPerCall = 0.0;

  void ProcessPendingEvents() override {
    ++calls;
    // Time moves before the action runs, so with 0.5 seconds per call the action for call 3
    // already reads 1.5 seconds past the start.
    if (clock != nullptr) clock->seconds += secondsPerCall;
    if (auto it = actions.find(calls); it != actions.end()) it->second();
  }
};

// The form that holds a tray control, and the control's site: records what the control tells it
// and the events it raises, as text such as "MouseDown 1 0" (button, id).
class FakeTrayHost : public desktop::TrayHost, public desktop::ControlSite {
 public:
  bool userMode = true;
  std::vector<std::string> propertyChanges;
  desktop::PictureRef ownPicture;
  int width = 0, height = 0;
  std::vector<std::string> events;
  std::function<void(const std::string&)> onEvent;
  ScriptedPump pump;
  FixedClock clock;

  bool UserMode() override { return userMode; }
  void PropertyChanged(const std::string& name) override { propertyChanges.push_back(name); }
  desktop::PictureRef OwnPicture() override { return ownPicture; }
  void SetOwnPicture(const desktop::PictureRef& picture) override { ownPicture = picture; }
  void SetSize(int w, int h) override {
    width = w;
    height = h;
  }
  void RaiseMouseMove(std::int32_t& id) override { Raise("MouseMove " + std::to_string(id)); }
  void RaiseMouseDown(std::int16_t& button, std::int32_t& id) override {
    Raise("MouseDown " + std::to_string(button) + " " + std::to_string(id));
  }
  void RaiseMouseUp(std::int16_t& button, std::int32_t& id) override {
    Raise("MouseUp " + std::to_string(button) + " " + std::to_string(id));
  }
  void RaiseMouseDblClick(std::int16_t& button, std::int32_t& id) override {
    Raise("MouseDblClick " + std::to_string(button) + " " + std::to_string(id));
  }
  platform::EventPump& Pump() override { return pump; }
  platform::Clock& SecondsClock() override { return clock; }

 private:
  // The event is stored before the callback runs, so a handler that inspects the list finds its
  // own event last.
  void Raise(const std::string& event) {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
};

// A stored design in memory.
class MemoryPropertyBag : public desktop::PropertyBag {
 public:
  using Value = std::variant<bool, std::string, desktop::PictureRef>;
  std::map<std::string, Value> values;

  bool ReadBool(const std::string& name, bool fallback) override { return Read(name, fallback); }
  std::string ReadText(const std::string& name, const std::string& fallback) override {
    return Read(name, fallback);
  }
  desktop::PictureRef ReadPicture(const std::string& name,
                                  const desktop::PictureRef& fallback) override {
    return Read(name, fallback);
  }
  void WriteBool(const std::string& name, bool value) override { values[name] = value; }
  void WriteText(const std::string& name, const std::string& value) override {
    values[name] = value;
  }
  void WritePicture(const std::string& name, const desktop::PictureRef& value) override {
    values[name] = value;
  }

 private:
  // A missing name and a value stored as another type both give the fallback: after writing true
  // under a name, reading it as text returns the fallback text, not "true".
  template <class T>
  T Read(const std::string& name, const T& fallback) {
    auto it = values.find(name);
    if (it == values.end()) return fallback;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return fallback;
  }
};

}  // namespace dw::fakes
