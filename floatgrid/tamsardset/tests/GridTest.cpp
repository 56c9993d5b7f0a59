#include <tamsardset/Dblup1a.h>

#include <gtest/gtest.h>

TEST(StringGridP, Placeholder) { SUCCEED(); }
