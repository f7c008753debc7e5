#include "game_run.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { SUCCEED(); }
