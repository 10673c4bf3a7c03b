#pragma once

#include <cstddef>
#include <string_view>

namespace dw::scan {

// How much of a file's beginning LooksLikeScript reads: worms pad their scripts with comments.
inline constexpr std::size_t kScriptHeadBytes = 4096;

// True when the text begins like a script of the kinds worms spread as: an encoded script
// (the "#@~^" marker of .vbe and .jse), or text holding what VBScript, JScript, batch files,
// HTML applications and PowerShell worms do (CreateObject, WScript., ActiveXObject,
// "On Error Resume Next", "@echo off", eval, a download). Words an owner's document may hold
// alone ("set", "function") do not count.
bool LooksLikeScript(std::string_view head);

}  // namespace dw::scan
