/*
 * Checks the position arithmetic against values worked out by hand, chosen largely at the edges
 * where a shift changes its result.
 */
#include "analysis/pedigree_position.h"

#include <gtest/gtest.h>

TEST(PedigreePosition, ParentsAndChild) {
  EXPECT_EQ(SireOf({3, 5}), (SlotPos{4, 10}));
  EXPECT_EQ(DamOf({3, 5}), (SlotPos{4, 11}));
  EXPECT_EQ(ChildOf({4, 11}), (SlotPos{3, 5}));
  EXPECT_EQ(ChildOf({1, 1}), (SlotPos{0, 0}));
}

TEST(PedigreePosition, AncestorsInADeeperGeneration) {
  EXPECT_EQ(FirstAncestorIndex({3, 5}, 5), 20);
  EXPECT_EQ(AncestorCount({3, 5}, 5), 4);
  // The ancestors of (3, 5) in generation 5 are 20 to 23: 23 >> 2 is 5, 24 >> 2 is 6.
  EXPECT_TRUE(IsAncestorOf({5, 23}, {3, 5}));
  EXPECT_FALSE(IsAncestorOf({5, 24}, {3, 5}));
  EXPECT_FALSE(IsAncestorOf({3, 5}, {3, 5}));
  EXPECT_FALSE(IsAncestorOf({2, 2}, {3, 5}));
}

TEST(PedigreePosition, SidesAndQuarters) {
  for (int k = 0; k < 16; ++k) EXPECT_EQ(OnSireSide({4, k}), k < 8) << k;
  EXPECT_TRUE(OnSireSide({1, 0}));
  EXPECT_TRUE(OnDamSide({1, 1}));
  EXPECT_EQ(QuarterOf({5, 17}), 2);  // 母父
  EXPECT_EQ(QuarterOf({2, 3}), 3);
  // Generation 9 shifts by 7, so quarter 0 ends at 127 and quarter 1 begins at 128.
  EXPECT_EQ(QuarterOf({9, 127}), 0);
  EXPECT_EQ(QuarterOf({9, 128}), 1);
}

TEST(PedigreePosition, FlatIndexCoversEveryPositionOnce) {
  EXPECT_EQ(FlatIndex({0, 0}), 0);
  EXPECT_EQ(FlatIndex({1, 1}), 2);
  EXPECT_EQ(FlatIndex({9, 511}), kSlotCount - 1);
}
