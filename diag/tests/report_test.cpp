// The two reports, driven in child processes of this test so their boxes and exit codes can be
// seen: the child answers its own message boxes by patching its import table.

#include "diag/report.h"
#include "answered_boxes.h"
#include "game_run.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

namespace
{
	// The scenarios a child runs; each ends the process through a report or returns 0.
	int run_child(const std::string& scenario)
	{
		std::setvbuf(stdout, nullptr, _IONBF, 0);
		standin::answer_boxes(::GetModuleHandleW(nullptr), true);

		if (scenario == "fatal")
			report_fatal("boom", {});
		if (scenario == "fatal-bad-utf8")
			report_fatal("bad \xC3\x28 byte");
		if (scenario == "fatal-utf8")
			report_fatal("caf\xC3\xA9");
		if (scenario == "error-no-twice") {
			standin::box_answers() = { IDNO, IDNO };
			report_error("first detail");
			std::printf("returned\n");
			report_error("second detail");
			std::printf("returned\n");
			return 0;
		}
		if (scenario == "error-failed-box") {
			report_error("detail");
			std::printf("returned\n");
			return 0;
		}
		if (scenario == "error-yes") {
			standin::box_answers() = { IDYES };
			report_error("detail");
			std::printf("returned\n");
			return 0;
		}
		return 99;
	}

	e2e::GameRun child(const std::string& scenario)
	{
		static const e2e::GameFolder folder("diag_report_test");
		return folder.run({ "--child", scenario }, "diag_report_test.exe");
	}
}

TEST(ReportFatal, ShowsShortPathLineAndMessageThenEndsWithOne)
{
	const auto run = child("fatal");
	EXPECT_EQ(run.exit_code, 1u);
	const auto boxes = run.lines_starting("box ");
	ASSERT_EQ(boxes.size(), 1u) << run.out;
	// A default location carries no file: the body starts with "(0)".
	EXPECT_EQ(boxes[0], "box W style=0x0 caption=diag_report_test.exe text=(0): boom answer=0");
	EXPECT_EQ(run.lines_starting("owner "), std::vector<std::string>{ "owner 0000000000000000" }) << "no owner window";
	EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\[critical\].* boom\r?\n)"))) << run.out;
}

TEST(ReportFatal, BodyNamesTheSourceAndSaysWhenTheMessageIsNotUtf8)
{
	const auto good = child("fatal-utf8");
	EXPECT_EQ(good.exit_code, 1u);
	ASSERT_EQ(good.lines_starting("box ").size(), 1u) << good.out;
	// No "include" or "src" component in this file's path: the box shows it whole, as the
	// repository names it.
	EXPECT_TRUE(std::regex_match(good.lines_starting("box ")[0],
		std::regex(
			R"(box W style=0x0 caption=diag_report_test\.exe text=diag/tests/report_test\.cpp\(\d+\): caf\xC3\xA9 answer=0)")))
		<< good.out;

	const auto bad = child("fatal-bad-utf8");
	EXPECT_EQ(bad.exit_code, 1u);
	EXPECT_EQ(bad.lines_starting("box "),
		std::vector<std::string>{
			"box W style=0x0 caption=diag_report_test.exe text=<character encoding error> answer=0" });
	// The log entry keeps the bytes as they were.
	EXPECT_NE(bad.out.find("bad \xC3\x28 byte"), std::string::npos) << bad.out;
}

TEST(ReportError, NoReturnsAndASecondReportFollows)
{
	const auto run = child("error-no-twice");
	EXPECT_EQ(run.exit_code, 0u);
	const auto boxes = run.lines_starting("box ");
	ASSERT_EQ(boxes.size(), 2u) << run.out;
	// The source path as the repository names it: the build's folder appears nowhere.
	const std::regex dialog(
		R"(box A style=0x34 caption=Orvelline text=Error occurred at code ->\\n\[diag/tests/report_test\.cpp:\d+\]\\n\\n)"
		R"(Callsite ->\\nint \(anonymous namespace\)::run_child\(const std::string &\)\\n\\nDetail ->\\nfirst detail\\n\\n)"
		R"(Continuing may result in undesired behavior\.\\nExit game\? \(yes highly suggested\)\\n\\n answer=7)");
	EXPECT_TRUE(std::regex_match(boxes[0], dialog)) << boxes[0];
	EXPECT_NE(boxes[1].find("Detail ->\\nsecond detail\\n"), std::string::npos) << boxes[1];
	EXPECT_EQ(run.lines_starting("returned").size(), 2u);
	EXPECT_EQ(run.lines_starting("owner "), std::vector<std::string>(2, "owner 0000000000000000")) << "no owner window";
	EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\[critical\].* first detail\r?\n)"))) << run.out;
}

TEST(ReportError, AFailedBoxCountsAsNoAndYesEndsWithFail)
{
	const auto failed = child("error-failed-box");
	EXPECT_EQ(failed.exit_code, 0u);
	EXPECT_EQ(failed.lines_starting("returned").size(), 1u) << failed.out;

	const auto yes = child("error-yes");
	EXPECT_EQ(yes.exit_code, 0x4641494Cu);
	EXPECT_EQ(yes.exit_code, 1178683724u);
	EXPECT_TRUE(yes.lines_starting("returned").empty()) << yes.out;
}

int main(int argc, char** argv)
{
	if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
		return run_child(argv[2]);
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
