// Key naming away from Windows: the native cfgtool has no system to ask
// about the keys without a name of our own, so they read "Unknown Key".
#include "runtime/desktop.h"

namespace Desktop {

std::uint32_t VirtualKeyToScanCode(std::uint8_t) { return 0; }

int KeyNameText(std::int32_t, char* buffer, int size) {
  if (size > 0) buffer[0] = '\0';
  return 0;
}

}  // namespace Desktop
