// The check's last handler: a fatal report of the plug-in's readers that no check caught ends
// the output with its line and the closing line, not the program.

#include "last_handler.h"

#include "diag/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace
{
	// What the report wrote, and the code.
	std::pair<std::string, int> run(const std::function<int(check::Report&)>& body)
	{
		// The report writes to a stream, so a temporary file takes the output; it is open for
		// writing and reading both, and closing it below deletes it.
		std::FILE* out = std::tmpfile();
		check::Report report(out);
		const int code = check::run_to_the_end(report, [&] { return body(report); });
		std::string text;
		// C allows reading after writing on one stream only once the position has been set; this
		// sets it, to the first byte.
		std::rewind(out);
		// An int keeps EOF apart from the byte 0xFF, which a char could take for it.
		for (int c; (c = std::fgetc(out)) != EOF;)
			text += static_cast<char>(c);
		std::fclose(out);
		return { text, code };
	}

	const std::string fix = "       Fix: start the check again; if it fails the same way, the lines above still tell "
							"what it found before\n";
	const std::string closing = "Nothing else was checked: the check itself failed.\n";
}

TEST(LastHandler, WhatNoCheckCaughtEndsWithItsLineAndTheClosingLine)
{
	const struct
	{
		const char* name;
		std::function<int(check::Report&)> body;
		std::string output;
		int code;
	} rows[] = {
		{ .name = "a body that ends",
			.body =
				[](check::Report& report) {
					report.ok("Game", "found");
					return 1;
				},
			.output = "[OK]   Game: found\n",
			.code = 1 },
		{ .name = "a fatal report",
			.body = [](check::Report& report) -> int {
				report.ok("Game", "found");
				// The message has a line break: its second line is expected seven spaces in, the
				// width of "[FAIL] ", so that it stands under the first.
				report_fatal("unhandled type\nof record");
			},
			.output
			= "[OK]   Game: found\n[FAIL] The check itself failed: unhandled type\n       of record\n" + fix + closing,
			.code = 2 },
		{ .name = "another standard exception",
			.body = [](check::Report&) -> int { throw std::length_error("too long"); },
			.output = "[FAIL] The check itself failed: too long\n" + fix + closing,
			.code = 2 },
		{ .name = "an exception of no standard kind",
			.body = [](check::Report&) -> int { throw 7; },
			.output = "[FAIL] The check itself failed: an exception of no known kind\n" + fix + closing,
			.code = 2 },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto [output, code] = run(row.body);
		// The whole output is compared, so a closing line after a body that ended, or a lost
		// "Game: found" line, fails the row.
		EXPECT_EQ(output, row.output);
		EXPECT_EQ(code, row.code);
	}
}
