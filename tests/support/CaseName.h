// Names each case of a parameterised suite after the `name` member of its row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quillon::testing {

struct CaseName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace quillon::testing
