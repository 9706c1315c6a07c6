// A plug-in that lacks four of the six functions the host looks for, so that
// remote-host has to say which.
#include <cstdint>

extern "C" __declspec(dllexport) std::uint32_t __cdecl HandleKey(std::uint32_t, std::uint32_t, std::uint32_t) {
  return 0;
}

extern "C" __declspec(dllexport) std::int32_t __cdecl Configure(std::uint32_t) { return 0; }
