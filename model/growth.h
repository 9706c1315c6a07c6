// The one growth policy of the model's growable arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

// Makes room for `n` items. With `grow` the array never shrinks; a request
// above the capacity makes the capacity twice the request. Items at n and
// above are released with `release` when the array shrinks. Slots past the
// count are always value-initialised (empty).
//
// The new array is allocated before anything changes, so a capacity that
// does not fit the count type or the address space, or a failed allocation,
// leaves everything as it was and returns false.
template <typename Item, typename Size, typename Release>
bool ReserveSlots(Item*& items, Size& capacity, Size& count, std::int64_t n, bool grow, Release release) {
  static_assert(std::is_trivially_copyable<Item>::value, "slots move bitwise");
  if (n <= 0) return true;
  if (n == static_cast<std::int64_t>(capacity)) return true;
  if (grow && n < static_cast<std::int64_t>(capacity)) return true;

  if (n > std::numeric_limits<std::int64_t>::max() / 2) return false;
  const std::int64_t wanted = grow ? 2 * n : n;
  if (wanted > static_cast<std::int64_t>(std::numeric_limits<Size>::max())) return false;
  if (static_cast<std::uint64_t>(wanted) > std::numeric_limits<std::ptrdiff_t>::max() / sizeof(Item)) return false;

  Item* fresh = new (std::nothrow) Item[static_cast<std::size_t>(wanted)]();
  if (fresh == nullptr) return false;

  const std::int64_t kept = static_cast<std::int64_t>(count) < n ? static_cast<std::int64_t>(count) : n;
  for (std::int64_t i = kept; i < static_cast<std::int64_t>(count); ++i) release(items[i]);
  if (kept > 0) std::memcpy(static_cast<void*>(fresh), items, static_cast<std::size_t>(kept) * sizeof(Item));
  delete[] items;
  items = fresh;
  capacity = static_cast<Size>(wanted);
  count = static_cast<Size>(kept);
  return true;
}
