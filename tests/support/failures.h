#pragma once
// Whether a check failed since a point in the run: what a test's helpers show or keep on a
// failure is shown or kept only then.

#include <gtest/gtest.h>

namespace e2e
{
	class FailureMark
	{
	public:
		FailureMark() : _test(current()), _in_test(failed_parts(_test)), _failed_tests(failed_tests()) { }

		// Within the test that set the mark, a failed check of that test; after it (an object
		// that outlives its test, a static), any failed test.
		[[nodiscard]] bool failed_since() const
		{
			if (current() == _test)
				return failed_parts(_test) > _in_test;
			return failed_tests() > _failed_tests || failed_parts(_test) > _in_test;
		}

	private:
		static const ::testing::TestInfo* current() { return ::testing::UnitTest::GetInstance()->current_test_info(); }
		static int failed_tests() { return ::testing::UnitTest::GetInstance()->failed_test_count(); }
		// A test's own failures, which an earlier row may already have added to.
		static int failed_parts(const ::testing::TestInfo* test)
		{
			if (!test)
				return 0;
			const auto& result = *test->result();
			int count = 0;
			for (int i = 0; i < result.total_part_count(); ++i)
				count += result.GetTestPartResult(i).failed() ? 1 : 0;
			return count;
		}

		const ::testing::TestInfo* _test;
		int _in_test;
		int _failed_tests;
	};
}
