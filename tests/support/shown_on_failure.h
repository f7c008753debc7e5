#pragma once
// Shows a text a test's checks read, a run's output or its log, once, after those checks and
// only if one of them failed: beside each failed check a whole output would bury the one line
// that differs, and a passing run would print pages nobody reads.

#include "failures.h"
#include "game_run.h"

#include <string>
#include <string_view>

namespace e2e
{
	class ShownOnFailure
	{
	public:
		explicit ShownOnFailure(const GameRun& run) : ShownOnFailure("the run's output", run.out) { }
		ShownOnFailure(std::string_view what, const std::string& text) : _what(what), _text(text) { }
		~ShownOnFailure();
		ShownOnFailure(const ShownOnFailure&) = delete;
		ShownOnFailure& operator=(const ShownOnFailure&) = delete;

	private:
		std::string_view _what;
		const std::string& _text;
		FailureMark _mark;
	};
}
