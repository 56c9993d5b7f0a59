// Helpers shared by the engines of the speech platform.
#pragma once
#include <sapi/Engines.h>

#include <chrono>
#include <functional>
#include <string>

namespace sapi::detail {
void EnsureSpeechClasses();
// Registers a function that ProcessSpeechInput calls; returns its id.
int AddInputProcessor(std::function<long()> processor);
void RemoveInputProcessor(int id);
// Copies a name into a fixed, zero-filled array.
void CopyName(char* to, std::size_t size, const std::string& from);
// A time stamp (100-ns units since the engine started) as a file time.
HRESULT FileTimeOf(QWORD base, const QWORD* stamp, FILETIME* ft);
QWORD FileTimeNow();
}  // namespace sapi::detail
