#include "game_run.h"

#include <gtest/gtest.h>

TEST(Load, Placeholder) { SUCCEED(); }
