// The report texts, which do not depend on Windows.

#include "diag/report.h"

#include <gtest/gtest.h>

TEST(ShortSourcePath, KeepsWhatFollowsTheFirstIncludeOrSrcComponent)
{
	const struct
	{
		const char* recorded;
		const char* expected;
	} rows[] = {
		{ "C:\\proj\\include\\net\\tcp.h", "net/tcp.h" },
		{ "C:\\proj\\src\\a\\..\\b\\x.cpp", "b/x.cpp" },
		{ "D:\\src\\lib\\include\\a.h", "lib/include/a.h" },
		{ "D:\\work\\main.cpp", "D:/work/main.cpp" },
		{ "D:\\Include\\a.h", "D:/Include/a.h" },
		{ "D:\\mysrc\\a.h", "D:/mysrc/a.h" },
		{ "src\\main.cpp", "main.cpp" },
		{ "/work/main/sfse/src/SFSE/API.cpp", "SFSE/API.cpp" },
		{ "C:\\proj\\.\\x\\\\src/mixed\\y.cpp", "mixed/y.cpp" },
		{ "C:\\proj\\src", "C:/proj/src" },
	};
	for (const auto& row : rows)
		EXPECT_EQ(diag::short_source_path(row.recorded), row.expected) << row.recorded;
}

TEST(ErrorDialog, NamesTheWholePathTheLineTheSignatureAndTheDetail)
{
	// The expected text takes its path, line and signature from this same object, so moving the
	// test or building it elsewhere does not break the comparison.
	const auto loc = std::source_location::current();
	const auto text = diag::error_dialog_text(loc, "DKU_C: Parser#0: x");
	EXPECT_EQ(text,
		std::string("Error occurred at code ->\n[") + loc.file_name() + ":" + std::to_string(loc.line())
			+ "]\n\nCallsite ->\n" + loc.function_name()
			+ "\n\nDetail ->\nDKU_C: Parser#0: x\n\nContinuing may result in undesired behavior.\n"
			  "Exit game? (yes highly suggested)\n\n");
}
