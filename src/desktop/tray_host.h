#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/event_pump.h"

namespace dw::desktop {

// A picture object as the control's host knows it. Only icons (type 3) go into the tray.
enum class PictureType : std::int16_t { kNone = 0, kBitmap = 1, kMetafile = 2, kIcon = 3 };

struct Picture {
  PictureType type = PictureType::kNone;
  std::uint32_t handle = 0;  // the icon handle, for icons
};

// Pictures are shared by reference; an empty pointer is "nothing".
using PictureRef = std::shared_ptr<const Picture>;

// The stored design of one control: values by name, each read with a default.
class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  virtual bool ReadBool(const std::string& name, bool fallback) = 0;
  virtual std::string ReadText(const std::string& name, const std::string& fallback) = 0;
  virtual PictureRef ReadPicture(const std::string& name, const PictureRef& fallback) = 0;
  virtual void WriteBool(const std::string& name, bool value) = 0;
  virtual void WriteText(const std::string& name, const std::string& value) = 0;
  virtual void WritePicture(const std::string& name, const PictureRef& value) = 0;
};

// The container the control sits in while a form is designed or run: design mode, property
// notices and the control's own face. A control made by its form's code has none.
class ControlSite {
 public:
  virtual ~ControlSite() = default;
  // True when running, false inside a form designer.
  virtual bool UserMode() = 0;
  virtual void PropertyChanged(const std::string& name) = 0;
  virtual PictureRef OwnPicture() = 0;
  virtual void SetOwnPicture(const PictureRef& picture) = 0;
  virtual void SetSize(int widthTwips, int heightTwips) = 0;
};

// What the form that holds the tray control gives it: the events it handles and, for the
// balloon's wait, its pending window events and a seconds clock. An event the form has no
// handler for is raised to nothing.
class TrayHost {
 public:
  virtual ~TrayHost() = default;

  // Raised synchronously; arguments are passed by reference as the form expects.
  virtual void RaiseMouseMove(std::int32_t& /*id*/) {}
  virtual void RaiseMouseDown(std::int16_t& /*button*/, std::int32_t& /*id*/) {}
  virtual void RaiseMouseUp(std::int16_t& /*button*/, std::int32_t& /*id*/) {}
  virtual void RaiseMouseDblClick(std::int16_t& /*button*/, std::int32_t& /*id*/) {}

  virtual platform::EventPump& Pump() = 0;
  virtual platform::Clock& SecondsClock() = 0;
};

}  // namespace dw::desktop
