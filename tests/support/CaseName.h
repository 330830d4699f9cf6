// Names each case of a parameterised suite after the `name` member of its row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quillon::test {

struct CaseName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

}  // namespace quillon::test

namespace quillon {
namespace {

// Prints a table row by its name in test output, instead of a dump of its bytes.
template <class Row>
requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

}  // namespace
}  // namespace quillon
