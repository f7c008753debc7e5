// The log lines the README and docs/ quote, against the log the real DLL writes: a changed log
// text must not leave a doc showing the old one. A quoted line is one of the start's when its
// level and source file are; the time and the line number vary, and the docs write them as a
// sample time and NN.

#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
	const std::regex entry(R"(\s*\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\](\[\w+\]\([^:]+):(?:\d+|NN)\) (.*))");

	// "[level](file:NN) message", or empty for a line that is not a log entry.
	std::string normalised(const std::string& line)
	{
		std::smatch m;
		return std::regex_match(line, m, entry) ? m[1].str() + ":NN) " + m[2].str() : std::string();
	}

	std::string source_of(const std::string& normalised_entry)
	{
		return normalised_entry.substr(0, normalised_entry.find(':'));
	}

	std::vector<std::filesystem::path> docs()
	{
		const char* source = std::getenv("ORV_SOURCE_DIR");
		if (!source)
			return {};
		std::vector<std::filesystem::path> found{ std::filesystem::path(source) / "README.md" };
		for (const auto& page : std::filesystem::directory_iterator(std::filesystem::path(source) / "docs"))
			if (page.path().extension() == ".md")
				found.push_back(page.path());
		return found;
	}
}

TEST(Docs, TheStartsLogLinesTheyQuoteAreTheOnesTheDllWrites)
{
	const e2e::GameFolder game("docs_start");
	const auto run = game.run({});
	const e2e::ShownOnFailure shown(run);
	ASSERT_EQ(run.exit_code, 0u);
	const auto log = e2e::read_file(e2e::log_path());
	const e2e::ShownOnFailure shown_log("the log", log);
	std::set<std::string> written, sources;
	for (const auto& line : e2e::split_lines(log, "\r\n"))
		if (const auto entry = normalised(line); !entry.empty()) {
			written.insert(entry);
			sources.insert(source_of(entry));
		}
	ASSERT_FALSE(written.empty());

	const auto pages = docs();
	ASSERT_FALSE(pages.empty()) << "ORV_SOURCE_DIR names no checkout";
	int quoted = 0;
	for (const auto& page : pages) {
		int number = 0;
		for (const auto& line : e2e::split_lines(e2e::read_file(page))) {
			++number;
			const auto entry = normalised(line);
			if (entry.empty() || !sources.contains(source_of(entry)))
				continue;
			++quoted;
			EXPECT_TRUE(written.contains(entry)) << page.filename().string() << ":" << number << " quotes\n  " << line
												 << "\nwhich the start does not write";
		}
	}
	// Else the docs were reworded past what this test reads, and it would check nothing.
	EXPECT_GT(quoted, 0);
}
