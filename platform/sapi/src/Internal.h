// Helpers shared by the engines of the speech platform.
#pragma once
#include <sapi/Engines.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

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
// The words of a recognised phrase as a phrase block: the block's size, then per word a
// record of its size, its number (from 1) and its text, zero-padded to four bytes.
std::string PhraseBlock(const std::vector<std::string>& words);
}  // namespace sapi::detail
