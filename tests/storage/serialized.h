// The bytes a list serializes to, for comparing with what a save wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"

inline std::vector<std::uint8_t> Serialized(const ControlSetList& list) {
  ConfigWriter out;
  EXPECT_TRUE(SerializeConfiguration(list, out));
  return std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size());
}
