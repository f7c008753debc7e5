#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <iostream>

namespace e2e
{
	namespace
	{
		// Failures so far in the running test, which an earlier row may already have added to.
		int failures()
		{
			const auto& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
			int count = 0;
			for (int i = 0; i < result.total_part_count(); ++i)
				count += result.GetTestPartResult(i).failed() ? 1 : 0;
			return count;
		}
	}

	ShownOnFailure::ShownOnFailure(std::string_view what, const std::string& text)
		: _what(what), _text(text), _failures_before(failures())
	{ }

	ShownOnFailure::~ShownOnFailure()
	{
		if (failures() > _failures_before)
			std::cout << _what << ":\n" << _text << (_text.ends_with('\n') ? "" : "\n") << std::flush;
	}
}
