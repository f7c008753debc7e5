/*
 * Prints each finding at once to the one output stream and keeps what the closing line needs:
 * whether anything failed or warned, which subjects went unchecked, and whether every setting is
 * off. close() builds the verdict from that state, so it has to come after the last finding.
 * stop() prints its text alone and uses none of it.
 */
#include "report.h"

#include <fmt/format.h>

#include <algorithm>

namespace check
{
	namespace
	{
		// A text of several lines keeps them, each after the first indented by `indent` blanks.
		std::string indented(std::string_view text, std::size_t indent)
		{
			std::string body(text);
			// Steps over the newline and the blanks just written; starting again at the same place
			// would find that newline forever.
			for (std::size_t at = 0; (at = body.find('\n', at)) != std::string::npos; at += indent + 1)
				body.replace(at, 1, "\n" + std::string(indent, ' '));
			return body;
		}
	}

	// The tag is padded to seven columns, "[OK]" with three blanks and "[FAIL]" with one, which is
	// why later lines are indented by seven.
	void Report::line(std::string_view tag, std::string_view what, std::string_view text)
	{
		// Under the first line's text, past its mark.
		std::fprintf(_out, "%-7s%.*s: %s\n", std::string(tag).c_str(), static_cast<int>(what.size()), what.data(),
			indented(text, 7).c_str());
	}

	void Report::ok(std::string_view what, std::string_view text) { line("[OK]", what, text); }

	void Report::info(std::string_view what, std::string_view text) { line("[INFO]", what, text); }

	void Report::note(std::string_view what, std::string_view text)
	{
		// A subject noted twice prints both lines but is named once in the closing line.
		if (std::find(_unchecked.begin(), _unchecked.end(), what) == _unchecked.end())
			_unchecked.emplace_back(what);
		line("[INFO]", what, text);
	}

	void Report::fail(std::string_view what, std::string_view text, std::string_view fix)
	{
		_failed = true;
		line("[FAIL]", what, text);
		fix_line(fix);
	}

	void Report::warn(std::string_view what, std::string_view text, std::string_view fix)
	{
		_warned = true;
		line("[WARN]", what, text);
		fix_line(fix);
	}

	// Seven blanks and the five characters of "Fix: " give the indent of twelve.
	void Report::fix_line(std::string_view fix)
	{
		// Lines of a fix that the player writes somewhere stand under its first.
		std::fprintf(_out, "       Fix: %s\n", indented(fix, 12).c_str());
	}

	void Report::close()
	{
		// The gravest state wins: a failure hides warnings, and a warning hides unchecked
		// subjects, which are still listed at the end.
		std::string text = _failed ? "Orvelline will not work as configured: see the lines marked [FAIL]."
			: _warned              ? "Orvelline will load, but see the lines marked [WARN] for what to put right."
			: _unchecked.empty()   ? "Orvelline will load and act as configured."
								   : "Nothing that the check could see stands in Orvelline's way.";
		if (!_changes_nothing.empty()) {
			auto sentence = _all_off;
			// Holds only for a text that starts with a letter from a to z.
			sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
			// A verdict with reservations stays and the sentence follows it; a clean one is
			// replaced, as "will act as configured" would mislead here.
			text = _failed || _warned || !_unchecked.empty()
				? fmt::format("{} {}: it changes nothing in the game until you set one to true in {}.", text, sentence,
					_changes_nothing)
				: fmt::format("Orvelline will load, but {}: it changes nothing in the game until you set one to true "
							  "in {}.",
					_all_off, _changes_nothing);
			if (_settings_missing)
				text += " The [INFO] line on the settings above says how to make the file, which is not there yet.";
		}
		if (!_unchecked.empty())
			text += fmt::format(" Left unchecked (the lines marked [INFO] say why): {}.", fmt::join(_unchecked, ", "));
		std::fprintf(_out, "%s\n", text.c_str());
	}

	void Report::stop(std::string_view text)
	{
		std::fprintf(_out, "%.*s\n", static_cast<int>(text.size()), text.data());
	}
}
