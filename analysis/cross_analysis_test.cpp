#include <gtest/gtest.h>

#include "analysis/corvane_analyze.h"

TEST(AnalyzeCrosses, EmptyPedigreeGivesEmptyList) {
  CorvaneAnalyze a;
  EXPECT_EQ(a.AnalyzeCrosses(), 1);
  EXPECT_TRUE(a.CrossList.empty());
}
